#pragma once
// A horizontal track bar whose change event follows the user, not the value: every scroll
// action of the user raises it, whether the position moved or not; a setting by program
// raises it only when the position really changes. A minimum above the maximum, or a
// maximum below the minimum, is ignored.

#include <QSlider>

namespace vemsa::controls {

class TTrackBar : public QSlider {
    Q_OBJECT
  public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int Position() const { return value(); }
    void SetPosition(int position);
    void SetMin(int min);
    void SetMax(int max);

  signals:
    void Change();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

  private:
    // Runs one input handler of the slider and raises Change for each action it triggered.
    template <typename Fn>
    void User(Fn&& fn);
    void ByProgram(int min, int max, int position);
    int actions_ = 0;
};

}  // namespace vemsa::controls
