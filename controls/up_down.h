#pragma once
// An up-down spinner bound to a TMaskEdit, standing against the field's right edge. Setting
// its position writes the number into the field, right-aligned, which raises the field's
// change event; a position it already has changes nothing. What is typed into the field is
// the field's own business until its owner calls Korlatoz.

#include <QWidget>

namespace vemsa::controls {

class TMaskEdit;

class TUpDown : public QWidget {
    Q_OBJECT
  public:
    TUpDown(TMaskEdit* field, int min, int max, int position, QWidget* parent);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMax(int max);
    void SetPosition(int position);
    // One step, as the arrows and the arrow keys do; starts from the number in the field.
    void Step(int delta);
    // A number typed into the field above the highest position is brought down to it, so that
    // the field shows what will be used. A number below the minimum is left to the owner.
    void Korlatoz();
    // Stands against the field's right edge. Runs on the field's moves; a field on a page not
    // shown yet gets those late, so whoever reads the spinner's place calls it first.
    void Place();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The highest position: the maximum, but never more than the field can show.
    int Hi() const;
    void Write();
    TMaskEdit* field_;
    int min_, max_, position_;
};

}  // namespace vemsa::controls
