/*
 * Counts the slider actions that one input handler triggers and raises Change once for each, so
 * listeners hear what the user did even at the end of the range. The input overrides run inside
 * User; settings by program go through ByProgram, which compares the position before and after.
 */
#include "controls/track_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace vemsa::controls {

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setPageStep(1);
    setRange(1, 1);
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { ++actions_; });
}

template <typename Fn>
void TTrackBar::User(Fn&& fn) {
    // Drops actions counted outside an input handler.
    actions_ = 0;
    fn();
    // The count is copied and cleared before emitting, so a slot that causes more input starts
    // from zero and this loop keeps its length.
    const int n = actions_;
    actions_ = 0;
    for (int i = 0; i < n; ++i) emit Change();
}

void TTrackBar::keyPressEvent(QKeyEvent* e) {
    User([&] { QSlider::keyPressEvent(e); });
}
void TTrackBar::mousePressEvent(QMouseEvent* e) {
    User([&] {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        // If the base class has already moved the slider on this press, the value differs and no
        // second page step follows.
        const int before = value();
        QSlider::mousePressEvent(e);
        // The style pages only while the button is held past a delay: a click on the track
        // moves a page at once, towards the click.
        if (e->button() == Qt::LeftButton && value() == before &&
            !handle.contains(e->position().toPoint()))
            triggerAction(e->position().x() > handle.center().x() ? SliderPageStepAdd
                                                                  : SliderPageStepSub);
    });
}
void TTrackBar::mouseMoveEvent(QMouseEvent* e) {
    User([&] { QSlider::mouseMoveEvent(e); });
}
void TTrackBar::mouseReleaseEvent(QMouseEvent* e) {
    User([&] { QSlider::mouseReleaseEvent(e); });
}
void TTrackBar::wheelEvent(QWheelEvent* e) {
    User([&] { QSlider::wheelEvent(e); });
}
void TTrackBar::timerEvent(QTimerEvent* e) {
    User([&] { QSlider::timerEvent(e); });
}

void TTrackBar::ByProgram(int min, int max, int position) {
    const int before = value();
    // Range and position change as one step: at 8 in 1 to 10, SetMax(5) gives position 5 and a
    // single Change. SetMin and SetMax let no minimum above the maximum through, which qBound
    // needs.
    blockSignals(true);
    setRange(min, max);
    setValue(qBound(min, position, max));
    blockSignals(false);
    if (value() != before) emit Change();
}

void TTrackBar::SetPosition(int position) {
    ByProgram(minimum(), maximum(), position);
}

void TTrackBar::SetMin(int min) {
    if (min <= maximum()) ByProgram(min, maximum(), value());
}

void TTrackBar::SetMax(int max) {
    if (max >= minimum()) ByProgram(minimum(), max, value());
}

}  // namespace vemsa::controls
