/*
 * Two list widgets that tell the user's changes from the program's: each raises program_ while its
 * own code writes to the items or the selection, and Click goes out only when the flag is down.
 * The first is a multiple-selection list that can be locked, putting its recorded selection back
 * whenever something alters it. The second is a list of tickable answers; its delegate wraps each
 * answer to the viewport's width, so row heights depend on that width and are measured again when
 * it changes. Such a list can also follow another one, taking its row heights and scroll position
 * from it.
 */
#include "controls/list_box.h"

#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <cmath>
#include <utility>

#include "controls/akadalymentes.h"

namespace vemsa::controls {

ListIndexError::ListIndexError(int index)
    : std::out_of_range("A lista indexe határon kívül esik (" + std::to_string(index) + ").") {}

namespace {

// The style marks the keyboard's item with a shade of the selection colour, which cannot be
// seen on a selected item: this frame can, in the selected text's colour or the selection's.
class FokuszDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The focus state is taken off a copy of the option, so the base class paints the item
        // without its own focus mark and the frame is added afterwards, on top.
        QStyleOptionViewItem o(option);
        const bool focus = o.state & QStyle::State_HasFocus;
        o.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, o, index);
        if (!focus) return;
        const bool selected = o.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(
            QPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // A 2-pixel pen lies half on each side of its line, so drawing 1 pixel inside covers the
        // outermost 2 pixels of the item and spills onto no neighbour.
        painter->drawRect(QRectF(o.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

}  // namespace

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new FokuszDelegate(this));
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (zarolt_) {
            // Putting the selection back raises this same signal again. The flag stops that inner
            // round, and the comparison lets a change that leaves the recorded selection as it was
            // pass without work.
            if (program_ || selectionModel()->selection() == zarolva_) return;
            program_ = true;
            selectionModel()->select(zarolva_, QItemSelectionModel::ClearAndSelect);
            program_ = false;
            return;
        }
        if (!program_) emit Click();
    });
}

// The selection at the moment of the call is what a locked list holds on to. NoSelection keeps the
// mouse and keys from selecting, and the handler in the constructor undoes changes that come by
// other routes.
void TListBox::SetZarolt(bool zarolt) {
    zarolt_ = zarolt;
    zarolva_ = selectionModel()->selection();
    setSelectionMode(zarolt ? NoSelection : ExtendedSelection);
}

bool TListBox::Selected(int i) const {
    if (i < 0 || i >= count()) throw ListIndexError(i);
    return item(i)->isSelected();
}

std::vector<bool> TListBox::Selection() const {
    // Asking item by item costs each answer in proportion to the selection's ranges.
    std::vector<bool> sel(std::size_t(count()), false);
    // The selection is a set of row ranges: rows 2 to 4 and row 7 are two ranges, and the loops
    // set entries 2, 3, 4 and 7 of the result.
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (row >= 0 && row < count()) sel[std::size_t(row)] = true;
    return sel;
}

// The index is checked before the lock, so a bad index throws ListIndexError even on a locked
// list, while a good one is ignored there without an error.
void TListBox::SetSelected(int i, bool selected) {
    if (i < 0 || i >= count()) throw ListIndexError(i);
    if (zarolt_) return;
    program_ = true;
    item(i)->setSelected(selected);
    program_ = false;
}

void TListBox::SetAllSelected(bool selected) {
    if (zarolt_) return;
    program_ = true;
    if (selected)
        selectAll();
    else
        clearSelection();
    program_ = false;
}

void TListBox::SetItems(const QStringList& items) {
    // Clearing drops the old selection too, which would go out as a Click if the flag were not up.
    program_ = true;
    clear();
    addItems(items);
    program_ = false;
}

namespace {

// Lays an answer out to the list's width: at word boundaries, and anywhere inside a word too
// long for a line, so that no text runs off to the right.
class SorDelegate : public QStyledItemDelegate {
  public:
    explicit SorDelegate(TCheckListBox* list) : QStyledItemDelegate(list), list_(list) {}

