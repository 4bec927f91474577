#pragma once
// The editor's lists and fields: a list of one-line rows of one height, and the field that
// edits a topic's name or an answer's text.

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vemsa::editor {

// Puts text in a field that wraps it. A line breaks at a word's boundary where it can; Qt
// looks for that boundary to the end of the word on every line, so a word of a million
// characters takes minutes. A text with a word longer than any line could hold breaks
// anywhere instead, as fast as a text of short words.
void SzovegMezobe(QPlainTextEdit* mezo, const QString& text);
// The longest run of characters without a blank in text.
qsizetype LeghosszabbSzo(const QString& text);

// The question's text field: a pasted or dropped huge word switches it to breaking anywhere
// before the word is laid out.
class SzovegMezo : public QPlainTextEdit {
  protected:
    void insertFromMimeData(const QMimeData* source) override;
};

// A list of one-line items of one height. QListView lays every item out again when any
// item's data changes, which in a topic of 200 000 questions is most of a keystroke's cost;
// here an item's size comes from the first, so a change that leaves the first item's size as
// it was repaints only. And Qt finds what to repaint row by row over the range changed, most of
// a second for a million checks: only the rows in view are passed on.
class SorLista : public QListView {
  protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override {
        if (!uniformItemSizes() || !model() || !topLeft.isValid() || !bottomRight.isValid())
            return QListView::dataChanged(topLeft, bottomRight, roles);
        const QModelIndex first = model()->index(0, modelColumn(), rootIndex());
        if (topLeft.row() == 0) {
            const QSize size = sizeHintForIndex(first);
            if (size != elso_) {
                elso_ = size;
                QListView::dataChanged(first, first, roles);
                if (bottomRight.row() > 0) viewport()->update();
                return;
            }
        }
        const QModelIndex top = indexAt(QPoint(0, 0));
        const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
        const int from = std::max(topLeft.row(), top.isValid() ? top.row() : 0);
        const int to =
            std::min(bottomRight.row(),
                     bottom.isValid() ? bottom.row() : model()->rowCount(rootIndex()) - 1);
        if (from > to) return;  // none of it in view
        QAbstractItemView::dataChanged(topLeft.siblingAtRow(from), bottomRight.siblingAtRow(to),
                                       roles);
    }
    void doItemsLayout() override {
        QListView::doItemsLayout();
        elso_ = model() && model()->rowCount(rootIndex()) > 0
                    ? sizeHintForIndex(model()->index(0, modelColumn(), rootIndex()))
                    : QSize();
    }

  private:
    QSize elso_;  // the first item's size at the last layout
};

// The field of a topic's name or an answer's text while it is edited: every key is the
// field's. Keys a line has no use for (Up, Down, Ctrl+End) went on to the table, which
// moved to another answer and took the next keys as that answer's; window shortcuts
// (Ctrl+Up, Ctrl+H, Insert) acted on the table behind the field.
//
// In a list it also sets the one rule for long rows: a row is as wide as the list and its
// text is cut with "…" at the edge (the whole text in its tooltip and for a screen reader).
// A row as wide as its text made the list's width follow its first row: a long first row
// brought a horizontal scroll bar, a short one cut the rest.
class MezoDelegate : public QStyledItemDelegate {
  public:
    explicit MezoDelegate(QObject* parent, bool sor = false)
        : QStyledItemDelegate(parent), sor_(sor) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (sor_) s.setWidth(1);
        return s;
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* mezo = qobject_cast<QLineEdit*>(o);
        if (!mezo) return QStyledItemDelegate::eventFilter(o, e);
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        if (e->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        const bool shift = k->modifiers() & Qt::ShiftModifier;
        switch (k->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                return QStyledItemDelegate::eventFilter(o, e);  // commit, move on or cancel
            case Qt::Key_Up:
            case Qt::Key_PageUp:
                mezo->home(shift);
                return true;
            case Qt::Key_Down:
            case Qt::Key_PageDown:
                mezo->end(shift);
                return true;
            case Qt::Key_Home:
            case Qt::Key_End:
                if (k->modifiers() & Qt::ControlModifier) {
                    k->key() == Qt::Key_Home ? mezo->home(shift) : mezo->end(shift);
                    return true;
                }
                break;
            default:
                break;
        }
        static_cast<QObject*>(mezo)->event(e);
        e->accept();  // what the line does not use goes nowhere
        return true;
    }

  private:
    bool sor_;
};

// A list of one-line rows under that rule.
void Sorok(QListView* v);

// A selection in a list without the focus is drawn pale: Delete and Ctrl+Up act on the
// list that has it, and the teacher sees which one that is.
void Kiemeles(QAbstractItemView* v, bool fokusz);

}  // namespace vemsa::editor
