#pragma once
// List boxes with the events the windows rely on.

#include <QListWidget>
#include <stdexcept>
#include <vector>

namespace vemsa::controls {

// An item number a list does not have.
class ListIndexError : public std::out_of_range {
  public:
    explicit ListIndexError(int index);
};

// A multi-select list whose click event follows the user: every change of the selection by
// mouse or keyboard raises it, a change by program never does.
class TListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TListBox(QWidget* parent = nullptr);

    // Whether item i is selected; an item number the list does not have throws
    // ListIndexError.
    bool Selected(int i) const;
    // The selection state of every item, read in one pass over the selection.
    std::vector<bool> Selection() const;
    void SetSelected(int i, bool selected);
    // Selects or deselects every item at once, as one range.
    void SetAllSelected(bool selected);
    void SetItems(const QStringList& items);
    // A locked list keeps its selection against every change, by user, accessibility client
    // or program, until it is unlocked.
    void SetZarolt(bool zarolt);
    bool Zarolt() const { return zarolt_; }

  signals:
    void Click();

  private:
    bool program_ = false;
    bool zarolt_ = false;
    QItemSelection zarolva_;
};

// A check list: one tickable item per answer. Ticks set by program raise nothing; every
// toggle by the user, mouse or keyboard, raises Click once the tick has changed, and tells
// the accessibility tree. Items wrap to the list's width and show every line of their text.
class TCheckListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    bool Checked(int i) const;
    void SetChecked(int i, bool checked);
    // What a screen reader reads for item i instead of its text.
    void SetItemName(int i, const QString& name);
    // Moving the current item selects nothing here, by program either.
    using QListWidget::setCurrentRow;
    void setCurrentRow(int row) { QListWidget::setCurrentRow(row, QItemSelectionModel::NoUpdate); }
    // Speaks `text` through the current item, where a screen reader's focus is, after its tick
    // when unticked.
    void Bejelent(const QString& text);

    // A frozen list can be read, scrolled and moved through, but no tick changes.
    void SetFagyott(bool fagyott) { fagyott_ = fagyott; }
    bool Fagyott() const { return fagyott_; }
    // A list whose items' names already say what a tick means (the answer key) does not
    // add "nincs bejelölve": a listener would take it for the candidate's own mark.
    void SetAllapotLeiras(bool on) { allapotLeiras_ = on; }

    // Rows take the heights of the rows of `source`, so that items stand beside its items.
    void SetSorForras(TCheckListBox* source);
    TCheckListBox* SorForras() const { return forras_; }

  signals:
    void Click();
    // The rows were laid out again (new items, a new width).
    void Elrendezve();

  protected:
    // Mouse and keyboard move the current item but select nothing: a highlighted row would
    // look ticked. A selection made another way, by an accessibility client's action on an
    // item, ticks it.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // An answer taller than the list is read through with the arrow and page keys before
    // they move on to the next answer: the keyboard reaches every line of it.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    // A screen reader hears an unticked answer said so ("nincs bejelölve") from its
    // description; a ticked one from its state.
    void AllapotLeiras(QListWidgetItem* it);
    bool program_ = false;
    bool fagyott_ = false;
    bool allapotLeiras_ = true;
    TCheckListBox* forras_ = nullptr;
};

}  // namespace vemsa::controls
