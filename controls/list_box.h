#pragma once
// List boxes with the events the windows rely on.

#include <QListWidget>

namespace vemsa::controls {

// A multi-select list whose click event follows the user: every change of the selection by
// mouse or keyboard raises it, a change by program never does.
class TListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TListBox(QWidget* parent = nullptr);

    // Whether item i is selected; an item number the list does not have throws the bank's
    // list-index error.
    bool Selected(int i) const;
    void SetSelected(int i, bool selected);
    void SetItems(const QStringList& items);

  signals:
    void Click();

  private:
    bool program_ = false;
};

// A check list: one tickable item per answer. Ticks set by program raise nothing; every
// toggle by the user, mouse or keyboard, raises Click once the tick has changed.
class TCheckListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    bool Checked(int i) const;
    void SetChecked(int i, bool checked);

  signals:
    void Click();

  private:
    bool program_ = false;
};

}  // namespace vemsa::controls
