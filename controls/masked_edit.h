#pragma once
// A three-digit field in which every position may be left empty: only digits can be typed,
// an empty position shows "_", and the field's text holds a blank for it. Typing overwrites.

#include <QLineEdit>

namespace vemsa::controls {

class TMaskEdit : public QLineEdit {
    Q_OBJECT
  public:
    static constexpr int kWidth = 3;
    explicit TMaskEdit(QWidget* parent = nullptr);

    // The field's text: digits and blanks, kWidth characters.
    QString FieldText() const { return cells_; }
    void SetFieldText(const QString& text);
    // Leading blanks skipped, then the digits up to the first non-digit; 0 when none.
    int Ertek() const { return Ertek(cells_); }
    static int Ertek(const QString& fieldText);

  signals:
    // The text changed, by typing or by program.
    void Changed();

  protected:
    // Of the Ctrl keys the field keeps only the clipboard's, undo's and select-all's: the
    // window's shortcuts (Ctrl+E) win over the line editor's Emacs keys, which three digits
    // do not need.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

  private:
    void Put(int pos, QChar c);
    void Show(int cursor);
    void Paste(const QString& text);
    QString cells_;
};

}  // namespace vemsa::controls
