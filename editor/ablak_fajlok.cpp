// The window's files: opening, saving, exporting, and the file changed on disk.
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>
#include <exception>

#include "editor/ablak.h"
#include "editor/fajl.h"
#include "editor/folyamat.h"
#include "editor/helyreallitas.h"

namespace vemsa::editor {

namespace {

// The work's thread, after a read: the bank made ready for the window. A stop there is the
// open's; another failure (the memory running out) is the window's thread's to handle.
void Elokeszites(Megnyitott& m, Elokeszitett& kesz, std::exception_ptr& hiba,
                 const Progress& progress) {
    try {
        fajl_testing::Atvetel();
        kesz = Elokeszit(std::move(m.bank), progress);
    } catch (const Cancelled&) {
        m.megszakitva = true;
    } catch (...) {
        hiba = std::current_exception();
    }
}

}  // namespace

bool Szerkeszto::Hatterben(const QString& cim, const std::function<void(const Progress&)>& munka) {
    if (hatter_->Foglalt()) {
        statusBar()->showMessage(QStringLiteral("Előbb várja meg a folyamatban lévő műveletet."),
                                 8000);
        return false;
    }
    const bool kesz = hatter_->Fut(this, cim, munka);
    if (std::exchange(lemezUtana_, false))
        QTimer::singleShot(0, this, &Szerkeszto::LemezenValtozott);
    if (std::exchange(bezarasUtana_, false)) QTimer::singleShot(0, this, &QWidget::close);
    return kesz;
}

bool Szerkeszto::Elhagyhato() {
    if (doc_.verem().isClean()) return true;
    const QString name = windowTitle().section(QStringLiteral("[*]"), 0, 0);
    switch (p_.MentsukE(this, name)) {
        case Parbeszedek::Valasz::Mentes:
            return Mentes();
        case Parbeszedek::Valasz::Elvetes:
            return true;
        case Parbeszedek::Valasz::Megse:
            return false;
    }
    return false;
}

bool Szerkeszto::Uj() {
    if (!Elhagyhato()) return false;
    fajl_.clear();
    forras_.clear();
    Figyel();
    Uzenetek({}, {}, true);
    doc_.Csere(Forras{});
    ImportHibak({}, {}, true);
    Mutasd({});
    Cim();
    return true;
}

bool Szerkeszto::Megnyitas(const QString& path, std::optional<formats::Format> format) {
    return Elhagyhato() && Betolt(path, format);
}

bool Szerkeszto::Betolt(const QString& path, std::optional<formats::Format> format) {
    Megnyitott m;
    Elokeszitett kesz;
    std::exception_ptr hiany;
    if (!Hatterben(QStringLiteral("Megnyitás…"), [&](const Progress& progress) {
            m = editor::Megnyit(path, format, progress);
            if (m.ok) Elokeszites(m, kesz, hiany, progress);
        }))
        return false;
    if (m.megszakitva) {
        statusBar()->showMessage(
            QStringLiteral("A(z) %1 megnyitása megszakítva; a kérdésbank nem változott.").arg(path),
            8000);
        return false;
    }
    // An import's messages are listed whether it was taken or refused.
    Uzenetek(path, m.diagnostics, m.bankfajl);
    if (!m.ok) {
        p_.Hiba(this, m.hiba);
        return false;
    }
    if (hiany) {
        if (!MemoriaHiany(hiany)) std::rethrow_exception(hiany);
        // Made ready beside the bank shown, which is as it was.
        p_.Hiba(this, QStringLiteral("A(z) %1 megnyitásához nincs elég memória: a fájl túl nagy. "
                                     "A megnyitott kérdésbank nem változott.")
                          .arg(path));
        return false;
    }
    try {
        doc_.Csere(std::move(kesz));
    } catch (...) {
        if (!MemoriaHiany(std::current_exception())) throw;
        // The views' index of a bank too large for the memory left: an empty bank instead.
        doc_.Csere(Forras{});
        fajl_.clear();
        forras_.clear();
        Figyel();
        Mutasd({});
        Cim();
        p_.Hiba(this, QStringLiteral("A(z) %1 megnyitásához nincs elég memória: a fájl túl nagy. "
                                     "A szerkesztő egy üres kérdésbankkal folytatja.")
                          .arg(path));
        return false;
    }
    fajl_ = m.bankfajl ? path : QString();
    forras_ = path;
    ImportHibak(path, m.diagnostics, true);
    Figyel();
    Mutasd({});
    Cim();
    LegutobbiHozzaad(path, format);
    return true;
}

bool Szerkeszto::Mentheto() {
    const auto hibak = doc_.ellenorzes().Hibak() + ImportHibakSzama();
    if (hibak == 0) return true;
    p_.Hiba(this, QStringLiteral("A kérdésbank nem menthető: %L1 hiba van benne (az Ellenőrzés "
                                 "listában). Javítsa ki őket, majd mentse újra.")
                      .arg(hibak));
    return false;
}

bool Szerkeszto::Celhely(const QString& path, bool bank) {
    if (const QString miert = NemFajl(path); !miert.isEmpty()) {
        p_.Hiba(this, miert);
        return false;
    }
    // The imported file (a CSV, a GIFT file) is not a bank: a bank written over it would
    // lose it, as the tool refuses an output that is one of its inputs.
    if (bank && fajl_.isEmpty() && !forras_.isEmpty()) {
        const Pecset cel = Pecset::Olvas(path), forras = Pecset::Olvas(forras_);
        if (cel.van && forras.van && cel.eszkoz == forras.eszkoz && cel.inode == forras.inode) {
            p_.Hiba(this, QStringLiteral(
                              "A(z) %1 az importált forrásfájl, nem kérdésbank: a kérdésbank "
                              "nem menthető a helyére, mert az eredeti elveszne. Válasszon más "
                              "nevet (például Vemsa.dat).")
                              .arg(path));
            return false;
        }
    }
    const int nevek = Nevei(path);
    if (nevek > 1 && !linkKerdezve_.contains(QFileInfo(path).absoluteFilePath())) {
        // A save writes a new file under this name; the file's other names keep the old one.
        if (!p_.Kerdes(
                this, QStringLiteral("A(z) %1 fájlnak %2 neve van (hard link). A mentés csak ezt a "
                                     "nevet írja felül: a többi név a régi változatot mutatja "
                                     "tovább. Menti így?")
                          .arg(path)
                          .arg(nevek)))
            return false;
        linkKerdezve_ << QFileInfo(path).absoluteFilePath();
    }
    return true;
}

bool Szerkeszto::Ir(const QString& path) {
    if (!Mentheto() || !Celhely(path, true) || !LemezEllenoriz(path)) return false;
    // The copy is made by the work too: a copy it replaces may be a large file, whose
    // removal takes a while. When it fails, the teacher is asked, and the save runs again.
    const MasolatBeallitas masolat = MasolatBeallitas::Olvas();
    bool masolattal = true;
    Mentve r;
    for (;;) {
        QString masolatHiba;
        // The work reads the bank in place: the window's input waits until it ends.
        if (!Hatterben(QStringLiteral("Mentés…"), [&](const Progress& progress) {
                if (masolattal) masolatHiba = BiztonsagiMasolat(path, masolat);
                if (masolatHiba.isEmpty())
                    r = editor::Ment(doc_.bank(), path, formats::Format::Dat, progress);
            }))
            return false;
        if (masolatHiba.isEmpty()) break;
        if (!MasolatNelkul(path, masolatHiba)) return false;
        masolattal = false;
    }
    if (r.megszakitva) {
        statusBar()->showMessage(
            QStringLiteral("A mentés megszakítva; a(z) %1 nem változott.").arg(path), 8000);
        return false;
    }
    if (!r.ok) {
        p_.Hiba(this, r.hiba);
        return false;
    }
    fajl_ = path;
    forras_ = path;
    Figyel();
    doc_.verem().setClean();
    Cim();
    LegutobbiHozzaad(path);
    statusBar()->showMessage(QStringLiteral("Mentve: %1").arg(path), 5000);
    return true;
}

void Szerkeszto::Figyel() {
    if (!figyelo_->files().isEmpty()) figyelo_->removePaths(figyelo_->files());
    pecset_ = fajl_.isEmpty() ? Pecset{} : Pecset::Olvas(fajl_);
    lattuk_ = pecset_;
    if (pecset_.van) figyelo_->addPath(fajl_);
}

bool Szerkeszto::LemezEllenoriz(const QString& path) {
    if (fajl_.isEmpty() || !pecset_.van ||
        QFileInfo(path).absoluteFilePath() != QFileInfo(fajl_).absoluteFilePath())
        return true;
    const Pecset most = Pecset::Olvas(fajl_);
    if (!most.van || most == pecset_)
        return true;  // as read, or gone: nothing of another's is lost
    const QString nev = QFileInfo(fajl_).fileName();
    switch (p_.Valasztas(
        this,
        QStringLiteral("A(z) %1 fájlt a megnyitása óta egy másik program megváltoztatta "
                       "a lemezen (például a vemsa-bank vagy egy másik szerkesztőablak). "
                       "A felülírással az a változás elvész; az újratöltéssel az itt el "
                       "nem mentett változások vesznek el. A Mégse után a Mentés másként "
                       "más néven is mentheti.")
            .arg(nev),
        {QStringLiteral("Újratöltés"), QStringLiteral("Felülírás"), QStringLiteral("Mégse")})) {
        case 0:
            Betolt(fajl_, std::nullopt);
            return false;
        case 1:
            return true;
        default:
            return false;
    }
}

void Szerkeszto::LemezenValtozott() {
    if (hatter_->Foglalt()) {
        // A save of ours, or another's change: looked at once the work has ended.
        lemezUtana_ = true;
        return;
    }
    if (fajl_.isEmpty() || !pecset_.van) return;
    // A file replaced by a rename (every safe save) is no longer watched under its name.
    if (QFileInfo::exists(fajl_) && !figyelo_->files().contains(fajl_)) figyelo_->addPath(fajl_);
    if (p_.Nyitva()) {
        // A reload now would pull the bank from under the handler whose box is open: asked
        // once that handler is done.
        p_.Utana([this] { QTimer::singleShot(0, this, &Szerkeszto::LemezenValtozott); });
        return;
    }
    const Pecset most = Pecset::Olvas(fajl_);
    if (most == pecset_ || most == lattuk_ || lemezKerdes_) return;
    lattuk_ = most;
    const QString nev = QFileInfo(fajl_).fileName();
    if (!most.van) {
        statusBar()->showMessage(
            QStringLiteral("A(z) %1 fájlt egy másik program törölte; a Mentés újra létrehozza.")
                .arg(nev));
        return;
    }
    const int v = [&] {
        // The box's own event loop may bring the watcher's notice again: it is asked once.
        const QScopedValueRollback kerdezve(lemezKerdes_, true);
        return p_.Valasztas(
            this,
            QStringLiteral(
                "A(z) %1 fájlt egy másik program megváltoztatta a lemezen. Újratölti? %2")
                .arg(nev, doc_.verem().isClean()
                              ? QStringLiteral("Itt nincs mentetlen változás.")
                              : QStringLiteral(
                                    "Az újratöltéssel az itt el nem mentett változások elvesznek; "
                                    "megtartásuk esetén a Mentés előtt újra rákérdezek.")),
            {QStringLiteral("Újratöltés"), QStringLiteral("Megtartás")});
    }();
    if (v == 0)
        Betolt(fajl_, std::nullopt);
    else
        statusBar()->showMessage(
            QStringLiteral("A(z) %1 a lemezen más, mint itt; mentés előtt rákérdezek.").arg(nev));
}

bool Szerkeszto::Mentes() {
    if (fajl_.isEmpty()) return MentesMaskent();
    return Ir(fajl_);
}

bool Szerkeszto::MentesMaskent(const QString& given) {
    QString path = given;
    if (path.isEmpty()) {
        // Before a name is asked for that could not be used.
        if (!Mentheto()) return false;
        QString javaslat = fajl_.isEmpty() ? QStringLiteral("Vemsa.dat") : fajl_;
        if (fajl_.isEmpty() && !forras_.isEmpty())
            javaslat = QFileInfo(forras_).dir().filePath(QStringLiteral("Vemsa.dat"));
        path = p_.Fajl(this, Parbeszedek::Cel::Mentes, javaslat,
                       {QStringLiteral("Kérdésbank (*.dat)")}, nullptr);
        if (path.isEmpty()) return false;
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".dat");
    }
    return Ir(path);
}

