#include "editor/helyreallitas.h"

#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDataStream>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSysInfo>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>

#include "editor/ablak.h"

namespace vemsa::editor {

// --- backups

namespace {

const QString kMod = QStringLiteral("biztonsagiMasolat/mod");
const QString kMappa = QStringLiteral("biztonsagiMasolat/mappa");
const QString kDb = QStringLiteral("biztonsagiMasolat/db");

// `from` kept under the name `to`: a hard link where it can be (the save renames a new file
// over the old name, so the link keeps the old contents without copying a large bank), else a
// copy. Empty when done, else why not.
QString Megtart(const QString& from, const QString& to) {
    QFile::remove(to);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    QFile f(from);
    if (f.copy(to)) return {};
    return f.errorString();
}

}  // namespace

MasolatBeallitas MasolatBeallitas::Olvas() {
    QSettings s;
    MasolatBeallitas b;
    b.mod = Masolat(std::clamp(s.value(kMod, int(Masolat::Tilde)).toInt(), 0, 2));
    b.mappa = s.value(kMappa).toString();
    b.db = std::clamp(s.value(kDb, 5).toInt(), 1, 99);
    return b;
}

void MasolatBeallitas::Ir() const {
    QSettings s;
    s.setValue(kMod, int(mod));
    s.setValue(kMappa, mappa);
    s.setValue(kDb, db);
}

QString BiztonsagiMasolat(const QString& path, const MasolatBeallitas& b) {
    // The file a link names is the one the save replaces.
    const QFileInfo fi(QFileInfo(path).canonicalFilePath());
    if (b.mod == Masolat::Nincs || !fi.exists() || !fi.isFile()) return {};
    const QString from = fi.absoluteFilePath();
    if (b.mod == Masolat::Tilde) {
        // Beside the name given, as the teacher knows it.
        return Megtart(from, QFileInfo(path).absoluteFilePath() + QLatin1Char('~'));
    }
    QDir dir(b.mappa.isEmpty()
                 ? QFileInfo(path).absoluteDir().filePath(QStringLiteral("Biztonsági mentések"))
                 : b.mappa);
    if (!dir.mkpath(QStringLiteral(".")))
        return QStringLiteral("a(z) %1 mappa nem hozható létre").arg(dir.path());
    // NAME.1 is the newest; the oldest beyond the count goes.
    const QString base = dir.filePath(QFileInfo(path).fileName()) + QLatin1Char('.');
    QFile::remove(base + QString::number(b.db));
    for (int i = b.db - 1; i >= 1; --i)
        if (QFile::exists(base + QString::number(i)))
            QFile::rename(base + QString::number(i), base + QString::number(i + 1));
    return Megtart(from, base + QLatin1Char('1'));
}

bool BeallitasokParbeszed(QWidget* parent) {
    auto b = MasolatBeallitas::Olvas();
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Beállítások"));
    auto* form = new QFormLayout(&d);
    auto* mod = new QComboBox;
    mod->addItems({QStringLiteral("nem készül"),
                   QStringLiteral("NÉV~ a fájl mellett (az előző mentés)"),
                   QStringLiteral("számozott másolatok egy mappában")});
    mod->setCurrentIndex(int(b.mod));
    form->addRow(QStringLiteral("&Biztonsági másolat mentéskor:"), mod);
    auto* mappa = new QLineEdit(b.mappa);
    mappa->setPlaceholderText(QStringLiteral("a fájl mellett: Biztonsági mentések"));
    auto* tallo = new QPushButton(QStringLiteral("&Tallózás…"));
    QObject::connect(tallo, &QPushButton::clicked, &d, [&] {
        const QString m = QFileDialog::getExistingDirectory(
            &d, QStringLiteral("A másolatok mappája"), mappa->text());
        if (!m.isEmpty()) mappa->setText(m);
    });
    auto* sor = new QHBoxLayout;
    sor->addWidget(mappa, 1);
    sor->addWidget(tallo);
    auto* mappaCim = new QLabel(QStringLiteral("&Mappa:"));
    mappaCim->setBuddy(mappa);
    form->addRow(mappaCim, sor);
    auto* db = new QSpinBox;
    db->setRange(1, 99);
    db->setValue(b.db);
    form->addRow(QStringLiteral("Megőrzött másolatok &száma:"), db);
    auto szamozott = [&] {
        const bool on = mod->currentIndex() == int(Masolat::Szamozott);
        for (QWidget* w : std::initializer_list<QWidget*>{mappa, tallo, db}) w->setEnabled(on);
    };
    QObject::connect(mod, &QComboBox::currentIndexChanged, &d, szamozott);
    szamozott();
    auto* gombok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(gombok, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(gombok, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(gombok);
    if (d.exec() != QDialog::Accepted) return false;
    b.mod = Masolat(mod->currentIndex());
    b.mappa = mappa->text().trimmed();
    b.db = db->value();
    b.Ir();
    return true;
}

// --- recovery

namespace {

constexpr quint32 kJel1 = 0x56485231;  // "VHR1": without the bank file's stamp
constexpr quint32 kJel = 0x56485232;   // "VHR2"
const QString kVeg = QStringLiteral(".vemsa-helyreallitas");

// The recovery file of bank b, to be saved to `bankfajl`, whose stamp the work was based on
// is `pecset`; given up when asked to stop.
void Iras(const Forras& b, const QString& fajl, const QString& bankfajl, const Pecset& pecset,
          const QDateTime& ido, const std::stop_token& stop) {
    QSaveFile f(fajl);
    if (!f.open(QIODevice::WriteOnly)) return;
    // The bank's questions and keys: its owner's alone, as the bank itself is.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_6_4);
    out << kJel << bankfajl << ido;
    out << pecset.van << quint64(pecset.eszkoz) << quint64(pecset.inode) << qint64(pecset.meret)
        << qint64(pecset.ido);
    out << quint64(b.temak.size());
    for (const auto& t : b.temak) out << QByteArray(t.nev.data(), qsizetype(t.nev.size()));
    out << quint64(b.kerdesek.size());
    // Texts as a QByteArray would write them, without a copy of each.
    auto szoveg = [&out](std::string_view t) { out.writeBytes(t.data(), uint(t.size())); };
    std::size_t n = 0, bajt = 0;
    for (const auto& q : b.kerdesek) {
        // A stop is heard every 4096 questions or 4 MiB of text: a few huge texts as well.
        if (++n % 4096 == 0 || bajt > (std::size_t{4} << 20)) {
            if (stop.stop_requested()) return;  // not committed: the last stays
            bajt = 0;
        }
        out << qint32(q.tema);
        szoveg(q.szoveg);
        out << quint64(q.valaszok.size());
        bajt += q.szoveg.size();
        for (const auto& v : q.valaszok) {
            out << qint32(v.jelzo);
            szoveg(v.szoveg);
            bajt += v.szoveg.size();
        }
    }
    // A failed write leaves the last good one: recovery is a second chance, not the save.
    if (out.status() == QDataStream::Ok && !stop.stop_requested()) f.commit();
}

}  // namespace

QString HelyreallitasMappa() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("helyreallitas"));
}

Helyreallito::Helyreallito(Szerkeszto& w, int kesleltetesMs) : QObject(&w), w_(w) {
    setObjectName(QStringLiteral("helyreallito"));
    idozito_ = new QTimer(this);
    idozito_->setSingleShot(true);
    idozito_->setInterval(kesleltetesMs);
    connect(idozito_, &QTimer::timeout, this, &Helyreallito::Most);
    connect(&w.dokumentum().verem(), &QUndoStack::indexChanged, this, &Helyreallito::Valtozott);
    connect(&w.dokumentum().verem(), &QUndoStack::cleanChanged, this, &Helyreallito::Valtozott);
    static int sorszam = 0;
    fajl_ = QDir(HelyreallitasMappa())
                .filePath(QStringLiteral("%1-%2%3")
                              .arg(QCoreApplication::applicationPid())
                              .arg(++sorszam)
                              .arg(kVeg));
}

Helyreallito::~Helyreallito() {
    if (elhagyva_) return;
    iro_ = {};  // stopped and waited for, before its file goes
    QFile::remove(fajl_);
}

void Helyreallito::Varj() {
    if (iro_.joinable()) iro_.join();
}

void Helyreallito::Elhagy() {
    idozito_->stop();
    Varj();
    elhagyva_ = true;
    zar_.reset();
    // A crashed process leaves its lock file: the next start finds it stale.
    QFile l(fajl_ + QStringLiteral(".lock"));
    if (l.open(QIODevice::WriteOnly))
        l.write(QStringLiteral("999999999\n%1\n%2\n")
                    .arg(QCoreApplication::applicationName(), QSysInfo::machineHostName())
                    .toUtf8());
}

void Helyreallito::Valtozott() {
    if (elhagyva_) return;
    if (w_.dokumentum().verem().isClean()) {
        // Saved, or undone back to the file: nothing to recover.
        idozito_->stop();
        iro_ = {};
        QFile::remove(fajl_);
        return;
    }
    idozito_->start();
}

void Helyreallito::Most() {
    if (elhagyva_ || w_.dokumentum().verem().isClean()) return;
    if (!zar_) {
        QDir().mkpath(HelyreallitasMappa());
        zar_ = std::make_unique<QLockFile>(fajl_ + QStringLiteral(".lock"));
        zar_->setStaleLockTime(0);
        if (!zar_->tryLock(0)) {
            zar_.reset();
            return;
        }
    }
    // The copy shares the bank's records, which stay as they are while the bank changes:
    // only the question index is copied. A write still running gives way to this one: it is
    // stopped and waited for on the new write's thread, not the window's, and before the new
    // write begins, so an older file never lands after a newer one.
    try {
        iro_ = std::jthread(
            [b = w_.dokumentum().bank(), elozo = std::move(iro_), fajl = fajl_,
             bankfajl = w_.fajl(), pecset = w_.pecset(),
             ido = QDateTime::currentDateTimeUtc()](const std::stop_token& stop) mutable {
                elozo = {};
                try {
                    Iras(b, fajl, bankfajl, pecset, ido, stop);
                } catch (...) {
                    // Out of memory: this write is dropped, the last file stays; the next change
                    // tries again.
                }
            });
    } catch (...) {
        // No memory for the copy, or no thread: as above.
    }
}

QStringList Hatrahagyott() {
    QDir dir(HelyreallitasMappa());
    QStringList out;
    const auto files = dir.entryInfoList({QStringLiteral("*") + kVeg}, QDir::Files, QDir::Time);
    for (const QFileInfo& fi : files) {
        // A lock held by a running window stays; that of one that is gone is taken.
        QLockFile l(fi.absoluteFilePath() + QStringLiteral(".lock"));
        l.setStaleLockTime(0);
        if (l.tryLock(0)) out << fi.absoluteFilePath();
    }
    return out;
}

Visszaallitando HelyreallitasBeolvas(const QString& path, const Progress* progress) {
    Visszaallitando v;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return v;
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 jel = 0;
    quint64 n = 0;
    in >> jel;
    if (jel != kJel && jel != kJel1) return v;
    in >> v.fajl >> v.ido;
    if (jel == kJel) {
        Pecset p;
        quint64 eszkoz = 0, inode = 0;
        qint64 meret = 0, ido = 0;
        in >> p.van >> eszkoz >> inode >> meret >> ido;
        p.eszkoz = eszkoz;
        p.inode = inode;
        p.meret = meret;
        p.ido = ido;
        v.pecset = p;
    }
    in >> n;
    QByteArray s;
    for (quint64 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        in >> s;
        v.bank.temak.push_back({s.toStdString(), 0});
    }
    in >> n;
    for (quint64 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        if (i % 4096 == 0) Report(progress, i, n);
        ForrasKerdes q;
        quint64 m = 0;
        in >> q.tema >> s >> m;
        q.szoveg = s.toStdString();
        if (q.tema < 0 || std::size_t(q.tema) >= v.bank.temak.size()) return v;
        for (quint64 j = 0; j < m && in.status() == QDataStream::Ok; ++j) {
            ForrasValasz a;
            in >> a.jelzo >> s;
            a.szoveg = s.toStdString();
            q.valaszok.push_back(std::move(a));
        }
        v.bank.kerdesek.push_back(std::move(q));
    }
    v.ok = in.status() == QDataStream::Ok && in.atEnd();
    if (!v.ok) v.bank = {};
    return v;
}

bool Felajanl(Szerkeszto& w, Parbeszedek& p) {
    for (const QString& path : Hatrahagyott()) {
        Visszaallitando v;
        if (!w.Hatterben(QStringLiteral("Helyreállítás…"), [&](const Progress& progress) {
                v = HelyreallitasBeolvas(path, &progress);
            })) {
            w.statusBar()->showMessage(
                QStringLiteral("A helyreállítás megszakítva; a következő indításkor újra "
                               "felajánlja a szerkesztő."),
                10000);
            return false;
        }
        const QString nev = v.fajl.isEmpty() ? QStringLiteral("egy névtelen kérdésbank") : v.fajl;
        const auto torol = [&path] {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral(".lock"));
        };
        if (!v.ok) {
            p.Hiba(&w,
                   QStringLiteral("A szerkesztő egy korábbi, nem mentett munkájának helyreállító "
                                  "fájlja sérült, nem állítható vissza: %1")
                       .arg(path));
            continue;
        }
        const QString kerdes =
            QStringLiteral(
                "A szerkesztő legutóbb nem mentett változásokat hagyott hátra (%1, %2; "
                "%L3 témakör, %L4 kérdés). Visszaállítja őket?\n\nHa nem, a törlésük előtt "
                "még egyszer rákérdezek.")
                .arg(nev, QLocale().toString(v.ido.toLocalTime(), QLocale::ShortFormat))
                .arg(qulonglong(v.bank.temak.size()))
                .arg(qulonglong(v.bank.kerdesek.size()));
        // Enter keeps the work: throwing it away cannot be undone, so it is asked twice.
        if (!p.Kerdes(&w, kCim, kerdes, Parbeszedek::Alap::Igen)) {
            if (p.Kerdes(&w, QStringLiteral("Biztosan elveti a nem mentett változásokat (%1)? "
                                            "A helyreállító fájl törlődik, ez nem vonható "
                                            "vissza.\n\nHa nem, a helyreállító fájl megmarad, "
                                            "és a szerkesztő a következő indításkor újra "
                                            "felajánlja.")
                                 .arg(nev))) {
                torol();
            } else {
                w.statusBar()->showMessage(
                    QStringLiteral("A helyreállító fájl megmaradt; a következő indításkor újra "
                                   "felajánlja a szerkesztő."),
                    10000);
            }
            continue;
        }
        w.Visszaallit(std::move(v.bank), v.fajl, v.pecset);
        // The window's own file holds it from now on.
        if (auto* h = w.findChild<Helyreallito*>()) h->Most();
        torol();
        return true;
    }
    return false;
}

}  // namespace vemsa::editor
