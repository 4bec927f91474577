// The window's newer features: a file added to the open bank, several questions at once.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>

#include "editor/ablak.h"
#include "editor/csoportos.h"
#include "editor/fajl.h"
#include "editor/modellek.h"

namespace vemsa::editor {

namespace {

// The menu an action of the menu bar is in.
QMenu* Menuje(QAction* a) {
    for (QObject* o : a->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) return m;
    return nullptr;
}

// `uj` put into a's menu right after a.
void Utana(QAction* a, QAction* uj) {
    QMenu* m = Menuje(a);
    if (!m) return;
    const auto l = m->actions();
    const auto i = l.indexOf(a);
    m->insertAction(i + 1 < l.size() ? l[i + 1] : nullptr, uj);
}

}  // namespace

void Szerkeszto::Funkciok() {
    auto* imp = new QAction(QStringLiteral("Importálás a bankba…"), this);
    imp->setObjectName(QStringLiteral("importalasBankba"));
    imp->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    connect(imp, &QAction::triggered, this, &Szerkeszto::ImportBankbaFn);
    addAction(imp);
    Utana(Muvelet(QStringLiteral("megnyitas")), imp);
}

void Szerkeszto::ImportBankbaFn() {
    QString szuro;
    const QString dir = forras_.isEmpty() ? QString() : QFileInfo(forras_).path();
    const QString path = p_.Fajl(this, Parbeszedek::Cel::Importalas, dir, MegnyitasSzurok(), &szuro);
    if (!path.isEmpty()) ImportalasBankba(path, SzurobolFormatum(szuro));
}

bool Szerkeszto::ImportalasBankba(const QString& path, std::optional<formats::Format> format) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Megnyitott m = editor::Megnyit(path, format);
    QApplication::restoreOverrideCursor();
    Uzenetek(path, m.diagnostics, m.bankfajl);
    const QString nev = QFileInfo(path).fileName();
    if (!m.ok) {
        p_.Hiba(this, m.hiba + QStringLiteral("\n\nA kérdésbank nem változott."));
        return false;
    }
    Hozzaadott mi;
    std::unique_ptr<QUndoCommand> c(Hozzaadas(doc_, m.bank, QStringLiteral("importálás (%1)").arg(nev), &mi));
    if (mi.kerdesek == 0 && mi.ujTemak == 0) {
        p_.Hiba(this, QStringLiteral("A(z) %1 fájlban nincs új kérdés vagy témakör: a kérdésbank nem változott.").arg(nev));
        return false;
    }
    doc_.verem().push(c.release());
    const QString osszegzes =
        QStringLiteral("%1: %L2 kérdés hozzáadva a kérdésbankhoz (%L3 új témakör, %L4 meglévő témakör bővült). "
                       "Visszavonható: Szerkesztés → Visszavonás.")
            .arg(nev)
            .arg(qulonglong(mi.kerdesek))
            .arg(qulonglong(mi.ujTemak))
            .arg(qulonglong(mi.meglevoTemak));
    // The summary heads the import's own messages.
    auto* item = new QStandardItem(osszegzes);
    item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    importModel_->insertRow(0, item);
    fulek_->setCurrentWidget(importOldal_);
    statusBar()->showMessage(osszegzes, 10000);
    return true;
}

}  // namespace vemsa::editor