bool Szerkeszto::Exportalhato() {
    if (doc_.ellenorzes().Hibak() + ImportHibakSzama() == 0) return true;
    p_.Hiba(this, QStringLiteral("A kérdésbank nem exportálható, amíg hiba van benne (az "
                                 "Ellenőrzés listában)."));
    return false;
}

bool Szerkeszto::Exportalas(const QString& path, formats::Format format) {
    if (!Exportalhato() || !Celhely(path, format == formats::Format::Dat)) return false;
    Mentve r;
    if (!Hatterben(QStringLiteral("Exportálás…"), [&](const Progress& progress) {
            r = editor::Ment(doc_.bank(), path, format, progress);
        }))
        return false;
    if (r.megszakitva) {
        statusBar()->showMessage(
            QStringLiteral("Az exportálás megszakítva; a(z) %1 nem változott.").arg(path), 8000);
        return false;
    }
    // What the format could not hold is listed with the import's messages.
    Uzenetek(path, r.diagnostics, true);
    if (!r.ok) {
        p_.Hiba(this, r.hiba);
        return false;
    }
    QString msg = QStringLiteral("Exportálva: %1").arg(path);
    if (r.diagnostics.WarningCount() > 0)
        msg += QStringLiteral(" (%L1 figyelmeztetés)").arg(r.diagnostics.WarningCount());
    statusBar()->showMessage(msg, 8000);
    return true;
}

