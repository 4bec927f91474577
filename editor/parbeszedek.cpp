/*
 * Shows the editor's questions in Qt's own dialogs, and wraps a Parbeszedek so that the window
 * knows when a box is open. Each wrapper method passes its arguments to p_ inside Szamolva and
 * returns the answer unchanged. Szamolva keeps the count in nyitva_ and, when the last box closes,
 * runs the action left in utana_.
 */
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

#include "editor/ablak.h"

namespace vemsa::editor {

// --- the real boxes

Parbeszedek::Valasz QtParbeszedek::MentsukE(QWidget* parent, const QString& fajl) {
    QMessageBox box(QMessageBox::Warning, kCim,
                    QStringLiteral("A(z) %1 változásai nincsenek mentve. Menti őket?").arg(fajl),
                    QMessageBox::NoButton, parent);
    auto* ment = box.addButton(QStringLiteral("Mentés"), QMessageBox::AcceptRole);
    auto* elvet = box.addButton(QStringLiteral("Elvetés"), QMessageBox::DestructiveRole);
    auto* megse = box.addButton(QStringLiteral("Mégse"), QMessageBox::RejectRole);
    // Enter saves, while Escape or closing the box counts as the third button, so neither discards
    // changes.
    box.setDefaultButton(ment);
    box.setEscapeButton(megse);
    box.exec();
    if (box.clickedButton() == ment) return Valasz::Mentes;
    if (box.clickedButton() == elvet) return Valasz::Elvetes;
    // Also the answer when the box ends without one of the first two buttons.
    return Valasz::Megse;
}

QString QtParbeszedek::Fajl(QWidget* parent, Cel cel, const QString& javaslat,
                            const QStringList& szurok, QString* szuro) {
    // Qt expects the filters in one string, parted by two semicolons. Through szuro the caller can
    // preset a filter and learn which was chosen; a cancelled dialog returns an empty name.
    const QString filter = szurok.join(QStringLiteral(";;"));
    switch (cel) {
        case Cel::Megnyitas:
            return QFileDialog::getOpenFileName(parent, QStringLiteral("Megnyitás"), javaslat,
                                                filter, szuro);
        case Cel::Mentes:
            return QFileDialog::getSaveFileName(parent, QStringLiteral("Mentés másként"), javaslat,
                                                filter, szuro);
        case Cel::Exportalas:
            return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportálás"), javaslat,
                                                filter, szuro);
        case Cel::Importalas:
            return QFileDialog::getOpenFileName(parent, QStringLiteral("Importálás a bankba"),
                                                javaslat, filter, szuro);
    }
    return {};
}

// The last label must be the harmless way out: it gets the reject role and is both the Enter and
// the Escape button. The result is the index in gombok.
int QtParbeszedek::Valasztas(QWidget* parent, const QString& text, const QStringList& gombok) {
    QMessageBox box(QMessageBox::Warning, kCim, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> b;
    for (qsizetype i = 0; i < gombok.size(); ++i)
        b << box.addButton(
            gombok[i], i + 1 == gombok.size() ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (!b.isEmpty()) {
        box.setEscapeButton(b.last());
        box.setDefaultButton(qobject_cast<QPushButton*>(b.last()));
    }
    box.exec();
    const auto i = b.indexOf(box.clickedButton());
    // No known button counts as the last label: of three, 2. An empty list gives -1.
    return i >= 0 ? int(i) : int(gombok.size()) - 1;
}

int QtParbeszedek::Tema(QWidget* parent, const QStringList& nevek, int jelenlegi) {
    // Numbered: two topics may share a name, and the dialog answers with the text chosen.
    QStringList sorok;
    // The name is put in last, so a percent sign in it is not taken for a place marker.
    for (qsizetype i = 0; i < nevek.size(); ++i)
        sorok << QStringLiteral("%1. %2").arg(i + 1).arg(nevek[i]);
    QInputDialog d(parent);
    d.setWindowTitle(QStringLiteral("Áthelyezés másik témakörbe"));
    d.setLabelText(QStringLiteral("Témakör:"));
    d.setComboBoxItems(sorok);
    d.setComboBoxEditable(false);
    // An index outside the list, such as -1, preselects nothing of its own.
    if (jelenlegi >= 0 && jelenlegi < sorok.size()) d.setTextValue(sorok[jelenlegi]);
    // Its layout sets the dialog's width from the field's: wide enough for the title.
    if (auto* c = d.findChild<QComboBox*>())
        c->setMinimumWidth(d.fontMetrics().horizontalAdvance(d.windowTitle()) * 2);
    if (d.exec() != QDialog::Accepted) return -1;
    // The number makes each row unique, so the text leads back to one index: two topics "A" are
    // "1. A" and "2. A", and the second gives 1.
    return int(sorok.indexOf(d.textValue()));
}

// --- the window's count of open boxes

template <typename Fn>
auto Szerkeszto::Szamolt::Szamolva(Fn&& fn) {
    // Counted before the box opens. A box runs its own event loop, so another can open over it:
    // the count goes 1, 2, 1, 0.
    ++nyitva_;
    // A guard, so the count also drops if fn throws, and one body serves boxes with and without a
    // result. It runs before the caller gets the answer, and so does utana_.
    const auto zarva = qScopeGuard([this] {
        // utana_ is emptied before it is called: if the action itself opens a box, that box's
        // closing does not run it again, and the action may leave a new one.
        if (--nyitva_ == 0 && utana_) std::exchange(utana_, {})();
    });
    return fn();
}

bool Szerkeszto::Szamolt::Kerdes(QWidget* parent, const QString& caption, const QString& text,
                                 Alap alap) {
    return Szamolva([&] { return p_.Kerdes(parent, caption, text, alap); });
}

void Szerkeszto::Szamolt::Hiba(QWidget* parent, const QString& caption, const QString& text) {
    // The lambda returns nothing, so Szamolva's result type is void here.
    Szamolva([&] { p_.Hiba(parent, caption, text); });
}

void Szerkeszto::Szamolt::Tajekoztatas(QWidget* parent, const QString& caption,
                                       const QString& text) {
    Szamolva([&] { p_.Tajekoztatas(parent, caption, text); });
}

Parbeszedek::Valasz Szerkeszto::Szamolt::MentsukE(QWidget* parent, const QString& fajl) {
    return Szamolva([&] { return p_.MentsukE(parent, fajl); });
}

int Szerkeszto::Szamolt::Valasztas(QWidget* parent, const QString& text,
                                   const QStringList& gombok) {
    return Szamolva([&] { return p_.Valasztas(parent, text, gombok); });
}

QString Szerkeszto::Szamolt::Fajl(QWidget* parent, Cel cel, const QString& javaslat,
                                  const QStringList& szurok, QString* szuro) {
    // szuro is passed on as a pointer, so the chosen filter reaches the caller directly.
    return Szamolva([&] { return p_.Fajl(parent, cel, javaslat, szurok, szuro); });
}

int Szerkeszto::Szamolt::Tema(QWidget* parent, const QStringList& nevek, int jelenlegi) {
    return Szamolva([&] { return p_.Tema(parent, nevek, jelenlegi); });
}

}  // namespace vemsa::editor