    // The height is either borrowed or measured. With a source list, its delegate measures the
    // same row against the source's own viewport, so the rows of both lists line up even when
    // their widths differ. A row the source lacks gets height 0.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (TCheckListBox* source = list_->SorForras()) {
            const QModelIndex other = source->model()->index(index.row(), 0);
            const int h =
                other.isValid() ? source->itemDelegate()->sizeHint(option, other).height() : 0;
            return QSize(list_->viewport()->width(), h);
        }
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text = QStringLiteral("X");  // one line, for the check box and the margins
        // The rectangle is far taller than a row needs, so that only the width limits the text
        // area the style reports.
        o.rect = QRect(0, 0, list_->viewport()->width(), 1 << 16);
        const QWidget* w = o.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const int oneLine =
            style->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), w).height();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
        const int lineHeight = QFontMetrics(o.font).height();
        const int h = Magassag(text, o.font, textRect.width() - 2 * Margo(w));
        // The one-line row less its line height is the style's vertical padding, and the wrapped
        // text is added to it. With a 24-pixel row and 16-pixel lines the padding is 8, so three
        // lines give 8 + 48 = 56. An answer shorter than a line still gets a full one.
        return QSize(list_->viewport()->width(), oneLine - lineHeight + qMax(lineHeight, h));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QString text = o.text;
        // The style draws the background, the tick box and the selection with no text. The
        // placeholder then goes back in, so that the text area is worked out as in sizeHint: with
        // another width the lines would break elsewhere than where they were measured.
        o.text.clear();
        const QWidget* w = o.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
        o.text = QStringLiteral("X");
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &o, w)
                            .adjusted(Margo(w), 0, -Margo(w), 0);
        QTextLayout layout(Sorok(text), o.font);
        Tordel(layout, r.width());
        painter->save();
        const bool selected = o.state & QStyle::State_Selected;
        painter->setPen(o.palette.color(QPalette::Normal,
                                        selected ? QPalette::HighlightedText : QPalette::Text));
        // The text is centred in the row, but never starts above it: 30 pixels of text in a
        // 20-pixel area would begin 5 pixels too high, so it starts at the top edge instead.
        const int top = r.top() + (r.height() - int(layout.boundingRect().height())) / 2;
        layout.draw(painter, QPointF(r.left(), qMax(r.top(), top)));
        // A line under every answer: where answers run to several lines, each one's end shows.
        painter->setPen(o.palette.color(QPalette::Normal, QPalette::Mid));
        painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(),
                          option.rect.bottom());
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (list_->Fagyott()) return false;
        // The base class deals with the tick box itself. When it has used the event the method
        // ends here, or one click on the box would be turned over twice.
        if (QStyledItemDelegate::editorEvent(event, model, option, index)) return true;
        // A click on the answer's text ticks it, as a check box's label does.
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton || !option.rect.contains(m->position().toPoint()) ||
            !(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Writing through the model raises itemChanged, so a click on the text takes the same way
        // to Click as one on the box.
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

  private:
    // The same gap Qt's common style leaves beside an item's text, so the wrapped text stands
    // where the style would have put it.
    static int Margo(const QWidget* w) {
        QStyle* style = w ? w->style() : QApplication::style();
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    }
    // QTextLayout does not break a line at a newline character, only at Unicode's line separator.
    // The text is taken by value, so the caller's stays as it was.
    static QString Sorok(QString text) {
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        return text;
    }
    static void Tordel(QTextLayout& layout, int width) {
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // In a very narrow list the width less the margins can reach zero or below; each line
            // is given at least one pixel.
            line.setLineWidth(qMax(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
    }
    static int Magassag(const QString& text, const QFont& font, int width) {
        QTextLayout layout(Sorok(text), font);
        Tordel(layout, width);
        // Rounded up, as a height of 47.2 cut to 47 would trim the last line.
        return int(std::ceil(layout.boundingRect().height()));
    }
    TCheckListBox* list_;
};

}  // namespace

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(false);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The key handling below moves the scroll bar by pixels, and a following list copies its
    // value, so both need the bar to count pixels and not items.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new SorDelegate(this));
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
        if (program_) return;
        AllapotLeiras(it);
        if (hasFocus()) {
            setCurrentItem(it, QItemSelectionModel::NoUpdate);
            // A screen reader presents an item, tick and all, only when the focus comes to it:
            // Qt 6.4 sends a change of its name or description in a form Orca cannot speak, and
            // Orca's list item does not say a change of its tick. The items' interfaces are made
            // anew, so that the focus comes to the item afresh.
            if (QAccessible::isActive())
                if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this))
                    if (QAccessibleTableInterface* table = list->tableInterface())
                        if (table->cellAt(row(it), 0)) {
                            // The reset discards the list's item interfaces, so the cell is looked
                            // up again further down and not kept from the test above.
                            QAccessibleTableModelChangeEvent anew(
                                this, QAccessibleTableModelChangeEvent::ModelReset);
                            QAccessible::updateAccessibility(&anew);
                            QAccessibleEvent ev(this, QAccessible::Focus);
                            ev.setChild(row(it));
                            QAccessible::updateAccessibility(&ev);
                        }
        }
        if (QAccessible::isActive()) {
            // A screen reader hears the tick only from a state change of the item itself.
            if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this))
                if (QAccessibleTableInterface* table = list->tableInterface())
                    if (QAccessibleInterface* cell = table->cellAt(row(it), 0)) {
                        QAccessible::State changed;
                        changed.checked = true;
                        QAccessibleStateChangeEvent ev(cell, changed);
                        QAccessible::updateAccessibility(&ev);
                    }
        }
        emit Click();
    });
    // The view's own clicks and keys select nothing (see selectionCommand), so a selection
    // arriving here was made through the selection model. It is taken back and turned into a
    // change of tick on each row, which raises Click by way of itemChanged. A frozen list takes
    // the selection back but leaves the ticks.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (program_ || selected.isEmpty()) return;
                const QModelIndexList rows = selected.indexes();
                program_ = true;
                clearSelection();
                program_ = false;
                if (fagyott_) return;
                for (const QModelIndex& i : rows)
                    if (QListWidgetItem* it = item(i.row())) {
                        setCurrentItem(it, QItemSelectionModel::NoUpdate);
                        it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked
                                                                          : Qt::Checked);
                    }
            });
}

void TCheckListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Words given to the item the keyboard leaves are not heard again there: it tells its tick.
    if (previous.isValid()) AllapotLeiras(item(previous.row()));
    QListWidget::currentChanged(current, previous);
}

QItemSelectionModel::SelectionFlags TCheckListBox::selectionCommand(const QModelIndex&,
                                                                    const QEvent*) const {
    return QItemSelectionModel::NoUpdate;
}

void TCheckListBox::AllapotLeiras(QListWidgetItem* it) {
    if (!it) return;
    // The earlier value is put back, not simply false: SetItems calls this with the flag already
    // up, and lowering it would let the rest of its loop raise Click.
    const bool program = std::exchange(program_, true);
    it->setData(Qt::AccessibleDescriptionRole, it->checkState() == Qt::Checked || !allapotLeiras_
                                                   ? QString()
                                                   : QStringLiteral("nincs bejelölve"));
    program_ = program;
}

// The words hang on the current item and are dropped when there is none. They last until
// AllapotLeiras next writes that item's description, on a change of tick or when the keyboard
// moves on.
void TCheckListBox::Bejelent(const QString& text) {
    QListWidgetItem* it = currentItem();
    if (!it) return;
    program_ = true;
    // An unticked answer says so before the words; a ticked one is said ticked by its state.
    it->setData(Qt::AccessibleDescriptionRole, it->checkState() == Qt::Checked
                                                   ? text
                                                   : QStringLiteral("nincs bejelölve. ") + text);
    program_ = false;
    if (!QAccessible::isActive()) return;
    if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this))
        if (QAccessibleTableInterface* table = list->tableInterface())
            if (QAccessibleInterface* cell = table->cellAt(row(it), 0)) {
                QAccessibleEvent ev(cell, QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&ev);
            }
}

// The source must not be null. Scrolling goes one way, from the source to this list, and each new
// layout of the source makes this one ask for its row heights again.
void TCheckListBox::SetSorForras(TCheckListBox* source) {
    forras_ = source;
    connect(source, &TCheckListBox::Elrendezve, this, [this] { doItemsLayout(); });
    connect(source->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
}

void TCheckListBox::updateGeometries() {
    QListWidget::updateGeometries();
    // Only after the base class has set the bar's new range: a value of 300 set while the maximum
    // was still 200 would be cut to 200. Followers are told last, when the geometry is final.
    if (forras_) verticalScrollBar()->setValue(forras_->verticalScrollBar()->value());
    emit Elrendezve();
}

// An answer that runs past the edge of the view is scrolled through before the keyboard leaves it.
// With 40 pixels hidden below and 16-pixel lines, Down scrolls 16, 16 and 8, and the fourth press
// goes to the next item. With a modifier held, the base class takes the key at once.
void TCheckListBox::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown;
    const bool up = key == Qt::Key_Up || key == Qt::Key_PageUp;
    if ((down || up) && e->modifiers() == Qt::NoModifier && currentItem()) {
        const QRect r = visualItemRect(currentItem());
        const QRect view = viewport()->rect();
        QScrollBar* bar = verticalScrollBar();
        const bool page = key == Qt::Key_PageDown || key == Qt::Key_PageUp;
        // A page is one line short of the view, so the last line read stays in sight.
        const int step = page ? qMax(1, view.height() - QFontMetrics(font()).height())
                              : QFontMetrics(font()).height();
        if (down && r.bottom() > view.bottom()) {
            bar->setValue(bar->value() + qMin(step, r.bottom() - view.bottom()));
            e->accept();
            return;
        }
        if (up && r.top() < view.top()) {
            bar->setValue(bar->value() - qMin(step, view.top() - r.top()));
            e->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(e);
}

void TCheckListBox::SetItemName(int i, const QString& name) {
    if (i < 0 || i >= count()) throw ListIndexError(i);
    program_ = true;
    item(i)->setData(Qt::AccessibleTextRole, name);
    program_ = false;
}

void TCheckListBox::SetItems(const QStringList& items) {
    program_ = true;
    clear();
    for (const QString& text : items) {
        // The item joins the list as it is constructed, so setting its flags and tick already
        // raises itemChanged; the flag keeps these from being taken for the user's ticks.
        auto* it = new QListWidgetItem(text, this);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
        AllapotLeiras(it);
    }
    program_ = false;
}

bool TCheckListBox::Checked(int i) const {
    if (i < 0 || i >= count()) throw ListIndexError(i);
    return item(i)->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int i, bool checked) {
    if (i < 0 || i >= count()) throw ListIndexError(i);
    program_ = true;
    item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    program_ = false;
    // The description follows the tick, or an answer ticked by the program would still be read out
    // as unticked. The call raises the flag for itself, so no Click comes of it.
    AllapotLeiras(item(i));
}

}  // namespace vemsa::controls
