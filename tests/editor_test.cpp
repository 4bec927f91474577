// The question editor: its commands and their undo, the checks, search, opening and saving
// through the program's loader, and the unsaved-changes question. Offscreen.
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <deque>
#include <fstream>
#include <functional>
#include <random>

#include "bank/loader.h"
#include "bank/safe_file.h"
#include "bank/writer.h"
#include "editor/ablak.h"
#include "editor/csoportos.h"
#include "editor/dokumentum.h"
#include "editor/fajl.h"
#include "editor/modellek.h"
#include "editor/parancsok.h"
#include "editor/szoveg.h"
#include "formats/text_form.h"
#include "tests/fake_dialogs.h"

using namespace vemsa;
using namespace vemsa::editor;

namespace {

using FakeParbeszedek = test::FakeParbeszedekT<Parbeszedek>;

// A bank from the text form, in the editor's kept form.
Forras FromText(const char* text) {
    auto r = formats::text_form::Parse(text);
    if (r.diagnostics.HasErrors())
        qFatal("bad fixture: %s", r.diagnostics.items().front().Format().c_str());
    return r.forras;
}

const char* kBank =
    "= Alfa\n"
    "? Első\n+ a\n- b\n"
    "? Második\n+ c\n- d\n"
    "= Béta\n"
    "? Harmadik\n+ e\n"
    "= Alfa\n"
    "? Negyedik\n- f\n+ g\n";

// The bank as the program reads it, in the text form (without the dump's comment lines).
QString Dumped(const std::string& bytes) {
    Forras b;
    if (!BeolvasForras(b, {bytes.begin(), bytes.end()}).ok())
        return QStringLiteral("<does not load>");
    QStringList lines = QString::fromStdString(formats::text_form::Dump(b)).split('\n');
    lines.removeIf([](const QString& l) { return l.startsWith('#') || l.isEmpty(); });
    return lines.join('\n');
}

QString Dumped(const Forras& f) {
    return Dumped(Kodol(f));
}

std::string ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using Edit = std::function<void(Dokumentum&)>;

// Holds a model to what it told its views: until a reset ends, rowCount stays the count
// they were last given, and a change names only rows they know of. Faults are collected
// with where they were seen.
class Bejelentett : public QObject {
  public:
    explicit Bejelentett(QAbstractItemModel* m) : m_(m), sorok_(m->rowCount()) {
        connect(m, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { Egyezik("modelAboutToBeReset"); });
        connect(m, &QAbstractItemModel::modelReset, this, [this] { sorok_ = m_->rowCount(); });
        connect(m, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& a, const QModelIndex& b) {
                    Egyezik("dataChanged");
                    if (a.row() < 0 || b.row() >= sorok_)
                        hibak << QStringLiteral("%1: dataChanged rows %2-%3 of %4 told")
                                     .arg(m_->metaObject()->className())
                                     .arg(a.row())
                                     .arg(b.row())
                                     .arg(sorok_);
                });
    }
    // Also whenever the document speaks: the views may ask then.
    void Egyezik(const char* mikor) {
        if (m_->rowCount() != sorok_)
            hibak << QStringLiteral("%1: rowCount %2 at %3, views told %4")
                         .arg(m_->metaObject()->className())
                         .arg(m_->rowCount())
                         .arg(QLatin1String(mikor))
                         .arg(sorok_);
    }
    QStringList hibak;

  private:
    QAbstractItemModel* m_;
    int sorok_;
};

// The window over a bank, on its first question, shown and active.
void Mutat(Szerkeszto& w, Forras bank) {
    w.dokumentum().Csere(std::move(bank));
    w.Mutasd({0, 0});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

}  // namespace

Q_DECLARE_METATYPE(Edit)

class EditorTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("VemsaTest"));
        QCoreApplication::setApplicationName(QStringLiteral("editor_test"));
        QSettings().clear();
    }

    // Every command: done it gives the expected bank, undone the original, redone the
    // expected again; all of it through the stack as the window uses it.
    void commands_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, Edit e, const char* expected) {
            QTest::newRow(name) << e << QString::fromUtf8(expected);
        };
        row(
            "new topic", [](Dokumentum& d) { d.verem().push(UjTema(d, "Gamma")); },
            "= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ e\n= Alfa\n? "
            "Negyedik\n- f\n+ g\n= Gamma");
        row(
            "delete a topic with its questions",
            [](Dokumentum& d) { d.verem().push(TemaTorles(d, 0)); }, "= Béta\n? Harmadik\n+ e");
        row(
            "delete the middle topic", [](Dokumentum& d) { d.verem().push(TemaTorles(d, 1)); },
            "= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n? Negyedik\n- f\n+ g");
        row(
            "rename a topic",
            [](Dokumentum& d) { d.verem().push(TemaAtnevezes(d, 1, Tarol("Béta 2"))); },
            "= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Béta 2\n? Harmadik\n+ e\n= Alfa\n? "
            "Negyedik\n- f\n+ g");
        row(
            "move a topic up", [](Dokumentum& d) { d.verem().push(TemaMozgatas(d, 1, 0)); },
            "= Béta\n= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ e\n= "
            "Alfa\n? Negyedik\n- f\n+ g");
        row(
            "new question after the first of its topic",
            [](Dokumentum& d) {
                d.verem().push(
                    KerdesBeszuras(d, d.BeszurasiHely(0, 0), {0, Tarol("Új"), {}}, "új"));
            },
            "= Alfa\n? Első\n+ a\n- b\n? Új\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ e\n= "
            "Alfa\n? Negyedik\n- f\n+ g");
        row(
            "new question in an empty topic",
            [](Dokumentum& d) {
                d.verem().push(UjTema(d, "Gamma"));
                d.verem().push(
                    KerdesBeszuras(d, d.BeszurasiHely(2, -1), {2, Tarol("Új"), {}}, "új"));
            },
            "= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ e\n= Alfa\n? "
            "Negyedik\n- f\n+ g\n= Gamma\n? Új");
        row(
            "delete a question", [](Dokumentum& d) { d.verem().push(KerdesTorles(d, 1)); },
            "= Alfa\n? Első\n+ a\n- b\n= Béta\n? Harmadik\n+ e\n= Alfa\n? Negyedik\n- f\n+ g");
        row(
            "swap questions of a topic across another's",
            [](Dokumentum& d) { d.verem().push(KerdesCsere(d, 1, 3)); },
            "= Alfa\n? Első\n+ a\n- b\n? Negyedik\n- f\n+ g\n= Béta\n? Harmadik\n+ e\n= Alfa\n? "
            "Második\n+ c\n- d");
        row(
            "move a question to another topic",
            [](Dokumentum& d) { d.verem().push(KerdesAthelyezes(d, 0, 1)); },
            "= Alfa\n= Béta\n? Első\n+ a\n- b\n= Alfa\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ "
            "e\n= Alfa\n? Negyedik\n- f\n+ g");
        row(
            "typing merges into one step",
            [](Dokumentum& d) {
                d.verem().push(KerdesSzoveg(d, 2, Tarol("H")));
                d.verem().push(KerdesSzoveg(d, 2, Tarol("Ha")));
                d.verem().push(KerdesSzoveg(d, 2, Tarol("Ha\nkét sor")));
                QCOMPARE(d.verem().count(), 1);
            },
            "= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Béta\n? Ha\n  két sor\n+ e\n= "
            "Alfa\n? Negyedik\n- f\n+ g");
        row(
            "answers: add, tick, text, move, delete",
            [](Dokumentum& d) {
                d.verem().push(ValaszBeszuras(d, 2, 1, {}));
                d.verem().push(ValaszSzoveg(d, 2, 1, Tarol("új")));
                d.verem().push(ValaszHelyes(d, 2, 1, true));
                d.verem().push(ValaszHelyes(d, 2, 0, false));
                d.verem().push(ValaszCsere(d, 2, 0, 1));
                d.verem().push(ValaszTorles(d, 0, 0));
            },
            "= Alfa\n? Első\n- b\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ új\n- e\n= Alfa\n? "
            "Negyedik\n- f\n+ g");
    }
    void commands() {
        QFETCH(Edit, edit);
        QFETCH(QString, expected);
        Dokumentum d;
        d.Csere(FromText(kBank));
        const QString original = Dumped(d.bank());
        edit(d);
        QCOMPARE(Dumped(d.bank()), expected);
        while (d.verem().canUndo()) d.verem().undo();
        QCOMPARE(Dumped(d.bank()), original);
        QVERIFY(d.verem().isClean());
        while (d.verem().canRedo()) d.verem().redo();
        QCOMPARE(Dumped(d.bank()), expected);
        // The index and the counts follow every change.
        const auto index = d.bank().TemankentiKerdesek();
        for (std::size_t t = 0; t < index.size(); ++t) {
            QCOMPARE(d.Kerdesei(t), index[t]);
            QCOMPARE(std::size_t(d.bank().temak[t].db), index[t].size());
        }
    }

    // The upper bytes of a flag field, which the program ignores, survive a tick and its undo.
    void tickKeepsUpperBytes() {
        Dokumentum d;
        Forras f = FromText(kBank);
        ForrasKerdes q = f.kerdesek[0];
        q.valaszok[1].jelzo = 0x12340000;
        f.kerdesek.Csere(0, q);
        d.Csere(std::move(f));
        d.verem().push(ValaszHelyes(d, 0, 1, true));
        QCOMPARE(d.bank().kerdesek[0].valaszok[1].jelzo, 0x12340001);
        d.verem().undo();
        QCOMPARE(d.bank().kerdesek[0].valaszok[1].jelzo, 0x12340000);
    }

    void checks_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");
        auto row = [](const char* name, Edit e, QStringList expected) {
            QTest::newRow(name) << e << expected;
        };
        row("a clean bank", [](Dokumentum&) {}, {});
        row("no answer", [](Dokumentum& d) { d.verem().push(ValaszTorles(d, 2, 0)); },
            {"Béta, 1. kérdés: figyelmeztetés: a kérdésnek nincs válasza"});
        row("no correct answer",
            [](Dokumentum& d) { d.verem().push(ValaszHelyes(d, 2, 0, false)); },
            {"Béta, 1. kérdés: figyelmeztetés: nincs helyes válasz: a program akkor fogadja el, "
             "ha a vizsgázó egyik választ sem jelöli meg"});
        row("empty texts",
            [](Dokumentum& d) {
                d.verem().push(KerdesSzoveg(d, 0, Tarol(" \n ")));
                d.verem().push(ValaszSzoveg(d, 0, 1, ""));
                d.verem().push(TemaAtnevezes(d, 1, ""));
            },
            {"Alfa, 1. kérdés: figyelmeztetés: a kérdésnek nincs szövege",
             "Alfa, 1. kérdés, 2. válasz: figyelmeztetés: a válasznak nincs szövege",
             "2. témakör: figyelmeztetés: a témakörnek nincs neve"});
        row("the same question twice in a topic",
            [](Dokumentum& d) {
                d.verem().push(KerdesSzoveg(d, 3, Tarol("Első")));
                d.verem().push(KerdesSzoveg(d, 2, Tarol("Első")));  // another topic: fine
            },
            {"Alfa, 3. kérdés: figyelmeztetés: ugyanez a kérdés a témakörben már szerepel (1. "
             "kérdés)"});
        // As the bank tool says them: a dash a word processor made of "- ", a character that
        // does not show, answers that look the same.
        row("texts that deceive",
            [](Dokumentum& d) {
                d.verem().push(ValaszSzoveg(d, 0, 0, Tarol(QStringLiteral("a\n– b"))));
                d.verem().push(ValaszSzoveg(d, 1, 1, Tarol(QStringLiteral("с"))));
                d.verem().push(ValaszSzoveg(d, 3, 0, Tarol(QStringLiteral("f\u200b"))));
                d.verem().push(TemaAtnevezes(d, 1, Tarol(QStringLiteral("Bé\u202eta"))));
            },
            {"Alfa, 1. kérdés, 1. válasz: figyelmeztetés: a szöveg 2. sora: ez a sor "
             "valószínűleg hibás válasz: „–” helyett „-” kell",
             "Alfa, 2. kérdés, 2. válasz: figyelmeztetés: a válasz ugyanúgy néz ki, mint a(z) 1. "
             "válasz („c”), csak láthatatlan vagy hasonló alakú karakterekben különbözik tőle: a "
             "vizsgázó nem tudja megkülönböztetni őket",
             "Alfa, 3. kérdés, 1. válasz: figyelmeztetés: láthatatlan karakter a szövegben "
             "(U+200B, nulla szélességű szóköz): nem látszik, de a szöveg más lesz tőle, mint "
             "aminek látszik; törölje, ha nem szándékos",
             // Isolated, so that the name's override turns no more than the name.
             "\u2068Bé\u202eta\u2069: figyelmeztetés: írásirány-vezérlő karakter a szövegben "
             "(U+202E): nem látszik, de megváltoztathatja, milyen sorrendben látja a vizsgázó a "
             "szöveget; törölje, ha nem szándékos"});
        row("a character the code page lacks is no fault",
            [](Dokumentum& d) {
                d.verem().push(ValaszSzoveg(d, 1, 0, Tarol("2π")));
                d.verem().push(TemaAtnevezes(d, 0, Tarol("Alfa ≈ α")));
            },
            {});
        row("checks follow a moved topic",
            [](Dokumentum& d) {
                d.verem().push(ValaszHelyes(d, 2, 0, false));
                d.verem().push(TemaMozgatas(d, 1, 0));
                d.verem().push(UjTema(d, Tarol(QStringLiteral("Új"))));
                d.verem().push(TemaTorles(d, 1));
            },
            {"Béta, 1. kérdés: figyelmeztetés: nincs helyes válasz: a program akkor fogadja el, "
             "ha a vizsgázó egyik választ sem jelöli meg",
             "Új: figyelmeztetés: a témakörben nincs kérdés"});
        // The candidate would see the name twice, or a topic that gives no question.
        row("two topics of one name, an empty topic",
            [](Dokumentum& d) {
                d.verem().push(UjTema(d, "Alfa"));
                d.verem().push(TemaAtnevezes(d, 1, "Alfa"));
            },
            {"Alfa: figyelmeztetés: ugyanilyen nevű témakör már van (1. témakör): a vizsgázó két "
             "egyforma nevet lát; nevezze át, vagy helyezze át a kérdéseit",
             "Alfa: figyelmeztetés: ugyanilyen nevű témakör már van (1. témakör): a vizsgázó két "
             "egyforma nevet lát; nevezze át, vagy helyezze át a kérdéseit",
             "Alfa: figyelmeztetés: a témakörben nincs kérdés"});
        row("renamed apart, given a question",
            [](Dokumentum& d) {
                d.verem().push(UjTema(d, "Alfa"));
                d.verem().push(
                    KerdesBeszuras(d, d.BeszurasiHely(2, -1), {2, "K", {{1, "v"}}}, "új"));
                d.verem().push(TemaAtnevezes(d, 0, "Gamma"));
            },
            {});
    }
    void checks() {
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);
        Dokumentum d;
        d.Csere(FromText(kBank));
        EllenorzesModel m(d);
        edit(d);
        QStringList got;
        for (int r = 0; r < m.rowCount(); ++r)
            got << m.data(m.index(r), Qt::DisplayRole).toString();
        QCOMPARE(got, expected);
        // Checked per topic as edits came, the list equals a check of the whole bank.
        Ellenorzes whole;
        whole.Mind(d.bank(), d.bank().TemankentiKerdesek());
        QCOMPARE(whole.size(), d.ellenorzes().size());
        QCOMPARE(whole.Hibak(), d.ellenorzes().Hibak());
    }

    // Texts and answer lists beyond what the program shows are warned of, as the bank tool
    // warns of them.
    void checksWarnBeyondWhatTheProgramShows() {
        Forras f;
        f.temak = {{std::string(201, 't'), 0}};
        ForrasKerdes q{0, std::string(4001, 'k'), {}};
        for (int i = 0; i < 27; ++i) q.valaszok.push_back({i == 0, "v" + std::to_string(i)});
        q.valaszok[1].szoveg = std::string(1001, 'a');
        f.kerdesek.push_back(std::move(q));
        f.SzamolDb();
        Dokumentum d;
        d.Csere(std::move(f));
        const std::vector<Tetel> expected = {{Gond::TulHosszu, -1, -1, -1, 201},
                                             {Gond::TulHosszu, 0, -1, -1, 4001},
                                             {Gond::TulSokValasz, 0, -1, -1, 27},
                                             {Gond::TulHosszu, 0, 1, -1, 1001}};
        QCOMPARE(d.ellenorzes().Tetelei(0), expected);
        EllenorzesModel m(d);
        QCOMPARE(m.rowCount(), 4);
        const QString many = m.data(m.index(2), Qt::DisplayRole).toString();
        QVERIFY2(
            many.endsWith("figyelmeztetés: a kérdésnek 27 válasza van; a program legfeljebb 26 "
                          "választ mutat, a többit a vizsgázó nem látja és nem jelölheti meg"),
            qPrintable(many));
        const QString cut = m.data(m.index(3), Qt::DisplayRole).toString();
        QVERIFY2(cut.endsWith("a szöveg 1001 karakter hosszú; a program legfeljebb 1000 karaktert "
                              "mutat belőle, a többit levágja"),
                 qPrintable(cut));
    }

    // An edit of one question's text or answers rechecks only what it can change; through
    // random edits, undos and redos the checks equal a check of the whole bank. Few distinct
    // texts, so that questions often repeat one another, and more than a handful at times.
    void incrementalChecks() {
        const char* texts[] = {"", " ", "A", "B", "A\nB", "π"};
        auto text = [&](std::mt19937& rng) { return Tarol(QString::fromUtf8(texts[rng() % 6])); };
        std::mt19937 rng(20261216);
        Forras f;
        f.temak = {{"Egy", 0}, {"", 0}};
        for (int i = 0; i < 300; ++i) {
            ForrasKerdes q{std::int32_t(rng() % 2), text(rng), {}};
            for (auto a = rng() % 3; a > 0; --a)
                q.valaszok.push_back({std::int32_t(rng() % 2), text(rng)});
            f.kerdesek.push_back(std::move(q));
        }
        Dokumentum d;
        d.Csere(std::move(f));
        for (int step = 0; step < 2000; ++step) {
            const std::size_t q = rng() % d.bank().kerdesek.size();
            const std::size_t n = d.bank().kerdesek[q].valaszok.size();
            const std::size_t a = n ? rng() % n : 0;
            switch (rng() % 7) {
                case 0:
                case 1:
                case 2:
                    d.verem().push(KerdesSzoveg(d, q, text(rng)));
                    break;
                case 3:
                    if (n) d.verem().push(ValaszSzoveg(d, q, a, text(rng)));
                    break;
                case 4:
                    d.verem().push(ValaszBeszuras(d, q, a, {std::int32_t(rng() % 2), text(rng)}));
                    break;
                case 5:
                    if (n)
                        d.verem().push(rng() % 2 ? ValaszTorles(d, q, a)
                                                 : ValaszHelyes(d, q, a, rng() % 2));
                    break;
                case 6:
                    if (d.verem().canUndo() && rng() % 2)
                        d.verem().undo();
                    else
                        d.verem().redo();
                    break;
            }
            Ellenorzes whole;
            whole.Mind(d.bank(), d.bank().TemankentiKerdesek());
            for (std::size_t t = 0; t < 2; ++t)
                QVERIFY2(d.ellenorzes().Tetelei(t) == whole.Tetelei(t),
                         qPrintable(QString("step %1").arg(step)));
            QCOMPARE(d.ellenorzes().size(), whole.size());
            QCOMPARE(d.ellenorzes().Hibak(), whole.Hibak());
            if (step % 7 != 0) continue;
            // The list's rows, counted per block of questions, are the items in order, and
            // each item's row is found again (topics of about 150 questions: several blocks).
            std::size_t row = 0;
            for (std::size_t t = 0; t < 2; ++t)
                for (const auto& e : whole.Tetelei(t)) {
                    const auto [rt, re] = d.ellenorzes().Sor(row);
                    QVERIFY2(rt == t && re && *re == e,
                             qPrintable(QString("step %1, row %2").arg(step).arg(row)));
                    QCOMPARE(d.ellenorzes().Sora(t, e), std::ptrdiff_t(row));
                    ++row;
                }
            QVERIFY(!d.ellenorzes().Sor(row).second);
        }

        // A keystroke in a topic of a thousand questions looks at the one it changes.
        Forras large;
        large.temak = {{"Nagy", 0}};
        for (int i = 0; i < 1000; ++i)
            large.kerdesek.push_back({0, "K" + std::to_string(i), {{1, "v"}}});
        d.Csere(std::move(large));
        d.verem().push(KerdesSzoveg(d, 500, "K500x"));
        QCOMPARE(d.ellenorzes().Vizsgalt(), std::size_t(1));
        d.verem().push(ValaszSzoveg(d, 500, 0, "w"));
        QCOMPARE(d.ellenorzes().Vizsgalt(), std::size_t(1));
        // Now first of a text that a later question holds: that one is rechecked too.
        d.verem().push(KerdesSzoveg(d, 500, "K700"));
        QCOMPARE(d.ellenorzes().Vizsgalt(), std::size_t(2));
        QCOMPARE(d.ellenorzes().size(), std::size_t(1));
        QCOMPARE(d.ellenorzes().Tetelei(0).front(), (Tetel{Gond::Ismetlodo, 700, -1, 500}));
        // A question in or out looks at the questions of its text, not at the topic.
        d.verem().push(KerdesBeszuras(d, 10, {0, "K700", {{1, "v"}}}, "új"));
        QCOMPARE(d.ellenorzes().Vizsgalt(), std::size_t(3));
        d.verem().push(KerdesTorles(d, 10));
        QCOMPARE(d.ellenorzes().Vizsgalt(), std::size_t(2));  // those that repeated it
        QCOMPARE(d.ellenorzes().Tetelei(0).front(), (Tetel{Gond::Ismetlodo, 700, -1, 500}));
    }

    // Every command, structural ones among them, with undos and redos in between, through
    // the window: the checks, the counts, the index and the lists stay those of the bank.
    void everyCommandKeepsTheViews() {
        const char* texts[] = {"", "A", "B", "A\nB", "π"};
        std::mt19937 rng(161226);
        auto text = [&] { return Tarol(QString::fromUtf8(texts[rng() % 5])); };
        Forras f;
        f.temak = {{"Egy", 0}, {"Kettő", 0}, {"Három", 0}};
        for (int i = 0; i < 40; ++i) {
            ForrasKerdes q{std::int32_t(rng() % 3), text(), {}};
            for (auto a = rng() % 3; a > 0; --a)
                q.valaszok.push_back({std::int32_t(rng() % 2), text()});
            f.kerdesek.push_back(std::move(q));
        }
        const Forras kezdo = f;
        FakeParbeszedek p;
        Szerkeszto w(p);
        w.dokumentum().Csere(std::move(f));
        w.Mutasd({0, 0});
        auto& d = w.dokumentum();
        auto* temak = w.findChild<QListView*>("temak");
        auto* kerdesek = w.findChild<QListView*>("kerdesek");
        auto* ellenorzes = w.findChild<QListView*>("ellenorzes");
        // Every model of the window: Qt's own checks, and what each told its views.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        std::vector<std::unique_ptr<Bejelentett>> bejelentett;
        for (const char* nev : {"temak", "kerdesek", "valaszok", "ellenorzes", "talalatok"}) {
            auto* m = w.findChild<QAbstractItemView*>(nev)->model();
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m, QAbstractItemModelTester::FailureReportingMode::QtTest));
            bejelentett.push_back(std::make_unique<Bejelentett>(m));
        }
        // Connected after the models: each signal of the document, once the models have had it.
        auto egyezik = [&] {
            for (auto& b : bejelentett) b->Egyezik("a signal of the document");
        };
        connect(&d, &Dokumentum::Szerkezet, &w, egyezik);
        connect(&d, &Dokumentum::EllenorzesValtozott, &w, egyezik);
        connect(&d, &Dokumentum::KerdesAdat, &w, egyezik);
        connect(&d, &Dokumentum::TemaAdat, &w, egyezik);
        w.Kereses(QStringLiteral("a"));
        for (int step = 0; step < 1500; ++step) {
            const auto& b = d.bank();
            const std::size_t nt = b.temak.size(), nq = b.kerdesek.size();
            const std::size_t t = nt ? rng() % nt : 0;
            const std::size_t q = nq ? rng() % nq : 0;
            const std::size_t na = nq ? b.kerdesek[q].valaszok.size() : 0;
            const std::size_t a = na ? rng() % na : 0;
            switch (rng() % 19) {
                case 0:
                    if (nt < 6) d.verem().push(UjTema(d, text()));
                    break;
                case 1:
                    if (nt > 1 && rng() % 3 == 0) d.verem().push(TemaTorles(d, t));
                    break;
                case 2:
                    if (nt > 1) d.verem().push(TemaMozgatas(d, t, (t + 1) % nt));
                    break;
                case 3:
                    if (nt) d.verem().push(TemaAtnevezes(d, t, text()));
                    break;
                case 4:
                    if (nt)
                        d.verem().push(
                            KerdesBeszuras(d, d.BeszurasiHely(t, std::ptrdiff_t(rng() % 5) - 1),
                                           {std::int32_t(t), text(), {}}, "új"));
                    break;
                case 5:
                    if (nq) d.verem().push(KerdesTorles(d, q));
                    break;
                case 6:
                    if (nq) {
                        const auto& v = d.Kerdesei(std::size_t(b.kerdesek[q].tema));
                        if (v.size() > 1) d.verem().push(KerdesCsere(d, v[0], v[v.size() - 1]));
                    }
                    break;
                case 7:
                    if (nq && nt > 1) d.verem().push(KerdesAthelyezes(d, q, t));
                    break;
                case 8:
                case 9:
                    if (nq) d.verem().push(KerdesSzoveg(d, q, text()));
                    break;
                case 10:
                    if (nq)
                        d.verem().push(ValaszBeszuras(d, q, a, {std::int32_t(rng() % 2), text()}));
                    break;
                case 11:
                    if (na)
                        d.verem().push(rng() % 2 ? ValaszTorles(d, q, a)
                                                 : ValaszHelyes(d, q, a, rng() % 2));
                    break;
                case 12:
                    if (na) d.verem().push(ValaszSzoveg(d, q, a, text()));
                    break;
                case 13:
                    for (auto k = rng() % 4; k > 0; --k)
                        if (rng() % 2 && d.verem().canUndo())
                            d.verem().undo();
                        else
                            d.verem().redo();
                    break;
                // Many questions at once, a bank added, and a new bank.
                case 14:
                    if (nq > 2) d.verem().push(KerdesekTorlese(d, {0, nq / 2, nq - 1}));
                    break;
                case 15:
                    if (nq > 1 && nt > 1) d.verem().push(KerdesekAthelyezese(d, {0, nq - 1}, t));
                    break;
                case 16:
                    if (nt && d.Kerdesei(t).size() > 1) {
                        const auto& v = d.Kerdesei(t);
                        if (auto* c = KerdesekMozgatasa(d, t, {v[1]}, -1)) d.verem().push(c);
                        std::vector<std::size_t> sorrend(v.size());
                        for (std::size_t i = 0; i < v.size(); ++i) sorrend[i] = v.size() - 1 - i;
                        d.verem().push(KerdesekSorrendje(d, t, std::move(sorrend)));
                    }
                    break;
                case 17:
                    // Its first do made in place, or made ready beforehand as the window's
                    // work does.
                    if (nt < 6)
                        d.verem().push(Hozzaadas(d, FromText("= Új\n? x\n+ y\n= Egy\n? z\n- w"),
                                                 "hozzáadás", nullptr, {}, rng() % 2 == 0));
                    break;
                case 18:
                    if (rng() % 10 == 0) d.Csere(kezdo);
                    break;
            }
            const QString at = QStringLiteral("step %1").arg(step);
            for (auto& bj : bejelentett) {
                bj->Egyezik("the end of a step");
                QVERIFY2(bj->hibak.isEmpty(), qPrintable(at + ": " + bj->hibak.join("; ")));
            }
            const auto index = d.bank().TemankentiKerdesek();
            Ellenorzes whole;
            whole.Mind(d.bank(), index);
            for (std::size_t k = 0; k < index.size(); ++k) {
                QVERIFY2(d.Kerdesei(k) == index[k], qPrintable(at));
                QVERIFY2(std::size_t(d.bank().temak[k].db) == index[k].size(), qPrintable(at));
                QVERIFY2(d.ellenorzes().Tetelei(k) == whole.Tetelei(k), qPrintable(at));
            }
            QCOMPARE(d.ellenorzes().Hibak(), whole.Hibak());
            QCOMPARE(ellenorzes->model()->rowCount(), int(whole.size()));
            QCOMPARE(temak->model()->rowCount(), int(index.size()));
            const int shown = w.AktTema();
            if (shown >= 0) {
                QCOMPARE(kerdesek->model()->rowCount(), int(index[std::size_t(shown)].size()));
                for (int r = 0; r < kerdesek->model()->rowCount(); ++r)
                    QCOMPARE(qobject_cast<KerdesModel*>(kerdesek->model())->Kerdes(r),
                             std::ptrdiff_t(index[std::size_t(shown)][std::size_t(r)]));
            }
            const auto kq = w.AktKerdes();
            if (kq >= 0) {
                QVERIFY2(std::size_t(kq) < d.bank().kerdesek.size(), qPrintable(at));
                QCOMPARE(d.bank().kerdesek[std::size_t(kq)].tema, shown);
                QCOMPARE(Tarol(w.findChild<QPlainTextEdit*>("szoveg")->toPlainText()),
                         d.bank().kerdesek[std::size_t(kq)].szoveg);
                QCOMPARE(w.findChild<QTableView*>("valaszok")->model()->rowCount(),
                         int(d.bank().kerdesek[std::size_t(kq)].valaszok.size()));
            }
        }
    }

    void keptText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Árvíztűrő tükörfúrógép";
        QTest::newRow("lines") << "egy\nkettő\n";
        QTest::newRow("pi") << "2π";
        QTest::newRow("emoji") << "jó 🙂";
        QTest::newRow("a reference typed") << "&#960; &#38; &amp;";
        QTest::newRow("undefined byte's code point") << QString(QChar(0x81));
        QTest::newRow("starts like a hidden mark") << QString::fromUtf8("\0\x7FU8\0x", 6);
    }
    void keptText() {
        QFETCH(QString, text);
        QCOMPARE(Megjelenit(Tarol(text)), text);
    }

    // The editor keeps a file's texts as their bytes, whatever they begin with: a reference
    // written the long way opens as its character and saves as it was written.
    void fileTextsKeepTheirBytes() {
        const std::string odd("\0\x7FU8\0&#0960;", 12);
        Forras f;
        f.temak = {{odd, 1}};
        f.kerdesek.push_back({0, odd, {{1, odd}, {0, "b"}}});
        const std::string bytes = Kodol(f);
        QTemporaryDir dir;
        const QString in = dir.filePath("Vemsa.dat"), out = dir.filePath("Mentett.dat");
        { std::ofstream(in.toStdString(), std::ios::binary) << bytes; }
        const Megnyitott m = Megnyit(in);
        QVERIFY(m.ok);
        QCOMPARE(Megjelenit(m.bank.kerdesek[0].valaszok[0].szoveg),
                 QString::fromUtf8("\0\x7FU8\0π", 7));
        QVERIFY(Ment(m.bank, out).ok);
        QCOMPARE(ReadAll(out), bytes);
    }

    void search_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QStringList>("hits");
        QTest::newRow("question text") << "második" << QStringList{"Alfa, 2. kérdés: Második"};
        QTest::newRow("accented capitals")
            << "ÁRVÍZ" << QStringList{"Béta, 1. kérdés, 2. válasz: árvíztűrő"};
        QTest::newRow("answers and questions")
            << "e"
            << QStringList{"Alfa, 1. kérdés: Első", "Béta, 1. kérdés, 1. válasz: e",
                           "Alfa, 3. kérdés: Negyedik"};
        QTest::newRow("a typed character the code page lacks")
            << "π" << QStringList{"Alfa, 2. kérdés, 1. válasz: 2π"};
        QTest::newRow("inside words, shifted past partial matches")
            << "DIK"
            << QStringList{"Alfa, 2. kérdés: Második", "Béta, 1. kérdés: Harmadik",
                           "Alfa, 3. kérdés: Negyedik"};
        QTest::newRow("longer than some texts") << "harmadik kérdés" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
        QTest::newRow("typed without accents")
            << "masodik" << QStringList{"Alfa, 2. kérdés: Második"};
        QTest::newRow("accents the text lacks") << "ELSŐ" << QStringList{"Alfa, 1. kérdés: Első"};
        QTest::newRow("without accents, capitals")
            << "ARVIZTURO" << QStringList{"Béta, 1. kérdés, 2. válasz: árvíztűrő"};
    }

    // Case and accents fold away on both sides, in a plain text and in one kept marked for
    // a character the code page lacks; other letters stay apart.
    void searchFolds_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hit");
        QTest::newRow("plain letters find accented") << "kerdes"
                                                     << "Kérdés" << true;
        QTest::newRow("double acute") << "fovaros"
                                      << "A FŐVÁROS neve" << true;
        QTest::newRow("accents on the needle only") << "főváros"
                                                    << "fovaros" << true;
        QTest::newRow("every Hungarian vowel") << "aeiooouuu"
                                               << "ÁÉÍÓÖŐÚÜŰ" << true;
        QTest::newRow("Central European letters") << "lodz zlutoucky"
                                                  << "Łódź Žluťoučký" << true;
        QTest::newRow("a different letter") << "kerdes"
                                            << "kérdez" << false;
        QTest::newRow("marked text") << "ERTEKE"
                                     << "A π értéke" << true;
        QTest::newRow("marked text, accents the code page lacks") << "angstrom"
                                                                  << "Ångström ≈ 0.1 nm" << true;
        QTest::newRow("needle the code page lacks") << "õ"
                                                    << "o" << true;
        QTest::newRow("a letter the code page lacks") << "Δ"
                                                      << "x = δ + 1" << true;
        QTest::newRow("its accent folds away") << "sir"
                                               << "Șir" << true;
        QTest::newRow("accents on both sides") << "șir"
                                               << "ŞIR" << true;
        QTest::newRow("not the digits of its reference") << "960"
                                                         << "π" << false;
        QTest::newRow("a reference typed is found as typed") << "&#960;"
                                                             << "a &#960; b" << true;
        QTest::newRow("not by its character") << "π"
                                              << "a &#960; b" << false;
        QTest::newRow("only marks") << "\u0301"
                                    << "á" << false;
    }
    void searchFolds() {
        QFETCH(QString, needle);
        QFETCH(QString, text);
        QFETCH(bool, hit);
        QCOMPARE(Kereso(needle).Talal(Tarol(text)), hit);
    }
    void search() {
        QFETCH(QString, needle);
        QFETCH(QStringList, hits);
        Dokumentum d;
        d.Csere(FromText(kBank));
        d.verem().push(ValaszBeszuras(d, 2, 1, {0, Tarol("árvíztűrő")}));
        d.verem().push(ValaszSzoveg(d, 1, 0, Tarol("2π")));
        TalalatModel m(d);
        m.Set(Keres(d.bank(), needle, 100));
        QStringList got;
        for (int r = 0; r < m.rowCount(); ++r)
            got << m.data(m.index(r), Qt::DisplayRole).toString();
        QCOMPARE(got, hits);
        QCOMPARE(Keres(d.bank(), "e", 2).talalatok.size(), std::size_t(2));
        QVERIFY(Keres(d.bank(), "e", 2).tobb);
    }

    // A bank large enough to be searched in slices gives the hits in bank order, and a
    // limit cuts them there.
    void searchInSlices() {
        Forras f;
        f.temak.push_back({"T", 0});
        std::vector<Talalat> expected;
        for (std::size_t q = 0; q < 120000; ++q) {
            const bool hit = q % 7 == 3;
            f.kerdesek.push_back(
                {0, hit ? "van T\xFBz benne" : "nincs", {{1, q % 11 == 0 ? "t\xFBz" : "x"}}});
            if (hit) expected.push_back({q, -1});
            if (q % 11 == 0) expected.push_back({q, 0});
        }
        const auto all = Keres(f, QStringLiteral("TŰZ"), std::size_t(-1));
        QCOMPARE(all.talalatok.size(), expected.size());
        QVERIFY(!all.tobb);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(all.talalatok[i].kerdes, expected[i].kerdes);
            QCOMPARE(all.talalatok[i].valasz, expected[i].valasz);
        }
        const auto some = Keres(f, QStringLiteral("tűz"), 20000);
        QCOMPARE(some.talalatok.size(), std::size_t(20000));
        QVERIFY(some.tobb);
        QCOMPARE(some.talalatok.back().kerdes, expected[19999].kerdes);
    }

    void models() {
        Dokumentum d;
        d.Csere(FromText(kBank));
        TemaModel temak(d);
        KerdesModel kerdesek(d);
        ValaszModel valaszok(d);
        QCOMPARE(temak.rowCount(), 2);
        QCOMPARE(temak.data(temak.index(0), Qt::DisplayRole).toString(),
                 QStringLiteral("Alfa (3)"));
        kerdesek.SetTema(0);
        QCOMPARE(kerdesek.rowCount(), 3);
        QCOMPARE(kerdesek.data(kerdesek.index(2), Qt::DisplayRole).toString(),
                 QStringLiteral("3. Negyedik"));
        valaszok.SetKerdes(kerdesek.Kerdes(2));
        QCOMPARE(valaszok.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Helyes"));
        QCOMPARE(valaszok.data(valaszok.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // Editing through the models is undoable like the rest.
        QVERIFY(temak.setData(temak.index(1), QStringLiteral("Béta új"), Qt::EditRole));
        QVERIFY(valaszok.setData(valaszok.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(valaszok.setData(valaszok.index(0, 1), QStringLiteral("f2"), Qt::EditRole));
        QCOMPARE(temak.data(temak.index(1), Qt::DisplayRole).toString(),
                 QStringLiteral("Béta új (1)"));
        QCOMPARE(d.verem().count(), 3);
        d.verem().undo();
        QCOMPARE(valaszok.data(valaszok.index(0, 1), Qt::DisplayRole).toString(),
                 QStringLiteral("f"));
        // The long first line of a question is cut for its row.
        d.verem().push(KerdesSzoveg(d, 0, Tarol(QString(300, 'x') + "\nmásodik sor")));
        const QString line = kerdesek.data(kerdesek.index(0), Qt::DisplayRole).toString();
        QVERIFY(line.startsWith("1. xxx"));
        QVERIFY(line.endsWith(QStringLiteral("…")));
        QVERIFY(line.size() < 210);
        // Characters kept as references are cut as characters, never inside a reference.
        d.verem().push(KerdesSzoveg(d, 0, Tarol(QString(300, QChar(0x3C0)))));
        const QString pis = kerdesek.data(kerdesek.index(0), Qt::DisplayRole).toString();
        QVERIFY2(pis.startsWith(QStringLiteral("1. πππ")) && !pis.contains('&') &&
                     pis.endsWith(QStringLiteral("…")),
                 qPrintable(pis));
        // A topic's name of two lines (the text form's \n) is listed on one, with its count.
        d.verem().push(TemaAtnevezes(d, 1, Tarol("Béta\nkét sor")));
        QCOMPARE(temak.data(temak.index(1), Qt::DisplayRole).toString(),
                 QStringLiteral("Béta két sor (1)"));
    }

    // A saved bank loads in the program's loader and dumps to what was edited; a refused
    // save leaves the old file.
    void openEditSave() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Vemsa.dat");
        { std::ofstream(path.toStdString(), std::ios::binary) << Kodol(FromText(kBank)); }
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(w.Megnyitas(path));
        QCOMPARE(w.windowTitle(), QStringLiteral("Vemsa.dat[*] – Vemsa kérdésszerkesztő"));
        QVERIFY(!w.isWindowModified());
        QCOMPARE(w.Legutobbiak().value(0), QFileInfo(path).absoluteFilePath());

        w.muveletek().ujTema->trigger();
        QVERIFY(w.isWindowModified());
        auto* temak = w.findChild<QListView*>("temak");
        temak->model()->setData(temak->currentIndex(), QStringLiteral("Gamma"), Qt::EditRole);
        w.muveletek().ujKerdes->trigger();
        w.findChild<QPlainTextEdit*>("szoveg")->setPlainText(
            QStringLiteral("Mennyi 1+1?\nKét sorban."));
        auto* valaszok = w.findChild<QTableView*>("valaszok");
        for (const char* text : {"2", "kettő", "3"}) {
            w.muveletek().ujValasz->trigger();
            valaszok->model()->setData(valaszok->currentIndex().siblingAtColumn(1),
                                       QString::fromUtf8(text), Qt::EditRole);
        }
        for (int r : {0, 1})
            valaszok->model()->setData(valaszok->model()->index(r, 0), Qt::Checked,
                                       Qt::CheckStateRole);

        // A character the code page lacks is saved, and reads back as itself.
        valaszok->model()->setData(valaszok->model()->index(2, 1), QStringLiteral("π"),
                                   Qt::EditRole);
        const std::string before = ReadAll(path);
        QVERIFY(w.Mentes());
        QVERIFY(p.hibak.isEmpty());
        QVERIFY2(Dumped(ReadAll(path)).endsWith(QString::fromUtf8("+ kettő\n- π")),
                 qPrintable(Dumped(ReadAll(path))));
        valaszok->model()->setData(valaszok->model()->index(2, 1), QStringLiteral("3"),
                                   Qt::EditRole);

        QVERIFY(w.Mentes());
        QVERIFY(!w.isWindowModified());
        QCOMPARE(Dumped(ReadAll(path)),
                 QString::fromUtf8(
                     "= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ e\n"
                     "= Alfa\n? Negyedik\n- f\n+ g\n= Gamma\n? Mennyi 1+1?\n  Két sorban.\n+ 2\n+ "
                     "kettő\n- 3"));

        // Undo reaches back to the opened file, and the window marks that it differs from
        // the saved one.
        while (w.dokumentum().verem().canUndo()) w.dokumentum().verem().undo();
        QVERIFY(w.isWindowModified());
        QCOMPARE(Dumped(w.dokumentum().bank()), Dumped(before));
    }

    // Exports read back through the importers to the same questions.
    void exportReadsBack_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("gift") << int(formats::Format::Gift) << "ki.gift";
        QTest::newRow("moodle xml") << int(formats::Format::MoodleXml) << "ki.xml";
        QTest::newRow("csv") << int(formats::Format::Csv) << "ki.csv";
        QTest::newRow("text form") << int(formats::Format::Vemsa) << "ki.txt";
    }
    void exportReadsBack() {
        QFETCH(int, format);
        QFETCH(QString, name);
        QTemporaryDir dir;
        FakeParbeszedek p;
        Szerkeszto w(p);
        w.dokumentum().Csere(FromText(kBank));
        const QString path = dir.filePath(name);
        QVERIFY(w.Exportalas(path, formats::Format(format)));
        QVERIFY(p.hibak.isEmpty());
        const auto back = formats::Import(path.toStdString(), formats::Format(format));
        QVERIFY(back.ok());
        QCOMPARE(back.bank.kerdesek.size(), std::size_t(4));
        QCOMPARE(back.bank.temak.size(), std::size_t(2));
        // The export left the bank as it was: nothing to save.
        QVERIFY(!w.isWindowModified());

        // Through the dialog, a name without an extension gets the chosen format's.
        p.fajl = dir.filePath("kiirva");
        p.fajlSzuro = QStringLiteral("GIFT (*.gift)");
        w.muveletek().exportalas->trigger();
        QVERIFY(QFileInfo::exists(dir.filePath("kiirva.gift")));
    }

    // Exportálás writes the format the typed extension names; when the teacher also chose
    // another type in the box, the window asks which.
    void exportFollowsTheExtension_data() {
        QTest::addColumn<QString>("szuro");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");    // -1: not asked
        QTest::addColumn<int>("expected");  // -1: nothing written
        const int gift = int(formats::Format::Gift), csv = int(formats::Format::Csv),
                  dat = int(formats::Format::Dat);
        QTest::newRow("type left at the bank, .gift typed") << ""
                                                            << "osszes.gift" << -1 << gift;
        QTest::newRow("type left at the bank, .csv typed") << ""
                                                           << "osszes.csv" << -1 << csv;
        QTest::newRow("the same both ways") << "GIFT (*.gift)"
                                            << "osszes.gift" << -1 << gift;
        QTest::newRow("unknown extension: the type chosen") << "CSV (*.csv)"
                                                            << "osszes.v2" << -1 << csv;
        QTest::newRow("disagree, the extension's taken") << "CSV (*.csv)"
                                                         << "osszes.gift" << 0 << gift;
        QTest::newRow("disagree, the type's taken") << "GIFT (*.gift)"
                                                    << "osszes.csv" << 1 << gift;
        QTest::newRow("type left at the bank, no extension") << ""
                                                             << "osszes" << -1 << dat;
        QTest::newRow("disagree, cancelled") << "CSV (*.csv)"
                                             << "osszes.gift" << 2 << -1;
    }
    void exportFollowsTheExtension() {
        QFETCH(QString, szuro);
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(int, expected);
        QTemporaryDir dir;
        FakeParbeszedek p;
        Szerkeszto w(p);
        const Forras bank = FromText(kBank);
        w.dokumentum().Csere(bank);
        p.fajl = dir.filePath(name);
        p.fajlSzuro = szuro;
        if (answer >= 0) p.valasztas = {answer};
        w.muveletek().exportalas->trigger();
        QCOMPARE(p.valasztasok.size(), qsizetype(answer >= 0 ? 1 : 0));
        if (answer >= 0) QVERIFY2(p.valasztasok[0].contains(name), qPrintable(p.valasztasok[0]));
        if (expected < 0) {
            QVERIFY(!QFileInfo::exists(p.fajl));
            return;
        }
        const QString written = QFileInfo(name).suffix().isEmpty() ? p.fajl + ".dat" : p.fajl;
        const std::string want = formats::Format(expected) == formats::Format::Dat
                                     ? Kodol(bank)
                                     : formats::Export(bank, formats::Format(expected)).data;
        QCOMPARE(ReadAll(written), want);
    }

    // A bank file changed on disk since it was read (the tool's import into it, another
    // window's save) is never overwritten unseen: the change is noticed when it happens,
    // and again at the save, which asks to reload, overwrite or cancel.
    void changedOnDisk_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("reload") << 0;
        QTest::newRow("overwrite") << 1;
        QTest::newRow("cancel") << 2;
    }
    void changedOnDisk() {
        QFETCH(int, answer);
        QTemporaryDir dir;
        const QString path = dir.filePath("kis.dat");
        { std::ofstream(path.toStdString(), std::ios::binary) << Kodol(FromText(kBank)); }
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(w.Megnyitas(path));
        const auto n = w.dokumentum().bank().temak.size();
        // A save of the window's own is not another's change.
        w.muveletek().ujTema->trigger();
        QVERIFY(w.Mentes());
        QTest::qWait(50);
        QVERIFY(p.valasztasok.isEmpty());

        // Another program replaces it, as the tool's import does (a new file renamed over).
        const std::string other = Kodol(FromText("= Más\n? Kívülről\n+ igen\n"));
        QVERIFY(SafeWrite(path.toStdString(), other).ok);
        QTRY_COMPARE(p.valasztasok.size(), qsizetype(1));  // noticed; the teacher keeps the edits
        QVERIFY2(p.valasztasok[0].contains("kis.dat"), qPrintable(p.valasztasok[0]));
        QCOMPARE(w.dokumentum().bank().temak.size(), n + 1);
        w.muveletek().ujTema->trigger();

        p.valasztas = {answer};
        const bool saved = w.Mentes();
        QCOMPARE(p.valasztasok.size(), qsizetype(2));
        QCOMPARE(p.valasztasGombok.last(),
                 (QStringList{QStringLiteral("Újratöltés"), QStringLiteral("Felülírás"),
                              QStringLiteral("Mégse")}));
        QCOMPARE(saved, answer == 1);
        QCOMPARE(ReadAll(path) == other, answer != 1);
        if (answer == 0)
            QCOMPARE(Dumped(w.dokumentum().bank()), Dumped(other));
        else
            QCOMPARE(w.dokumentum().bank().temak.size(), n + 2);
        if (answer == 2) {
            // Still not overwritten unseen: the next save asks again.
            QVERIFY(!w.Mentes());
            QCOMPARE(p.valasztasok.size(), qsizetype(3));
            QCOMPARE(ReadAll(path), other);
        }

        // An in-place change of the same size is seen too.
        if (answer == 1) {
            std::string same = ReadAll(path);
            { std::ofstream(path.toStdString(), std::ios::binary) << same; }
            w.muveletek().ujTema->trigger();
            QVERIFY(!w.Mentes());  // the script is spent: Mégse
            QCOMPARE(p.valasztasGombok.last().size(), qsizetype(3));
        }
    }

    // A change on disk noticed while a box is open (a real box runs its own event loop) is
    // not reloaded under the handler that asked: that handler holds the topic's index in
    // the bank as it was, and deleting topic 3 of a one-topic bank read past its end. The
    // reload question comes once the handler is done.
    void changeOnDiskWaitsForTheOpenBox() {
        QTemporaryDir dir;
        const QString path = dir.filePath("kis.dat");
        const char* three = "= Egy\n? a\n+ x\n= Kettő\n? b\n+ y\n= Három\n? c\n+ z\n";
        { std::ofstream(path.toStdString(), std::ios::binary) << Kodol(FromText(three)); }
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(w.Megnyitas(path));
        QCOMPARE(w.dokumentum().bank().temak.size(), std::size_t(3));
        w.Mutasd({2});
        QCOMPARE(w.AktTema(), 2);
        auto* watcher = w.findChild<QFileSystemWatcher*>();
        QVERIFY(watcher);
        QSignalSpy noticed(watcher, &QFileSystemWatcher::fileChanged);
        const std::string other = Kodol(FromText("= Más\n? Kívülről\n+ igen\n"));
        qsizetype askedWhileOpen = -1;
        p.whileOpen = [&] {
            QVERIFY(SafeWrite(path.toStdString(), other).ok);
            QTRY_VERIFY(noticed.count() > 0);
            askedWhileOpen = p.valasztasok.size();
        };
        p.valasztas = {0};  // Újratöltés
        QVERIFY(w.muveletek().temaTorles->isEnabled());
        w.muveletek().temaTorles->trigger();
        QCOMPARE(p.kerdesek.size(), qsizetype(1));
        QCOMPARE(askedWhileOpen, qsizetype(0));
        QCOMPARE(w.dokumentum().bank().temak.size(),
                 std::size_t(2));  // deleted from the bank asked about
        QTRY_COMPARE(p.valasztasok.size(), qsizetype(1));
        QCOMPARE(Dumped(w.dokumentum().bank()), Dumped(other));
    }

    // A save goes only to a file: a named pipe held the window until a reader came, then
    // marked nothing on disk saved; the imported source is no bank's target; a file of
    // several names is saved only after the teacher hears what happens to the others.
    void saveTargets() {
        QTemporaryDir dir;
        const QString source = dir.filePath("forras.txt");
        { std::ofstream(source.toStdString(), std::ios::binary) << kBank; }
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(w.Megnyitas(source));
        w.muveletek().ujTema->trigger();
        const QString fifo = dir.filePath("cso.dat");
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        struct Case {
            QString path;
            const char* said;
        };
        for (const Case& c :
             {Case{fifo, "csővezeték (FIFO)"}, Case{"/dev/null", "karakteres eszköz"},
              Case{dir.path(), "mappa"}, Case{source, "importált forrásfájl"}}) {
            p.hibak.clear();
            QVERIFY2(!w.MentesMaskent(c.path), qPrintable(c.path));
            QCOMPARE(p.hibak.size(), qsizetype(1));
            QVERIFY2(p.hibak[0].contains(QString::fromUtf8(c.said)), qPrintable(p.hibak[0]));
            QVERIFY(w.isWindowModified());
        }
        p.hibak.clear();
        QVERIFY(!w.Exportalas(fifo, formats::Format::Gift));
        QVERIFY2(p.hibak.value(0).contains("FIFO"), qPrintable(p.hibak.value(0)));
        QCOMPARE(ReadAll(source), std::string(kBank));
        // An export over the source is the teacher's to choose (a GIFT file back to GIFT).
        QVERIFY(w.Exportalas(source, formats::Format::Vemsa));

        const QString bank = dir.filePath("Vemsa.dat"), other = dir.filePath("Masolat.dat");
        QVERIFY(w.MentesMaskent(bank));
        QCOMPARE(::link(bank.toLocal8Bit().constData(), other.toLocal8Bit().constData()), 0);
        const std::string before = ReadAll(bank);
        w.muveletek().ujTema->trigger();
        p.igen = false;
        QVERIFY(!w.Mentes());
        QCOMPARE(p.kerdesek.size(), qsizetype(1));
        QVERIFY2(p.kerdesek[0].contains("2 neve van"), qPrintable(p.kerdesek[0]));
        QCOMPARE(ReadAll(bank), before);
        p.igen = true;
        QVERIFY(w.Mentes());
        QCOMPARE(ReadAll(other), before);  // the other name keeps the old bank, as told
        w.muveletek().ujTema->trigger();
        QVERIFY(w.Mentes());
        QCOMPARE(p.kerdesek.size(), qsizetype(2));  // asked once for the file
    }

    // Running out of memory (an archive that unpacks to gigabytes) or any other failure in
    // a reader or writer ends in a message; the window and the file stay as they were.
    void failuresEndInAMessage() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Vemsa.dat");
        { std::ofstream(path.toStdString(), std::ios::binary) << Kodol(FromText(kBank)); }
        const std::string before = ReadAll(path);
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(w.Megnyitas(path));
        w.muveletek().ujTema->trigger();
        const auto n = w.dokumentum().bank().temak.size();
        p.mentes = Parbeszedek::Valasz::Elvetes;  // the open goes ahead
        for (bool memoria : {true, false}) {
            p.hibak.clear();
            fajl_testing::HibaKovetkezore(memoria);
            QVERIFY(!w.Megnyitas(dir.filePath("masik.gift")));
            QCOMPARE(p.hibak.size(), qsizetype(1));
            QVERIFY2(p.hibak[0].contains(memoria ? "nincs elég memória" : "nem sikerült"),
                     qPrintable(p.hibak[0]));
            QCOMPARE(w.dokumentum().bank().temak.size(), n);
            fajl_testing::HibaKovetkezore(memoria);
            QVERIFY(!w.Mentes());
            QVERIFY2(p.hibak.last().contains("a fájl nem változott") ||
                         p.hibak.last().contains("nem sikerült"),
                     qPrintable(p.hibak.last()));
            QCOMPARE(ReadAll(path), before);
            QVERIFY(w.isWindowModified());
        }
        // Memory running out as what was read is made ready: an import and an open leave
        // the bank as it was, and say so.
        const QString gift = dir.filePath("masik.gift");
        { std::ofstream(gift.toStdString()) << "Mi? {=a ~b}\n"; }
        p.hibak.clear();
        fajl_testing::AtvetelHibaja();
        QVERIFY(!w.ImportalasBankba(gift));
        QCOMPARE(p.hibak.size(), qsizetype(1));
        QVERIFY2(p.hibak[0].contains("nincs elég memória") && p.hibak[0].contains("nem változott"),
                 qPrintable(p.hibak[0]));
        QCOMPARE(w.dokumentum().bank().temak.size(), n);
        fajl_testing::AtvetelHibaja();
        QVERIFY(!w.Megnyitas(gift));
        QCOMPARE(p.hibak.size(), qsizetype(2));
        QVERIFY2(p.hibak[1].contains("nincs elég memória") && p.hibak[1].contains("nem változott"),
                 qPrintable(p.hibak[1]));
        QCOMPARE(w.dokumentum().bank().temak.size(), n);
        const std::size_t kerdesek = w.dokumentum().bank().kerdesek.size();
        QVERIFY(w.ImportalasBankba(gift));  // and the window works on
        QCOMPARE(w.dokumentum().bank().kerdesek.size(), kerdesek + 1);
    }

    void damagedBankRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Vemsa.dat");
        const std::string bytes = Kodol(FromText(kBank));
        { std::ofstream(path.toStdString(), std::ios::binary) << bytes.substr(0, 30); }
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(!w.Megnyitas(path));
        QCOMPARE(p.hibak.size(), qsizetype(1));
        QVERIFY2(p.hibak[0].contains("csonka") && p.hibak[0].contains("bájt"),
                 qPrintable(p.hibak[0]));
        QCOMPARE(w.dokumentum().bank().temak.size(), std::size_t(0));
        // A bank that cannot be read says why (a file without the right to read it says
        // "nincs olvasási jog"; as root every file is readable, so not tried here).
        QVERIFY(!w.Megnyitas(dir.filePath("Nincs.dat")));
        QVERIFY2(p.hibak.last().endsWith("a fájl nem található."), qPrintable(p.hibak.last()));
        QDir(dir.path()).mkdir("Mappa.dat");
        QVERIFY(!w.Megnyitas(dir.filePath("Mappa.dat")));
        QVERIFY2(p.hibak.last().endsWith("ez egy mappa, nem fájl."), qPrintable(p.hibak.last()));
    }

    // A file that is no bank says what it most likely is and what to do, then the loader's
    // precise finding.
    void loadErrorsSayWhatToDo_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::newRow("empty") << QByteArray() << "A fájl üres (0 bájt)";
        QTest::newRow("text form")
            << QByteArray("# jegyzet\n= Alfa\n? K\n+ a\n") << "a kérdésbank szöveges formája";
        QTest::newRow("text form with a BOM") << QByteArray("\xEF\xBB\xBF= Alfa\n? K\n+ a\n")
                                              << "vemsa-bank build Vemsa.dat -o Vemsa.dat";
        QTest::newRow("gift") << QByteArray("::Q1:: Mi? {=a ~b}\n") << "GIFT-fájl";
        QTest::newRow("csv") << QByteArray("Kérdés;Válasz 1;Helyes\nMi?;a;1\n") << "CSV-táblázat";
        QTest::newRow("xml") << QByteArray("<?xml version=\"1.0\"?>\n<quiz></quiz>\n")
                             << "XML-fájl";
        QTest::newRow("xlsx") << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) << "XLSX";
        QTest::newRow("truncated bank")
            << QByteArray::fromStdString(Kodol(FromText(kBank)).substr(0, 30)) << "csonka";
    }
    void loadErrorsSayWhatToDo() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath("Vemsa.dat");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(!w.Megnyitas(path));
        QCOMPARE(p.hibak.size(), qsizetype(1));
        QVERIFY2(p.hibak[0].contains(says), qPrintable(p.hibak[0]));
        QVERIFY2(p.hibak[0].contains("Részletek: "), qPrintable(p.hibak[0]));
    }

    void importTextForm() {
        QTemporaryDir dir;
        const QString path = dir.filePath("forras.txt");
        { std::ofstream(path.toStdString(), std::ios::binary) << kBank; }
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(w.Megnyitas(path));
        QCOMPARE(Dumped(w.dokumentum().bank()), Dumped(FromText(kBank)));
        // An imported file is not overwritten by Mentés: it asks where.
        p.fajl = dir.filePath("uj");
        QVERIFY(w.Mentes());
        QCOMPARE(w.fajl(), dir.filePath("uj.dat"));
        QCOMPARE(Dumped(ReadAll(dir.filePath("uj.dat"))), Dumped(FromText(kBank)));
        QCOMPARE(ReadAll(path), std::string(kBank));
    }

    // An Aiken file named .txt, opened with its format chosen, reopens the same way from
    // the recent files.
    void recentFileKeepsTheFormat() {
        QTemporaryDir dir;
        const QString path = dir.filePath("kemia.txt");
        {
            std::ofstream(path.toStdString(), std::ios::binary)
                << "Mi a víz?\nA) H2O\nB) CO2\nANSWER: A\n";
        }
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(w.Megnyitas(path, formats::Format::Aiken));
        QVERIFY(w.Uj());
        QCOMPARE(w.dokumentum().bank().kerdesek.size(), std::size_t(0));
        auto* menu = w.findChild<QMenu*>("legutobbiak");
        emit menu->aboutToShow();
        QVERIFY(!menu->actions().isEmpty());
        menu->actions().first()->trigger();
        QVERIFY2(p.hibak.isEmpty(), qPrintable(p.hibak.join('\n')));
        QCOMPARE(w.dokumentum().bank().kerdesek.size(), std::size_t(1));
    }

    // An import with errors lists them; a click shows the imported file at the line.
    void importMessagesReachTheLine() {
        QTemporaryDir dir;
        const QString path = dir.filePath("forras.txt");
        {
            std::ofstream(path.toStdString(), std::ios::binary)
                << "= Alfa\n= Béta\n+ árva válasz\n? K\n+ a\n";
        }
        FakeParbeszedek p;
        Szerkeszto w(p);
        // Opened with what could be read: its errors are listed for the teacher to mend.
        QVERIFY(w.Megnyitas(path));
        QVERIFY(p.hibak.isEmpty());
        auto* lista = w.findChild<QListView*>("import");
        QVERIFY(lista->model()->rowCount() >= 1);
        const QModelIndex first = lista->model()->index(0, 0);
        // The file's name, not its folder, so the message stays in view in the narrow list.
        QVERIFY2(first.data().toString().startsWith("forras.txt:3"),
                 qPrintable(first.data().toString()));
        emit lista->clicked(first);
        auto* forras = w.findChild<QPlainTextEdit*>("importForras");
        QCOMPARE(forras->textCursor().blockNumber(), 2);
        QCOMPARE(forras->textCursor().block().text(), QStringLiteral("+ árva válasz"));
    }

    // Closing, opening and starting anew with unsaved changes ask; each answer does what it
    // says.
    void unsavedQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("proceeds");
        QTest::addColumn<bool>("saved");
        using V = Parbeszedek::Valasz;
        for (const char* action : {"close", "open", "new"}) {
            QTest::addRow("%s, Mentés", action) << int(V::Mentes) << action << true << true;
            QTest::addRow("%s, Elvetés", action) << int(V::Elvetes) << action << true << false;
            QTest::addRow("%s, Mégse", action) << int(V::Megse) << action << false << false;
        }
    }
    void unsavedQuestion() {
        QFETCH(int, answer);
        QFETCH(QString, action);
        QFETCH(bool, proceeds);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath("Vemsa.dat"), other = dir.filePath("Masik.dat");
        { std::ofstream(path.toStdString(), std::ios::binary) << Kodol(FromText(kBank)); }
        {
            std::ofstream(other.toStdString(), std::ios::binary)
                << Kodol(FromText("= Más\n? K\n+ v\n"));
        }
        const std::string before = ReadAll(path);
        FakeParbeszedek p;
        p.mentes = Parbeszedek::Valasz(answer);
        Szerkeszto w(p);
        QVERIFY(w.Megnyitas(path));
        w.show();
        // Nothing changed: nothing is asked.
        QVERIFY(w.Elhagyhato());
        QVERIFY(p.mentsukE.isEmpty());
        w.muveletek().ujTema->trigger();

        bool went = false;
        if (action == "close")
            went = w.close();
        else if (action == "open")
            went = w.Megnyitas(other);
        else
            went = w.Uj();
        QCOMPARE(p.mentsukE, QStringList{"Vemsa.dat"});
        QCOMPARE(went, proceeds);
        if (action == "open" && answer == int(Parbeszedek::Valasz::Elvetes)) {
            // Through the menu and its file dialog: asked once, not again after the dialog.
            w.muveletek().ujTema->trigger();
            p.mentsukE.clear();
            p.fajl = path;
            w.muveletek().megnyitas->trigger();
            QCOMPARE(p.mentsukE, QStringList{"Masik.dat"});
            QCOMPARE(w.fajl(), path);
        }
        QCOMPARE(ReadAll(path) != before, saved);
        if (!proceeds) {
            QVERIFY(w.isVisible());
            QCOMPARE(w.dokumentum().bank().temak.size(), std::size_t(3));
        }
    }

    // The keys act on the panel in use; every named control is reachable by its name.
    // Törlés, Feljebb and Lejjebb act on the panel in use, so they are offered only when it
    // has an item; large counts are grouped as Hungarian writes them.
    void panelCommandsAndCounts() {
        // The editor runs in Hungarian, as its start-up sets it.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, Forras{});
        auto* temak = w.findChild<QListView*>("temak");
        temak->setFocus();
        QTRY_VERIFY(temak->hasFocus());
        for (QAction* a : {w.muveletek().torles, w.muveletek().fel, w.muveletek().le})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        Forras f;
        f.temak = {{"Nagy", 0}};
        for (int i = 0; i < 200000; ++i) f.kerdesek.push_back({});
        f.SzamolDb();
        Mutat(w, std::move(f));
        temak->setFocus();
        QTRY_VERIFY(temak->hasFocus());
        for (QAction* a : {w.muveletek().torles, w.muveletek().fel, w.muveletek().le})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QCOMPARE(temak->model()->index(0, 0).data().toString(),
                 QStringLiteral("Nagy (200\u00a0000)"));
        p.igen = false;
        w.muveletek().torles->trigger();
        QCOMPARE(p.kerdesek.value(0),
                 QStringLiteral("Törli a(z) „Nagy” témakört és 200\u00a0000 kérdését?"));
        // Under the editor's name, leaning to No.
        QCOMPARE(p.kerdesCimek.value(0), kCim);
        QCOMPARE(p.kerdesAlapok.value(0), Parbeszedek::Alap::Nem);
    }

    void keyboardAndNames() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        auto* kerdesek = w.findChild<QListView*>("kerdesek");
        kerdesek->setFocus();
        QTRY_VERIFY(kerdesek->hasFocus());
        QTest::keyClick(kerdesek, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(Dumped(w.dokumentum().bank()).left(22),
                 QString::fromUtf8("= Alfa\n? Második\n+ c\n-"));
        QCOMPARE(w.AktKerdes(), std::ptrdiff_t(1));
        QTest::keyClick(kerdesek, Qt::Key_Insert);
        QCOMPARE(w.dokumentum().Kerdesei(0).size(), std::size_t(4));
        kerdesek->setFocus();
        QTest::keyClick(kerdesek, Qt::Key_Delete);
        QCOMPARE(w.dokumentum().Kerdesei(0).size(), std::size_t(3));
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.dokumentum().Kerdesei(0).size(), std::size_t(4));
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.dokumentum().Kerdesei(0).size(), std::size_t(3));

        // Ctrl+D duplicates the question, Alt+Insert gives it a new answer.
        kerdesek->setFocus();
        QTest::keyClick(kerdesek, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(w.dokumentum().Kerdesei(0).size(), std::size_t(4));
        const auto answers =
            w.dokumentum().bank().kerdesek[std::size_t(w.AktKerdes())].valaszok.size();
        QTest::keyClick(kerdesek, Qt::Key_Insert, Qt::AltModifier);
        const std::size_t copy = std::size_t(w.AktKerdes());
        QCOMPARE(w.dokumentum().bank().kerdesek[copy].valaszok.size(), answers + 1);
        // Escape in the new answer's field leaves no empty answer, nor its step.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(w.dokumentum().bank().kerdesek[copy].valaszok.size(), answers);
        QCOMPARE(w.dokumentum().verem().undoText(), QStringLiteral("kérdés másolata"));
        w.dokumentum().verem().undo();
        QCOMPARE(w.dokumentum().Kerdesei(0).size(), std::size_t(3));

        // F2 in the answers edits the answer, not the topic's name.
        auto* valaszok = w.findChild<QTableView*>("valaszok");
        valaszok->setFocus();
        valaszok->setCurrentIndex(valaszok->model()->index(0, ValaszModel::Helyes));
        QTRY_VERIFY(valaszok->hasFocus());
        QTest::keyClick(valaszok, Qt::Key_F2);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QVERIFY(valaszok->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

        // Typing in the question's text, then Ctrl+Z there, undoes through the window.
        auto* szoveg = w.findChild<QPlainTextEdit*>("szoveg");
        szoveg->setFocus();
        QTRY_VERIFY(szoveg->hasFocus());
        const QString before = szoveg->toPlainText();
        szoveg->moveCursor(QTextCursor::End);
        QTest::keyClicks(szoveg, "xy");
        QCOMPARE(szoveg->toPlainText(), before + "xy");
        const std::size_t q = std::size_t(w.AktKerdes());
        QCOMPARE(Megjelenit(w.dokumentum().bank().kerdesek[q].szoveg), before + "xy");
        QTest::keyClick(szoveg, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(szoveg->toPlainText(), before);
        QCOMPARE(Megjelenit(w.dokumentum().bank().kerdesek[q].szoveg), before);
        QTest::keyClick(szoveg, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(szoveg->toPlainText(), before + "xy");

        auto* temak = w.findChild<QListView*>("temak");
        temak->setFocus();
        QTRY_VERIFY(temak->hasFocus());
        // The list the keys act on is the one whose selection stands out.
        QVERIFY(temak->palette().color(QPalette::Highlight) !=
                kerdesek->palette().color(QPalette::Highlight));
        QCOMPARE(temak->palette().color(QPalette::Highlight),
                 QApplication::palette().color(QPalette::Highlight));
        p.igen = false;
        QTest::keyClick(temak, Qt::Key_Delete);
        QCOMPARE(p.kerdesek.size(), qsizetype(1));
        QVERIFY(p.kerdesek[0].contains("Alfa"));
        QCOMPARE(w.dokumentum().bank().temak.size(), std::size_t(2));
        p.igen = true;
        QTest::keyClick(temak, Qt::Key_Delete);
        QCOMPARE(w.dokumentum().bank().temak.size(), std::size_t(1));

        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        auto* keresett = w.findChild<QLineEdit*>("keresett");
        QTRY_VERIFY(keresett->hasFocus());

        for (const char* name : {"Új téma", "Új kérdés", "Új válasz", "Törlés", "Mentés"}) {
            const auto actions = w.findChildren<QAction*>();
            QVERIFY2(std::any_of(actions.begin(), actions.end(),
                                 [&](QAction* a) { return a->text() == QString::fromUtf8(name); }),
                     name);
        }
        for (auto* widget : w.findChildren<QAbstractScrollArea*>())
            if (!qobject_cast<QHeaderView*>(widget))
                QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
        QCOMPARE(w.findChild<QPlainTextEdit*>("szoveg")->accessibleName(),
                 QStringLiteral("Kérdés szövege"));

        // Each Alt letter leads to one place: a label's and a menu's alike only alternate.
        QStringList alt;
        auto letter = [](const QString& text) {
            const auto i = text.indexOf('&');
            return i >= 0 && i + 1 < text.size() ? text.mid(i + 1, 1).toLower() : QString();
        };
        for (auto* l : w.findChildren<QLabel*>())
            if (l->buddy() && !letter(l->text()).isEmpty()) alt << letter(l->text());
        for (auto* a : w.menuBar()->actions())
            if (!letter(a->text()).isEmpty()) alt << letter(a->text());
        QVERIFY(alt.size() >= 8);
        alt.sort();
        for (qsizetype i = 1; i < alt.size(); ++i)
            QVERIFY2(alt[i] != alt[i - 1], qPrintable(alt.join(' ')));
        QCOMPARE(w.findChild<QTableView*>("valaszok")->accessibleName(),
                 QStringLiteral("Válaszok"));
    }

    // The window fits the screen's work area, also on a small or scaled screen (the
    // offscreen screen is 800x600): a window past the edge hides the checks and answers.
    void fitsTheScreen() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        w.dokumentum().Csere(FromText(kBank));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The tool bar keeps its width when the undo step has a long name.
        auto* bar = w.findChild<QToolBar*>("eszkoztar");
        const int barWidth = bar->sizeHint().width();
        w.Mutasd({0, 0});
        w.muveletek().kerdesAthelyezes->setEnabled(true);
        p.tema = 1;
        w.muveletek().kerdesAthelyezes->trigger();
        QVERIFY(w.muveletek().visszavonas->text().size() > 20);
        QCOMPARE(bar->sizeHint().width(), barWidth);
        const QSize area = w.screen()->availableGeometry().size();
        QVERIFY2(w.width() <= area.width() && w.height() <= area.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(w.width())
                                .arg(w.height())
                                .arg(area.width())
                                .arg(area.height())));
        const QSize least = w.minimumSizeHint();
        QVERIFY2(
            least.width() <= area.width() && least.height() <= area.height(),
            qPrintable(QStringLiteral("at least %1x%2").arg(least.width()).arg(least.height())));
    }

    // At 1366x768 every list shows rows enough to work in, a long row is cut at the list's
    // edge by one rule (no horizontal scroll bar whichever row comes first), and a cut text
    // has its whole text in its tooltip and for a screen reader.
    void fitsA1366Screen() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        const QString nev =
            QStringLiteral("Földrajz – Magyarország tájai, vizei és éghajlata, a Kárpát-medence");
        Forras f;
        f.temak = {{Tarol(nev), 0}, {"Rövid", 0}};
        const QString hosszu =
            QString(40, QLatin1Char('x')) + QStringLiteral(" hosszú kérdés ") + QString(200, 'y');
        f.kerdesek.push_back({0, Tarol(hosszu), {}});  // a long first row, and a check about it
        for (int i = 0; i < 30; ++i) f.kerdesek.push_back({i % 2, "K" + std::to_string(i), {}});
        f.SzamolDb();
        w.dokumentum().Csere(std::move(f));
        w.Mutasd({0, 0});
        w.show();
        w.resize(1366, 768 - 60);  // the screen less a panel and the title bar
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        for (const char* name : {"temak", "kerdesek", "ellenorzes", "import", "talalatok"}) {
            auto* v = w.findChild<QListView*>(name);
            QVERIFY2(v->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff, name);
            if (v->model()->rowCount() == 0) continue;
            QVERIFY2(v->visualRect(v->model()->index(0, 0)).width() <= v->viewport()->width(),
                     name);
        }
        auto* temak = w.findChild<QListView*>("temak");
        const QModelIndex t0 = temak->model()->index(0, 0);
        QVERIFY(temak->fontMetrics().horizontalAdvance(t0.data().toString()) >
                temak->viewport()->width());
        QCOMPARE(t0.data(Qt::ToolTipRole).toString(), nev + QStringLiteral(" (16 kérdés)"));
        QVERIFY(t0.data(Qt::AccessibleTextRole).isNull());  // the row's whole text, not the cut one
        QCOMPARE(t0.data().toString(), nev + QStringLiteral(" (16)"));
        auto* kerdesek = w.findChild<QListView*>("kerdesek");
        QCOMPARE(kerdesek->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 "1. " + hosszu);
        auto* ellenorzes = w.findChild<QListView*>("ellenorzes");
        const QModelIndex c0 = ellenorzes->model()->index(0, 0);
        QCOMPARE(c0.data(Qt::ToolTipRole).toString(), c0.data().toString());
        // Rows to work down: the checks and the import's messages show more than a few.
        const int row = ellenorzes->sizeHintForRow(0);
        QVERIFY2(ellenorzes->viewport()->height() >= 7 * row,
                 qPrintable(QStringLiteral("%1 px for rows of %2")
                                .arg(ellenorzes->viewport()->height())
                                .arg(row)));
        auto* fulek = w.findChild<QTabWidget*>("fulek");
        fulek->setCurrentIndex(1);
        QTest::qWait(20);
        auto* import = w.findChild<QListView*>("import");
        QVERIFY2(
            import->viewport()->height() >= 4 * row,
            qPrintable(
                QStringLiteral("%1 px for rows of %2").arg(import->viewport()->height()).arg(row)));
    }

    // A check in the list takes the window to its question and answer.
    void checkClickReachesThePlace() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        Forras f = FromText(kBank);
        ForrasKerdes q = f.kerdesek[3];
        q.valaszok[0].szoveg.clear();  // Alfa's third question, first answer
        f.kerdesek.Csere(3, q);
        w.dokumentum().Csere(std::move(f));
        w.Mutasd({1});
        auto* lista = w.findChild<QListView*>("ellenorzes");
        QCOMPARE(lista->model()->rowCount(), 1);
        QCOMPARE(lista->accessibleDescription(), QStringLiteral("0 hiba, 1 figyelmeztetés"));
        emit lista->activated(lista->model()->index(0, 0));
        QCOMPARE(w.AktTema(), 0);
        QCOMPARE(w.AktKerdes(), std::ptrdiff_t(3));
        QCOMPARE(w.AktValasz(), 0);
        QCOMPARE(w.findChild<QListView*>("kerdesek")->currentIndex().row(), 2);
    }

    // Working down the checks: an edit resets the list, and the check in hand stays current,
    // or, once mended, the next one takes its place.
    void checkInHandStaysCurrent() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        Forras f;
        f.temak = {{"Egy", 0}};
        for (int i = 0; i < 6; ++i) f.kerdesek.push_back({0, "K" + std::to_string(i), {{0, "a"}}});
        Mutat(w, std::move(f));
        auto* lista = w.findChild<QListView*>("ellenorzes");
        auto current = [&] { return lista->currentIndex().data().toString(); };
        QCOMPARE(lista->model()->rowCount(), 6);
        lista->setFocus();
        lista->setCurrentIndex(lista->model()->index(3, 0));
        QVERIFY(current().startsWith("Egy, 4. kérdés"));
        emit lista->activated(lista->currentIndex());
        QCOMPARE(w.AktKerdes(), std::ptrdiff_t(3));

        // An edit that leaves it: still the same check. The number of checks stays, so the
        // list is repainted, not reset (with a million checks a reset costs a keystroke 50 ms).
        auto& d = w.dokumentum();
        QSignalSpy resets(lista->model(), &QAbstractItemModel::modelReset);
        d.verem().push(KerdesSzoveg(d, 3, "K3 más"));
        QVERIFY2(current().startsWith("Egy, 4. kérdés"), qPrintable(current()));
        d.verem().push(TemaAtnevezes(d, 0, Tarol(QStringLiteral("Kettő"))));
        QVERIFY2(current().startsWith("Kettő, 4. kérdés"), qPrintable(current()));
        QCOMPARE(resets.count(), 0);
        d.verem().undo();
        // An earlier one mended: the same check, one row up.
        d.verem().push(ValaszHelyes(d, 0, 0, true));
        QCOMPARE(lista->currentIndex().row(), 2);
        QVERIFY2(current().startsWith("Egy, 4. kérdés"), qPrintable(current()));
        // This one mended: the next.
        d.verem().push(ValaszHelyes(d, 3, 0, true));
        QVERIFY2(current().startsWith("Egy, 5. kérdés"), qPrintable(current()));
        // The last ones mended: the row before; none left: none.
        d.verem().push(ValaszHelyes(d, 5, 0, true));
        d.verem().push(ValaszHelyes(d, 4, 0, true));
        QVERIFY2(current().startsWith("Egy, 3. kérdés"), qPrintable(current()));
        for (std::size_t q : {1, 2}) d.verem().push(ValaszHelyes(d, q, 0, true));
        QVERIFY(!lista->currentIndex().isValid());
        d.verem().undo();
        QVERIFY(!lista->currentIndex().isValid());
    }

    // A command that shows another question (a copy, an undone new question, a move) keeps
    // the focus in the question's text where the teacher gave it.
    void textKeepsTheFocus() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        auto* szoveg = w.findChild<QPlainTextEdit*>("szoveg");
        p.tema = 1;
        const auto& m = w.muveletek();
        for (QAction* action :
             {m.kerdesMasolas, m.visszavonas, m.ujra, m.kerdesAthelyezes, m.visszavonas}) {
            szoveg->setFocus();
            QTRY_VERIFY(szoveg->hasFocus());
            action->trigger();
            QTest::qWait(0);
            QVERIFY2(szoveg->hasFocus(), qPrintable(action->objectName()));
            QVERIFY(szoveg->isEnabled());
        }
        // With no question left to show, the field is disabled after all.
        w.Mutasd({1, 2});
        szoveg->setFocus();
        QTRY_VERIFY(szoveg->hasFocus());
        w.muveletek().kerdesTorles->trigger();
        QCOMPARE(w.AktKerdes(), std::ptrdiff_t(-1));
        QTRY_VERIFY(!szoveg->isEnabled());
    }

    // A question whose text has a word longer than any line breaks it anywhere: the field's
    // word breaking seeks the word's end on every line, minutes for a word of a megabyte.
    // Ordinary text keeps breaking between words; the field holds the whole text either way.
    // The list's tooltip holds the text's head.
    void longWordBreaksAnywhere() {
        const std::string hosszu(5000, 'a');
        const std::string text = "= T\n? alma körte " + hosszu + "\n+ a\n? alma körte\n+ b\n";
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(text.c_str()));
        auto* szoveg = w.findChild<QPlainTextEdit*>("szoveg");
        QCOMPARE(szoveg->toPlainText(), QString::fromStdString("alma körte " + hosszu));
        QCOMPARE(szoveg->wordWrapMode(), QTextOption::WrapAnywhere);
        // A tooltip is laid out on one line, superlinear in its length: it shows the head.
        const auto* kerdesek = w.findChild<QListView*>("kerdesek")->model();
        const QString tip = kerdesek->index(0, 0).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(QStringLiteral("alma körte aaa")) && tip.endsWith(u'…') &&
                     tip.size() < 2100,
                 qPrintable(tip.left(40)));
        QCOMPARE(kerdesek->index(1, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("alma körte"));
        w.Mutasd({0, 1});
        QCOMPARE(szoveg->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Pasted, before it is laid out.
        QApplication::clipboard()->setText(QString::fromStdString(hosszu));
        szoveg->moveCursor(QTextCursor::End);
        szoveg->paste();
        QCOMPARE(szoveg->wordWrapMode(), QTextOption::WrapAnywhere);
        QCOMPARE(szoveg->toPlainText(), QString::fromStdString("alma körte" + hosszu));
    }

    // Space ticks the answer whichever column is current (on the text it started an edit
    // that replaced the answer with a blank), and a tick leaves the focus on its box.
    void answerTickByKeys() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        auto* valaszok = w.findChild<QTableView*>("valaszok");
        valaszok->setFocus();
        QTRY_VERIFY(valaszok->hasFocus());
        // A view of the bank lasts until its next change: read afresh after each.
        const auto v = [&w] { return w.dokumentum().bank().kerdesek[0].valaszok; };
        valaszok->setCurrentIndex(valaszok->model()->index(1, ValaszModel::Szoveg));
        QTest::keyClick(valaszok, Qt::Key_Space);
        QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QVERIFY(v()[1].helyes());
        QCOMPARE(v()[1].szoveg, std::string_view("b"));
        valaszok->setCurrentIndex(valaszok->model()->index(0, ValaszModel::Helyes));
        QTest::keyClick(valaszok, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(!v()[0].helyes());
        QCOMPARE(valaszok->currentIndex(), valaszok->model()->index(0, ValaszModel::Helyes));
        QTest::keyClick(valaszok, Qt::Key_Space);
        QVERIFY(v()[0].helyes());
        // Other keys still edit the text.
        valaszok->setCurrentIndex(valaszok->model()->index(1, ValaszModel::Szoveg));
        QTest::keyClick(valaszok, Qt::Key_X);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }

    // The real topic question answers with the topic chosen, also among two of one name.
    void topicChoiceWithSameNames() {
        QtParbeszedek real;
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->setTextValue(d->comboBoxItems().value(2));
            d->accept();
        });
        QCOMPARE(real.Tema(nullptr, {"Vegyes", "Más", "Vegyes"}, 0), 2);
    }

    // The search's count always describes the list shown, grouped as Hungarian writes it.
    void searchCountFollowsTheList() {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        FakeParbeszedek p;
        Szerkeszto w(p);
        Forras f;
        f.temak = {{"Nagy", 0}};
        for (int i = 0; i < 100001; ++i) f.kerdesek.push_back(ForrasKerdes{0, "x", {}});
        f.SzamolDb();
        w.dokumentum().Csere(std::move(f));
        w.Mutasd({0, 0});
        auto* cim = w.findChild<QLabel*>("talalatCim");
        auto* lista = w.findChild<QListView*>("talalatok");
        w.Kereses(QStringLiteral("x"));
        QCOMPARE(cim->text(),
                 QStringLiteral("Több mint 100\u00a0000 találat; az első 100\u00a0000 látszik."));
        QCOMPARE(lista->model()->rowCount(), 100000);
        w.muveletek().ujKerdes->trigger();
        QCOMPARE(lista->model()->rowCount(), 0);
        QVERIFY2(cim->text().contains("kiürült"), qPrintable(cim->text()));
        QCOMPARE(lista->accessibleDescription(), cim->text());
        w.Kereses(QStringLiteral("nincs ilyen"));
        QCOMPARE(cim->text(), QStringLiteral("0 találat"));
    }

    void moveToAnotherTopicAndSearchHits() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        w.dokumentum().Csere(FromText(kBank));
        w.Mutasd({0, 1});
        p.tema = 1;
        w.muveletek().kerdesAthelyezes->trigger();
        QCOMPARE(w.AktTema(), 1);
        QCOMPARE(w.dokumentum().Kerdesei(1).size(), std::size_t(2));
        w.Kereses(QStringLiteral("negyedik"));
        auto* talalatok = w.findChild<QListView*>("talalatok");
        QCOMPARE(talalatok->model()->rowCount(), 1);
        emit talalatok->activated(talalatok->model()->index(0, 0));
        QCOMPARE(w.AktTema(), 0);
        QCOMPARE(w.AktKerdes(), std::ptrdiff_t(3));
        QCOMPARE(w.findChild<QPlainTextEdit*>("szoveg")->toPlainText(), QStringLiteral("Negyedik"));
    }
};

QTEST_MAIN(EditorTest)
#include "editor_test.moc"
