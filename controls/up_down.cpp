/*
 * Puts two arrow buttons beside a digit field and steps the number in it. The buttons and the
 * field's Up and Down keys, caught by the event filter, meet in Step, which reads the field,
 * clamps and writes back. position_ is the spinner's own number and can differ from what was typed
 * since.
 */
#include "controls/up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/masked_edit.h"

namespace vemsa::controls {

namespace {
// The largest number a three-digit field shows.
constexpr int kFieldMax = 999;
}  // namespace

TUpDown::TUpDown(TMaskEdit* field, int min, int max, int position, QWidget* parent)
    : QWidget(parent), field_(field), min_(min), max_(max), position_(position) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        box->addWidget(b);
    }
    up->setAccessibleName(tr("Növelés"));
    down->setAccessibleName(tr("Csökkentés"));
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    field_->installEventFilter(this);
    Write();
    Place();
}

int TUpDown::Hi() const {
    // A maximum of 1200 gives 999; with minimum 1 and maximum 0 it gives 1, so qBound never gets
    // an upper limit below the lower one.
    return qMax(min_, qMin(max_, kFieldMax));
}

// The field raises its change event only when this changes its text.
void TUpDown::Write() {
    field_->SetFieldText(QString::number(position_).rightJustified(3, ' '));
}

void TUpDown::SetMax(int max) {
    max_ = max;
    // A maximum below the minimum leaves the position alone.
    if (position_ > max_ && max_ >= min_) SetPosition(max_);
}

void TUpDown::SetPosition(int position) {
    position = qBound(min_, position, Hi());
    if (position == position_) return;
    position_ = position;
    Write();
}

void TUpDown::Step(int delta) {
    // Start from what the field shows, as a spinner bound to its field does.
    position_ = qBound(min_, qBound(min_, field_->Ertek(), Hi()) + delta, Hi());
    Write();
}

void TUpDown::Korlatoz() {
    if (field_->Ertek() <= Hi()) return;
    // Set directly: SetPosition would write nothing if position_ were already Hi().
    position_ = Hi();
    Write();
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                Place();
                break;
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Up || key == Qt::Key_Down) {
                    Step(key == Qt::Key_Up ? 1 : -1);
                    // Handled here, so the key does not reach the field.
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::Place() {
    const QRect g = field_->geometry();
    // QRect::right() is the last column inside: a field at x 10, 40 wide, ends at 49 and the
    // spinner starts at 50. Field and spinner need the same parent for these coordinates to agree.
    setGeometry(g.right() + 1, g.top(), 15, g.height());
}

}  // namespace vemsa::controls
