/*
 * Keeps a row of kWidth cells, digits or blanks, and shows it in a line edit with "_" for a blank.
 * Typing, pasting and input-method commits write into the cells and then call Show, which copies
 * them into the widget; text that reaches the widget another way comes back through textChanged
 * and is turned into cells again. The cells are the truth and the widget's text only their
 * picture. Changed goes out after an edit only if the cells differ from before.
 */
#include "controls/masked_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace vemsa::controls {

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent), cells_(kWidth, QChar(' ')) {
    setMaxLength(kWidth);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    // Filled before the connection below is made, so this first text does not run the handler.
    Show(0);
    // Text can also arrive past the keyboard, from an assistive tool for one: a plain
    // number is taken right-aligned, anything else digit by digit.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        QString shown = cells_;
        // Show's own setText lands here too: its text equals the cells, and returning at once ends
        // the loop.
        if (t == shown.replace(' ', '_')) return;
        // A read-only field refuses text from every source.
        if (isReadOnly()) {
            Show(qMin(cursorPosition(), kWidth));
            return;
        }
        const QString trimmed = t.trimmed();
        bool number = !trimmed.isEmpty() && trimmed.size() <= kWidth;
        for (QChar c : trimmed) number = number && c.isDigit();
        // "7" becomes "  7"; "1_3" is not a plain number, so it goes in as it stands and its
        // middle cell stays blank.
        SetFieldText(number ? trimmed.rightJustified(kWidth, ' ') : t);
        // SetFieldText returns early when the cells stay the same, so the foreign text still has
        // to be painted over.
        Show(qMin(cursorPosition(), kWidth));
    });
}

int TMaskEdit::Ertek(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // "  7" gives 7 and "1 3" gives 1.
    int value = 0;
    for (; i < text.size() && text[i].isDigit(); ++i) value = value * 10 + text[i].digitValue();
    return value;
}

// A character that is no digit leaves its cell blank, and characters past kWidth are ignored.
// Read-only is not asked here: it stops the user, not the program.
void TMaskEdit::SetFieldText(const QString& text) {
    QString cells(kWidth, QChar(' '));
    for (int i = 0; i < kWidth && i < text.size(); ++i)
        if (text[i].isDigit()) cells[i] = text[i];
    if (cells == cells_) return;
    cells_ = cells;
    Show(qMin(cursorPosition(), kWidth));
    emit Changed();
}

void TMaskEdit::Show(int cursor) {
    QString shown = cells_;
    shown.replace(' ', '_');
    setText(shown);
    setCursorPosition(cursor);
}

void TMaskEdit::Put(int pos, QChar c) {
    // Delete with the cursor behind the last cell asks for position kWidth, which is ignored here.
    if (pos < 0 || pos >= kWidth || cells_[pos] == c) return;
    cells_[pos] = c;
}

void TMaskEdit::Paste(const QString& text) {
    if (isReadOnly()) return;
    const QString before = cells_;
    int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    // Other characters are skipped without using up a cell: "1-2" pasted at 0 fills cells 0 and 1.
    for (QChar c : text)
        if (c.isDigit() && pos < kWidth) Put(pos++, c);
    Show(pos);
    if (cells_ != before) emit Changed();
}

bool TMaskEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool sajat = k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut) ||
                           k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Undo) ||
                           k->matches(QKeySequence::Redo) || k->matches(QKeySequence::SelectAll);
        if ((k->modifiers() & Qt::ControlModifier) && !sajat) {
            // An ignored override lets Qt hand the key to a matching shortcut.
            e->ignore();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TMaskEdit::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString before = cells_;
    int cursor = cursorPosition();
    auto clearSelection = [&] {
        if (!hasSelectedText()) return false;
        const int from = selectionStart(), to = from + selectedText().size();
        for (int i = from; i < to; ++i) Put(i, ' ');
        cursor = from;
        return true;
    };
    if (e->matches(QKeySequence::Paste)) {
        Paste(QGuiApplication::clipboard()->text());
        return;
    }
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo)) {
        return;
    }
    switch (e->key()) {
        case Qt::Key_Backspace:
            // Nothing shifts: Backspace in "123" with the cursor at 2 gives "1_3" and cursor 1.
            if (!clearSelection() && cursor > 0) Put(--cursor, ' ');
            break;
        case Qt::Key_Delete:
            if (!clearSelection()) Put(cursor, ' ');
            break;
        default: {
            const QString t = e->text();
            if (t.size() == 1 && t[0].isDigit() &&
                !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                clearSelection();
                if (cursor < kWidth) Put(cursor++, t[0]);
                break;
            }
            // Navigation, selection and shortcuts stay with the line edit; other text is dropped.
            if (t.isEmpty() || !t[0].isPrint() ||
                (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                QLineEdit::keyPressEvent(e);
            return;
        }
    }
    // Needed even when no cell changed, because the cursor may have moved.
    Show(cursor);
    if (cells_ != before) emit Changed();
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty()) Paste(e->commitString());
    e->accept();
}

}  // namespace vemsa::controls
