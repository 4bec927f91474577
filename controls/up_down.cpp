#include "up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "masked_edit.h"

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
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        box->addWidget(b);
    }
    up_->setAccessibleName(tr("Növelés"));
    down_->setAccessibleName(tr("Csökkentés"));
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    field_->installEventFilter(this);
    field_->SetFieldText(QString::number(position_).rightJustified(3, ' '));
    Place();
}

void TUpDown::SetMax(int max) {
    max_ = max;
    if (position_ > max_ && max_ >= min_) SetPosition(max_);
}

void TUpDown::SetPosition(int position) {
    position = qBound(min_, position, qMax(min_, qMin(max_, kFieldMax)));
    if (position == position_) return;
    position_ = position;
    field_->SetFieldText(QString::number(position_).rightJustified(3, ' '));
}

void TUpDown::Step(int delta) {
    const int hi = qMax(min_, qMin(max_, kFieldMax));
    // Start from what the field shows, as a spinner bound to its field does.
    position_ = qBound(min_, qBound(min_, field_->Ertek(), hi) + delta, hi);
    field_->SetFieldText(QString::number(position_).rightJustified(3, ' '));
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
    setGeometry(g.right() + 1, g.top(), 15, g.height());
}

}  // namespace vemsa::controls
