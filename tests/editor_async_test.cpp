// The editor's long work off the window's thread: Mégse at any step leaves the bank, the
// file and the search as they were, and a run to the end gives what the plain call gives.
// Offscreen.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "bank/loader.h"
#include "bank/writer.h"
#include "editor/ablak.h"
#include "editor/fajl.h"
#include "editor/folyamat.h"
#include "editor/helyreallitas.h"
#include "editor/modellek.h"
#include "editor/parancsok.h"
#include "editor/szoveg.h"
#include "formats/text_form.h"
#include "tests/fake_dialogs.h"

using namespace vemsa;
using namespace vemsa::editor;

namespace {

// Discards unsaved work when asked; an error box or a choice box is a failure of the test.
struct FakeParbeszedek : test::FakeParbeszedekT<Parbeszedek> {
    FakeParbeszedek() { mentes = Valasz::Elvetes; }
    QStringList Dobozok() const { return hibak + valasztasok; }
};

// Presses Mégse at step `megseNel` (counted from 0) and stays pressed; `lepesnel` runs on
// the work's thread at each step.
class FakeFolyamat : public Folyamat {
  public:
    bool Lepes(std::uint64_t, std::uint64_t) override {
        const int n = lepesek++;
        if (lepesnel) lepesnel(n);
        if (n == megseNel) megse = true;
        return !megse;
    }
    void Kezd(QWidget*, const QString& cim) override {
        cimek << cim;
        lepesek = 0;
        megse = false;
    }
    void Mutat() override {}
    void Frissit() override {}
    void Vege() override { ++vegek; }

    std::atomic<int> lepesek{0};
    std::atomic<bool> megse{false};
    int megseNel = -1, vegek = 0;
    std::function<void(int)> lepesnel;
    QStringList cimek;
};

Forras FromText(const char* text) {
    auto r = formats::text_form::Parse(text);
    if (r.diagnostics.HasErrors()) qFatal("bad fixture");
    return r.forras;
}

const char* kA = "= Alfa\n? Első ő\n+ a\n- b\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ e\n";
// With what the checks find: a repeated question, none ticked.
const char* kB = "= Gamma\n? Negyedik\n+ f\n- g\n? Negyedik\n- h\n";

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const std::string& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

std::string Bytes(const Forras& f) {
    return Kodol(f);
}

// What the views read of a document: its bank, each topic's questions and checks.
struct Allapot {
    std::string bank;
    std::vector<std::vector<std::size_t>> kerdesek;
    std::vector<std::vector<Tetel>> tetelek;
    std::size_t sorok = 0;
    bool operator==(const Allapot&) const = default;
};

Allapot Allapota(const Dokumentum& d) {
    Allapot a{Bytes(d.bank()), {}, {}, d.ellenorzes().size()};
    for (std::size_t t = 0; t < d.bank().temak.size(); ++t) {
        const auto v = d.Kerdesei(t);
        a.kerdesek.emplace_back(v.begin(), v.end());
        a.tetelek.push_back(d.ellenorzes().Tetelei(t));
    }
    return a;
}

// Everything in a folder but the bank files and their backups: a temporary left behind.
QStringList Others(const QDir& d) {
    QStringList l = d.entryList(QDir::Files | QDir::Hidden);
    l.removeIf([](const QString& n) {
        return n.endsWith(QStringLiteral(".dat")) || n.endsWith(QStringLiteral(".dat~"));
    });
    return l;
}

}  // namespace

class EditorAsyncTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString a_, b_;

  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("VemsaTest"));
        QCoreApplication::setApplicationName(QStringLiteral("editor_async_test"));
        QSettings().clear();
        a_ = dir_.filePath(QStringLiteral("a.dat"));
        b_ = dir_.filePath(QStringLiteral("b.dat"));
        Write(a_, Kodol(FromText(kA)));
        Write(b_, Kodol(FromText(kB)));
    }

    // Each work, stopped at each of its steps, then run to its end.
    void cancelAtEveryStep_data() {
        QTest::addColumn<QString>("work");
        for (const char* w : {"Megnyitás…", "Importálás…", "Mentés…", "Exportálás…", "Keresés…"})
            QTest::newRow(w) << QString::fromUtf8(w);
    }
    void cancelAtEveryStep() {
        QFETCH(QString, work);
        const QString out = dir_.filePath(QStringLiteral("out.txt"));
        QFile::remove(out);
        for (int megse = 0;; ++megse) {
            FakeParbeszedek p;
            FakeFolyamat f;
            Szerkeszto w(p, f);
            QVERIFY(w.Megnyitas(a_));
            // An unsaved change, which a save writes and an open keeps.
            w.dokumentum().verem().push(UjTema(w.dokumentum(), Tarol(QStringLiteral("Delta"))));
            w.Kereses(QStringLiteral("második"));
            auto* talalatok = w.findChild<QListView*>(QStringLiteral("talalatok"));
            QCOMPARE(talalatok->model()->rowCount(), 1);
            const std::string before = Bytes(w.dokumentum().bank());
            const QByteArray fileBefore = Read(a_);

            f.megseNel = megse;
            f.vegek = 0;
            bool ok = false;
            if (work == QStringLiteral("Megnyitás…"))
                ok = w.Megnyitas(b_);
            else if (work == QStringLiteral("Importálás…"))
                ok = w.ImportalasBankba(b_);
            else if (work == QStringLiteral("Mentés…"))
                ok = w.Mentes();
            else if (work == QStringLiteral("Exportálás…"))
                ok = w.Exportalas(out, formats::Format::Gift);
            else
                w.Kereses(QStringLiteral("a"));
            QCOMPARE(f.cimek.last(), work);
            QCOMPARE(f.vegek, 1);
            QVERIFY2(p.Dobozok().isEmpty(), qPrintable(p.Dobozok().join('\n')));
            QCOMPARE(Others(QDir(dir_.path())),
                     QStringList(QFile::exists(out) ? QStringList{QStringLiteral("out.txt")}
                                                    : QStringList{}));

            if (f.megse) {  // stopped: all as it was
                QVERIFY(!ok);
                QCOMPARE(Bytes(w.dokumentum().bank()), before);
                QVERIFY(!w.dokumentum().verem().isClean());
                QCOMPARE(w.fajl(), a_);
                QCOMPARE(Read(a_), fileBefore);
                QVERIFY(!QFile::exists(out));
                QCOMPARE(talalatok->model()->rowCount(), 1);
                continue;
            }
            // Run to its end: what the plain call gives.
            QVERIFY(megse > 0);  // at least one step heard
            // What is made of a bank read (its index and checks, or the questions to add)
            // is made after the read, on the work's thread: the steps above stopped it too.
            int olvasas = 0;
            auto sima = editor::Megnyit(
                b_, std::nullopt, [&](std::uint64_t, std::uint64_t) { return ++olvasas, true; });
            if (work == QStringLiteral("Megnyitás…") || work == QStringLiteral("Importálás…"))
                QVERIFY(f.lepesek > olvasas);
            if (work == QStringLiteral("Megnyitás…")) {
                QVERIFY(ok);
                QCOMPARE(w.fajl(), b_);
                Dokumentum d;
                d.Csere(std::move(sima.bank));
                QCOMPARE(d.ellenorzes().size(), std::size_t(2));
                QVERIFY(Allapota(w.dokumentum()) == Allapota(d));
                QCOMPARE(w.dokumentum().verem().count(), 0);
            } else if (work == QStringLiteral("Importálás…")) {
                QVERIFY(ok);
                QCOMPARE(w.dokumentum().bank().kerdesek.size(), std::size_t(5));
                // Its first do was made on the work's thread; again, it is done in place.
                const Allapot elore = Allapota(w.dokumentum());
                QVERIFY(elore.sorok > 0);
                w.dokumentum().verem().undo();
                QCOMPARE(Bytes(w.dokumentum().bank()), before);
                w.dokumentum().verem().redo();
                QVERIFY(Allapota(w.dokumentum()) == elore);
            } else if (work == QStringLiteral("Mentés…")) {
                QVERIFY(ok);
                QCOMPARE(Read(a_).toStdString(), before);
                QVERIFY(w.dokumentum().verem().isClean());
            } else if (work == QStringLiteral("Exportálás…")) {
                QVERIFY(ok);
                QFile::remove(out);
                QVERIFY(editor::Ment(w.dokumentum().bank(), out, formats::Format::Gift).ok);
                const QByteArray plain = Read(out);
                QVERIFY(w.Exportalas(out, formats::Format::Gift));
                QCOMPARE(Read(out), plain);
                QFile::remove(out);
            } else {
                const auto k = Keres(w.dokumentum().bank(), QStringLiteral("a"), 100000);
                QCOMPARE(talalatok->model()->rowCount(), int(k.talalatok.size()));
                QVERIFY(k.talalatok.size() > 1);
            }
            break;
        }
    }

    // The recovery file read at the start is work like any other: stopped, it stays for the
    // next start and the window shows nothing of it; run to its end, it is restored.
    void recoveryStopped() {
        QDir(HelyreallitasMappa()).removeRecursively();
        std::size_t temak = 0;
        {
            FakeParbeszedek p;
            FakeFolyamat f;
            Szerkeszto w(p, f);
            QVERIFY(w.Megnyitas(a_));
            w.dokumentum().verem().push(UjTema(w.dokumentum(), Tarol(QStringLiteral("Delta"))));
            temak = w.dokumentum().bank().temak.size();
            auto* h = w.findChild<Helyreallito*>();
            h->Most();
            h->Varj();
            h->Elhagy();
        }
        QCOMPARE(Hatrahagyott().size(), 1);
        FakeParbeszedek p;
        p.igen = true;
        FakeFolyamat f;
        f.megseNel = 0;
        Szerkeszto w(p, f);
        QVERIFY(!Felajanl(w, p));
        QCOMPARE(f.cimek, QStringList{QStringLiteral("Helyreállítás…")});
        QVERIFY(p.kerdesek.isEmpty());
        QCOMPARE(w.dokumentum().bank().temak.size(), std::size_t(0));
        QCOMPARE(Hatrahagyott().size(), 1);
        f.megseNel = -1;
        QVERIFY(Felajanl(w, p));
        QCOMPARE(w.dokumentum().bank().temak.size(), temak);
        QVERIFY(Hatrahagyott().isEmpty());
    }

    // Closing the window during a save stops it (the file stays), then closes as usual.
    void closeDuringWork() {
        FakeParbeszedek p;
        FakeFolyamat f;
        auto* w = new Szerkeszto(p, f);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<Szerkeszto> alive(w);
        const auto cleanup = qScopeGuard([&] { delete alive.data(); });
        w->show();
        QVERIFY(w->Megnyitas(a_));
        w->dokumentum().verem().push(UjTema(w->dokumentum(), Tarol(QStringLiteral("Delta"))));
        const QByteArray fileBefore = Read(a_);
        // The work waits at its second step until the window has been told to close.
        std::atomic<bool> closed{false};
        f.lepesnel = [&](int n) {
            if (n != 1) return;
            QMetaObject::invokeMethod(
                w,
                [&] {
                    w->close();
                    closed = true;
                },
                Qt::QueuedConnection);
            while (!closed) std::this_thread::yield();
        };
        QVERIFY(!w->Mentes());
        QVERIFY(alive);  // not closed in the middle of its own work
        QCOMPARE(Read(a_), fileBefore);
        QVERIFY(Others(QDir(dir_.path())).isEmpty());
        QTRY_VERIFY(!alive);  // then closed, the change discarded as the teacher chose
    }

    // The dialog: named for the work, window-modal, shown while the work runs, and
    // Escape is Mégse.
    void progressDialogEscape() {
        QWidget ablak;
        ablak.show();
        QtFolyamat f;
        Hatter h(f);
        QString cim;
        Qt::WindowModality modal = Qt::NonModal;
        // Looks for the dialog while the work runs, from the window's event loop.
        QTimer figyel;
        QObject::connect(&figyel, &QTimer::timeout, [&] {
            auto* d = f.parbeszed();
            if (!d || !d->isVisible() || !cim.isEmpty()) return;
            cim = d->windowTitle();
            modal = d->windowModality();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        figyel.start(10);
        const bool kesz = h.Fut(&ablak, QStringLiteral("Keresés…"), [](const Progress& progress) {
            // Until stopped, or a bound that fails the test.
            for (QDeadlineTimer d(20000); !d.hasExpired();)
                if (!progress(0, 0)) throw Cancelled{};
        });
        QVERIFY(!kesz);
        QCOMPARE(cim, QStringLiteral("Keresés…"));
        QCOMPARE(modal, Qt::WindowModal);
        QVERIFY(!f.parbeszed());
    }
};

QTEST_MAIN(EditorAsyncTest)
#include "editor_async_test.moc"
