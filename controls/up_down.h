#pragma once
// An up-down spinner bound to a TMaskEdit, standing against the field's right edge. Setting
// its position writes the number into the field, right-aligned, which raises the field's
// change event; a position it already has changes nothing. What is typed into the field is
// the field's own business: the spinner neither checks nor clamps it.

#include <QWidget>

class QToolButton;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    TMaskEdit* field_;
    QToolButton* up_;
    QToolButton* down_;
    int min_, max_, position_;
};

}  // namespace vemsa::controls