void Szerkeszto::Megnyit() {
    if (!Elhagyhato()) return;
    QString szuro;
    const QString dir = fajl_.isEmpty() ? QString() : QFileInfo(fajl_).path();
    const QString path = p_.Fajl(this, Parbeszedek::Cel::Megnyitas, dir, MegnyitasSzurok(), &szuro);
    // Asked before the dialog already; an Elvetés is not asked again.
    if (!path.isEmpty()) Betolt(path, SzurobolFormatum(szuro));
}

void Szerkeszto::Exportal() {
    if (!Exportalhato()) return;  // before a name is asked for that could not be used
    QStringList szurok;
    for (const auto& e : ExportSzurok()) szurok << e.szuro;
    const QString kezdo = szurok.first();
    QString szuro = kezdo;
    QString path = p_.Fajl(this, Parbeszedek::Cel::Exportalas, {}, szurok, &szuro);
    if (path.isEmpty()) return;
    const ExportSzuro* valasztott = nullptr;  // the file-type box
    const ExportSzuro* nevbol = nullptr;      // the typed extension
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const auto& e : ExportSzurok()) {
        if (e.szuro == szuro) valasztott = &e;
        if (suffix == e.kiterjesztes) nevbol = &e;
    }
    const ExportSzuro* cel = nevbol ? nevbol : valasztott;
    if (nevbol && valasztott && nevbol != valasztott && szuro != kezdo) {
        // Both chosen, and they disagree: the teacher says which.
        const QString nev = QFileInfo(path).fileName();
        const int v = p_.Valasztas(
            this,
            QStringLiteral(
                "A(z) „%1” név kiterjesztése szerint %2 fájl, a választott fájltípus %3. "
                "Melyik formátumban exportáljam a(z) „%1” fájlba?")
                .arg(nev, nevbol->szuro, valasztott->szuro),
            {nevbol->szuro, valasztott->szuro, QStringLiteral("Mégse")});
        if (v != 0 && v != 1) return;
        cel = v == 0 ? nevbol : valasztott;
    }
    if (!cel) cel = &ExportSzurok().front();
    // A name typed without an extension gets the chosen format's, as Mentés másként does.
    if (suffix.isEmpty()) path += QLatin1Char('.') + cel->kiterjesztes;
    Exportalas(path, cel->format);
}

}  // namespace vemsa::editor
