// The editor's newer features: a file added to the open bank, several questions at once,
// copy and paste, backups and crash recovery. Offscreen.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "bank/hely.h"
#include "bank/loader.h"
#include "bank/writer.h"
#include "editor/ablak.h"
#include "editor/csoportos.h"
#include "editor/dokumentum.h"
#include "editor/fajl.h"
#include "editor/felismeres.h"
#include "editor/helyreallitas.h"
#include "editor/kozzetetel.h"
#include "editor/parancsok.h"
#include "editor/statisztika.h"
#include "editor/szoveg.h"
#include "formats/text_form.h"
#include "tests/fake_dialogs.h"

using namespace vemsa;
using namespace vemsa::editor;

namespace {

// Unsaved changes are discarded unless a test says otherwise.
struct FakeParbeszedek : test::FakeParbeszedekT<Parbeszedek> {
    FakeParbeszedek() { mentes = Valasz::Elvetes; }
};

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

// The bank in the text form, without the dump's comments and blank lines.
QString Dumped(const Forras& f) {
    Forras b;
    const std::string bytes = Kodol(f);
    if (!BeolvasForras(b, {bytes.begin(), bytes.end()}).ok())
        return QStringLiteral("<does not load>");
    QStringList lines = QString::fromStdString(formats::text_form::Dump(b)).split('\n');
    lines.removeIf([](const QString& l) { return l.startsWith('#') || l.isEmpty(); });
    return lines.join('\n');
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QUndoCommand* UjTemaParancs(Dokumentum& d, const char* nev) {
    return UjTema(d, Tarol(QString::fromUtf8(nev)));
}

void Mutat(Szerkeszto& w, Forras bank) {
    w.dokumentum().Csere(std::move(bank));
    w.Mutasd({0, 0});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

}  // namespace

class EditorFeaturesTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("VemsaTest"));
        QCoreApplication::setApplicationName(QStringLiteral("editor_features_test"));
        QSettings().clear();
    }

    // A file of each kind added to the open bank: questions go to the topic of their name
    // (the first of it), new names become topics at the end; one undo step takes it all back.
    void importIntoBank_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const char* base =
            "= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ e\n= Alfa\n? "
            "Negyedik\n- f\n+ g\n";
        auto row = [&](const char* tag, const char* name, const char* content, const char* added) {
            QTest::newRow(tag) << QString::fromUtf8(name) << QByteArray(content)
                               << QString::fromUtf8(base).trimmed() + QString::fromUtf8(added);
        };
        row("gift: a known and a new category", "uj.gift",
            "$CATEGORY: $course$/top/Béta\n\nÖt? {=igen ~nem}\n\n"
            "$CATEGORY: $course$/top/Gamma\n\nHat? {~x =y}\n",
            "\n= Béta\n? Öt?\n+ igen\n- nem\n= Gamma\n? Hat?\n- x\n+ y");
        row("aiken: the file's name is the topic", "Alfa.txt",
            "Hét?\nA) egy\nB) kettő\nANSWER: B\n", "\n? Hét?\n- egy\n+ kettő");
        row("csv in Windows-1250", "t.csv",
            "T\xe9ma;K\xe9rd\xe9s;V\xe1lasz 1;V\xe1lasz "
            "2;Helyes\n\xd6sszes;Nyolc?;\xedgy;\xfagy;2\n",
            "\n= Összes\n? Nyolc?\n- így\n+ úgy");
        row("the text form", "f.txt", "= Béta\n? Kilenc\n+ k\n= Alfa\n? Tíz\n- t\n",
            "\n= Béta\n? Kilenc\n+ k\n= Alfa\n? Tíz\n- t");
    }
    void importIntoBank() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        Write(path, content);
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        auto& d = w.dokumentum();
        const QString original = Dumped(d.bank());
        // An Aiken .txt is named by the dialog's filter.
        const auto format =
            name == "Alfa.txt" ? std::optional(formats::Format::Aiken) : std::nullopt;
        QVERIFY2(w.ImportalasBankba(path, format), qPrintable(p.hibak.join('\n')));
        QCOMPARE(Dumped(d.bank()), expected);
        QCOMPARE(d.verem().count(), 1);
        QVERIFY(w.isWindowModified());
        // The summary heads the import's messages.
        auto* lista = w.findChild<QListView*>(QStringLiteral("import"));
        QVERIFY(
            lista->model()->index(0, 0).data().toString().contains(QStringLiteral("hozzáadva")));
        d.verem().undo();
        QCOMPARE(Dumped(d.bank()), original);
        d.verem().redo();
        QCOMPARE(Dumped(d.bank()), expected);
        const auto index = d.bank().TemankentiKerdesek();
        for (std::size_t t = 0; t < index.size(); ++t) QCOMPARE(d.Kerdesei(t), index[t]);
    }

    // A bank file added to the open bank; a file that cannot be read changes nothing and says so.
    void importIntoBankFiles() {
        QTemporaryDir dir;
        const QString dat = dir.filePath(QStringLiteral("masik.dat"));
        {
            std::ofstream out(dat.toStdString(), std::ios::binary);
            out << Kodol(FromText("= Béta\n? B1\n+ x\n= Delta\n"));
        }
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        auto& d = w.dokumentum();
        const QString original = Dumped(d.bank());
        p.fajl = dat;
        w.muveletek().importalasBankba->trigger();
        QCOMPARE(Dumped(d.bank()), original + QStringLiteral("\n= Béta\n? B1\n+ x\n= Delta"));
        // The file being edited stays the one Mentés writes.
        QVERIFY(w.fajl().isEmpty());

        const QString bad = dir.filePath(QStringLiteral("rossz.gift"));
        Write(bad, "Mi? {=a ~b\n");
        QVERIFY(!w.ImportalasBankba(bad));
        QCOMPARE(p.hibak.size(), 1);
        QVERIFY(p.hibak[0].contains(QStringLiteral("nem változott")));
        QCOMPARE(d.verem().count(), 1);
        QVERIFY(!w.ImportalasBankba(dir.filePath(QStringLiteral("nincs.gift"))));
        QCOMPARE(d.verem().count(), 1);
    }

    // A file with errors opens with what could be read; its errors are listed above the
    // checks, each showing its source line, and saving waits until each is marked mended.
    void partialOpen() {
        QTemporaryDir dir;
        // Windows-1250, as a Hungarian spreadsheet saves it; row 3 names no right answer.
        const QString csv = dir.filePath(QStringLiteral("t.csv"));
        Write(csv,
              "T\xe9ma;K\xe9rd\xe9s;V\xe1lasz 1;V\xe1lasz 2;Helyes\n"
              "F\xf6ld;Egy?;a;b;1\n"
              "F\xf6ld;Kett\xf5?;c;d;9\n"
              "F\xf6ld;H\xe1rom?;e;f;2\n");
        FakeParbeszedek p;
        Szerkeszto w(p);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY2(w.Megnyitas(csv), qPrintable(p.hibak.join('\n')));
        QVERIFY(p.hibak.isEmpty());
        QCOMPARE(Dumped(w.dokumentum().bank()),
                 QStringLiteral("= Föld\n? Egy?\n+ a\n- b\n? Három?\n- e\n+ f"));
        auto* hibak = w.findChild<QListView*>(QStringLiteral("importHibak"));
        QCOMPARE(hibak->model()->rowCount(), 1);
        QVERIFY(hibak->isVisible());
        QVERIFY(hibak->model()->index(0, 0).data().toString().contains(QStringLiteral("t.csv:3")));

        // The source line, in the encoding it was read in.
        hibak->setFocus();
        hibak->setCurrentIndex(hibak->model()->index(0, 0));
        QTest::keyClick(hibak, Qt::Key_Return);
        auto* forras = w.findChild<QPlainTextEdit*>(QStringLiteral("importForras"));
        QVERIFY(forras->toPlainText().startsWith(QStringLiteral("Téma;Kérdés;Válasz 1")));
        QCOMPARE(forras->textCursor().blockNumber(), 2);

        QVERIFY(!w.MentesMaskent(dir.filePath(QStringLiteral("Vemsa.dat"))));
        QVERIFY(p.hibak.last().contains(QStringLiteral("nem menthető")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Vemsa.dat"))));

        // Delete marks it mended there, not a question; one undo step brings it back.
        hibak->setFocus();
        QTest::keyClick(hibak, Qt::Key_Delete);
        QCOMPARE(hibak->model()->rowCount(), 0);
        QCOMPARE(w.dokumentum().bank().kerdesek.size(), std::size_t(2));
        w.dokumentum().verem().undo();
        QCOMPARE(hibak->model()->rowCount(), 1);
        w.dokumentum().verem().redo();
        QVERIFY2(w.MentesMaskent(dir.filePath(QStringLiteral("Vemsa.dat"))),
                 qPrintable(p.hibak.join('\n')));

        // A new bank starts with no errors listed.
        QVERIFY(w.Uj());
        QCOMPARE(hibak->model()->rowCount(), 0);
    }

    // A file of which nothing could be read is refused, in a box of a few lines: every
    // message is in the scrollable list.
    void refusedOpenShortBox() {
        QTemporaryDir dir;
        QByteArray aiken;
        for (int i = 0; i < 60; ++i) aiken += "Mi?\nA) egy\nB) kett\xc5\x91\nANSWER: A\n\n";
        const QString path = dir.filePath(QStringLiteral("aiken.txt"));
        Write(path, aiken);
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(!w.Megnyitas(path, formats::Format::Vemsa));
        QCOMPARE(p.hibak.size(), 1);
        QVERIFY2(p.hibak[0].count('\n') <= 12, qPrintable(p.hibak[0]));
        // It names the formats a .txt may be in.
        QVERIFY(p.hibak[0].contains(QStringLiteral("Aiken (*.txt)")));
        QVERIFY(p.hibak[0].contains(QStringLiteral("Importálás lapon")));
        auto* lista = w.findChild<QListView*>(QStringLiteral("import"));
        QVERIFY(lista->model()->rowCount() > 60);
    }

    // The commands over many questions: done, undone back to the original, redone.
    void groupCommands_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delete across topics")
            << 0 << QStringLiteral("= Alfa\n? Második\n+ c\n- d\n? Negyedik\n- f\n+ g\n= Béta");
        QTest::newRow("move to another topic")
            << 1
            << QStringLiteral(
                   "= Alfa\n= Béta\n? Első\n+ a\n- b\n= Alfa\n? Második\n+ c\n- d\n= Béta\n? "
                   "Harmadik\n+ e\n? Negyedik\n- f\n+ g");
        QTest::newRow("move down together")
            << 2
            << QStringLiteral(
                   "= Alfa\n? Negyedik\n- f\n+ g\n? Első\n+ a\n- b\n= Béta\n? Harmadik\n+ e\n= "
                   "Alfa\n? Második\n+ c\n- d");
        QTest::newRow("move up past the first")
            << 3
            << QStringLiteral(
                   "= Alfa\n? Első\n+ a\n- b\n? Negyedik\n- f\n+ g\n= Béta\n? Harmadik\n+ e\n= "
                   "Alfa\n? Második\n+ c\n- d");
        QTest::newRow("paste at a topic's end")
            << 4
            << QStringLiteral(
                   "= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ e\n? "
                   "P1\n? P2\n= Alfa\n? Negyedik\n- f\n+ g");
    }
    void groupCommands() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        Dokumentum d;
        d.Csere(FromText(kBank));
        const QString original = Dumped(d.bank());
        std::vector<std::size_t> uj;
        switch (kind) {
            case 0:
                d.verem().push(KerdesekTorlese(d, {2, 0}));
                break;
            case 1:
                d.verem().push(KerdesekAthelyezese(d, {0, 3}, 1));
                break;
            case 2:
                // Első and Második (a run) pass Negyedik.
                QVERIFY(!KerdesekMozgatasa(d, 0, {3}, 1));
                d.verem().push(KerdesekMozgatasa(d, 0, {0, 1}, 1, &uj));
                QCOMPARE(uj, (std::vector<std::size_t>{1, 3}));
                break;
            case 3:
                QVERIFY(!KerdesekMozgatasa(d, 0, {0, 3}, -1));
                d.verem().push(KerdesekMozgatasa(d, 0, {3}, -1, &uj));
                QCOMPARE(uj, (std::vector<std::size_t>{1}));
                break;
            case 4:
                d.verem().push(KerdesekBeillesztese(d, 1, -1,
                                                    {{0, Tarol("P1"), {}}, {0, Tarol("P2"), {}}},
                                                    QStringLiteral("beillesztés"), &uj));
                break;
        }
        QCOMPARE(Dumped(d.bank()), expected);
        QCOMPARE(d.verem().count(), 1);
        d.verem().undo();
        QCOMPARE(Dumped(d.bank()), original);
        d.verem().redo();
        QCOMPARE(Dumped(d.bank()), expected);
        const auto index = d.bank().TemankentiKerdesek();
        for (std::size_t t = 0; t < index.size(); ++t) {
            QCOMPARE(d.Kerdesei(t), index[t]);
            QCOMPARE(std::size_t(d.bank().temak[t].db), index[t].size());
        }
    }

    // In the window: Ctrl+A and Shift select several; Ctrl+Down, Ctrl+M and Delete act on all
    // of them, each one undo step.
    void severalInTheWindow() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        auto& d = w.dokumentum();
        auto* lista = w.findChild<QListView*>(QStringLiteral("kerdesek"));
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(w.KijeloltKerdesek(), (std::vector<std::size_t>{0, 1}));
        QTest::keyClick(lista, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(Dumped(d.bank()),
                 QStringLiteral("= Alfa\n? Negyedik\n- f\n+ g\n? Első\n+ a\n- b\n= Béta\n? "
                                "Harmadik\n+ e\n= Alfa\n? Második\n+ c\n- d"));
        // Still both selected, where they went.
        QCOMPARE(w.KijeloltKerdesek(), (std::vector<std::size_t>{1, 3}));
        p.tema = 1;
        w.muveletek().kerdesAthelyezes->trigger();
        QCOMPARE(d.bank().temak[1].db, 3);
        d.verem().undo();
        QCOMPARE(d.bank().temak[1].db, 1);

        w.Mutasd({0, 0});
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.KijeloltKerdesek().size(), std::size_t(3));
        const int steps = d.verem().index();
        QTest::keyClick(lista, Qt::Key_Delete);
        QCOMPARE(p.kerdesek.size(), 1);
        QCOMPARE(d.bank().kerdesek.size(), std::size_t(1));
        QCOMPARE(d.verem().index(), steps + 1);
        d.verem().undo();
        QCOMPARE(d.bank().kerdesek.size(), std::size_t(4));
    }

    // Ctrl+C in the question list puts the selected questions on the clipboard, in the
    // editor's form and as the bank's text form; Ctrl+V pastes them into the topic shown, in
    // this window or another, and text in the text form from any program as well.
    void copyAndPaste() {
        FakeParbeszedek p;
        Szerkeszto w(p), masik(p);
        Mutat(w, FromText(kBank));
        auto* lista = w.findChild<QListView*>(QStringLiteral("kerdesek"));
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(lista, Qt::Key_C, Qt::ControlModifier);
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY2(text.contains(QStringLiteral("= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d")),
                 qPrintable(text));

        // Into another topic of the same window: one step, after the question shown.
        w.Mutasd({1, 2});
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Dumped(w.dokumentum().bank()),
                 QStringLiteral(
                     "= Alfa\n? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Béta\n? Harmadik\n+ e\n"
                     "? Első\n+ a\n- b\n? Második\n+ c\n- d\n= Alfa\n? Negyedik\n- f\n+ g"));
        QCOMPARE(w.KijeloltKerdesek(), (std::vector<std::size_t>{3, 4}));
        w.dokumentum().verem().undo();
        QCOMPARE(w.dokumentum().bank().kerdesek.size(), std::size_t(4));

        // Into a second window.
        Mutat(masik, FromText("= Más\n? K\n+ v\n"));
        masik.muveletek().beillesztes->trigger();
        QCOMPARE(Dumped(masik.dokumentum().bank()),
                 QStringLiteral("= Más\n? K\n+ v\n? Első\n+ a\n- b\n? Második\n+ c\n- d"));

        // Text from another program, with or without a topic line.
        QGuiApplication::clipboard()->setText(QStringLiteral("? Új kérdés\n+ igen\n- nem\n"));
        masik.muveletek().beillesztes->trigger();
        QCOMPARE(masik.dokumentum().bank().kerdesek.size(), std::size_t(4));
        // After the question shown: the first pasted before.
        QCOMPARE(Megjelenit(masik.dokumentum().bank().kerdesek[2].szoveg),
                 QStringLiteral("Új kérdés"));
        QGuiApplication::clipboard()->setText(QStringLiteral("csak egy mondat"));
        masik.muveletek().beillesztes->trigger();
        QCOMPARE(masik.dokumentum().bank().kerdesek.size(), std::size_t(4));
        QCOMPARE(p.hibak.size(), 1);
    }

    void aikenTxtOpens() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kemia.txt"));
        Write(path, "Mi a víz?\nA) H2O\nB) CO2\nANSWER: A\n");
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY2(w.Megnyitas(path), qPrintable(p.hibak.join('\n')));
        QCOMPARE(Dumped(w.dokumentum().bank()),
                 QStringLiteral("= kemia\n? Mi a víz?\n+ H2O\n- CO2"));
        QVERIFY(MegnyitasSzurok().first().contains(QStringLiteral("*.tsv")));
    }

    // Drops of this window's drag: questions before the one dropped on, onto another topic,
    // and a topic to another place; each one undo step. Another window's drag is not taken.
    void dragAndDrop() {
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        auto& d = w.dokumentum();
        auto* temak = w.findChild<QListView*>(QStringLiteral("temak"));
        auto* kerdesek = w.findChild<QListView*>(QStringLiteral("kerdesek"));
        auto drop = [](QListView* v, int row, const QByteArray& ki) {
            QMimeData mime;
            mime.setData(QStringLiteral("application/x-vemsa-huzas"), ki);
            const QPoint pos = row >= 0 ? v->visualRect(v->model()->index(row, 0)).center()
                                        : QPoint(5, v->viewport()->height() - 2);
            QDragEnterEvent enter(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(v->viewport(), &enter);
            QDropEvent e(QPointF(pos), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(v->viewport(), &e);
            return e.isAccepted();
        };
        const QByteArray en = QByteArray::number(quintptr(&w));
        // Első and Második dropped after the last (below the rows).
        kerdesek->selectionModel()->select(
            QItemSelection(kerdesek->model()->index(0, 0), kerdesek->model()->index(1, 0)),
            QItemSelectionModel::ClearAndSelect);
        QVERIFY(drop(kerdesek, -1, en + " k"));
        QCOMPARE(Dumped(d.bank()),
                 QStringLiteral("= Alfa\n? Negyedik\n- f\n+ g\n? Első\n+ a\n- b\n= Béta\n? "
                                "Harmadik\n+ e\n= Alfa\n? Második\n+ c\n- d"));
        QCOMPARE(w.KijeloltKerdesek(), (std::vector<std::size_t>{1, 3}));
        // Onto Béta in the topics.
        QVERIFY(drop(temak, 1, en + " k"));
        QCOMPARE(d.bank().temak[1].db, 3);
        d.verem().undo();
        d.verem().undo();
        QCOMPARE(Dumped(d.bank()), Dumped(FromText(kBank)));
        // A topic dropped on another's row takes its place.
        w.Mutasd({1, -1});
        QVERIFY(drop(temak, 0, en + " t"));
        QCOMPARE(Megjelenit(d.bank().temak[0].nev), QStringLiteral("Béta"));
        const int steps = d.verem().index();
        QVERIFY(!drop(kerdesek, 0, "12345 k"));
        QCOMPARE(d.verem().index(), steps);
    }

    // Each save keeps the file it replaces: NAME~ by default, or a numbered few in a folder.
    void backups() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Vemsa.dat"));
        {
            std::ofstream out(path.toStdString(), std::ios::binary);
            out << Kodol(FromText("= Eredeti\n"));
        }
        auto read = [](const QString& p) {
            QFile f(p);
            return f.open(QIODevice::ReadOnly) ? Dumped([&] {
                Forras b;
                const QByteArray bytes = f.readAll();
                BeolvasForras(b, {bytes.begin(), bytes.end()});
                return b;
            }())
                                               : QStringLiteral("<missing>");
        };
        FakeParbeszedek p;
        Szerkeszto w(p);
        QVERIFY(w.Megnyitas(path));
        auto& d = w.dokumentum();
        d.verem().push(UjTemaParancs(d, "Egy"));
        QVERIFY(w.Mentes());
        QCOMPARE(read(path + "~"), QStringLiteral("= Eredeti"));
        d.verem().push(UjTemaParancs(d, "Kettő"));
        QVERIFY(w.Mentes());
        QCOMPARE(read(path + "~"), QStringLiteral("= Eredeti\n= Egy"));
        QCOMPARE(read(path), QStringLiteral("= Eredeti\n= Egy\n= Kettő"));

        MasolatBeallitas b;
        b.mod = Masolat::Szamozott;
        b.mappa = dir.filePath(QStringLiteral("mentesek"));
        b.db = 2;
        b.Ir();
        auto restore = qScopeGuard([] { MasolatBeallitas{}.Ir(); });
        for (const char* nev : {"Három", "Négy", "Öt"}) {
            d.verem().push(UjTemaParancs(d, nev));
            QVERIFY(w.Mentes());
        }
        const QString base = b.mappa + QStringLiteral("/Vemsa.dat.");
        QCOMPARE(read(base + "1"), QStringLiteral("= Eredeti\n= Egy\n= Kettő\n= Három\n= Négy"));
        QCOMPARE(read(base + "2"), QStringLiteral("= Eredeti\n= Egy\n= Kettő\n= Három"));
        QVERIFY(!QFile::exists(base + "3"));
        QVERIFY(p.kerdesek.isEmpty());

        // A copy that cannot be made (the folder's name is a file's): the teacher is asked
        // whether to save without one.
        const QString fajl = dir.filePath(QStringLiteral("fajl"));
        QFile(fajl).open(QIODevice::WriteOnly);
        b.mappa = fajl;
        b.Ir();
        d.verem().push(UjTemaParancs(d, "Hat"));
        const QString elotte = read(path);
        p.answers = {false, true};
        QVERIFY(!w.Mentes());
        QCOMPARE(p.kerdesek.size(), qsizetype(1));
        QVERIFY2(p.kerdesek[0].contains("nem készült el"), qPrintable(p.kerdesek[0]));
        QCOMPARE(read(path), elotte);
        QVERIFY(w.Mentes());
        QCOMPARE(p.kerdesek.size(), qsizetype(2));
        QVERIFY(read(path).endsWith(QStringLiteral("= Hat")));
        QVERIFY(d.verem().isClean());
    }

    // Unsaved work survives a crash: the recovery file left behind is offered at the next
    // start and brings the edits back, as unsaved changes to the same file.
    void recovery() {
        QDir(HelyreallitasMappa()).removeRecursively();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Vemsa.dat"));
        {
            std::ofstream out(path.toStdString(), std::ios::binary);
            out << Kodol(FromText(kBank));
        }
        QString edited;
        {
            FakeParbeszedek p;
            Szerkeszto w(p);
            QVERIFY(w.Megnyitas(path));
            auto& d = w.dokumentum();
            auto* h = w.findChild<Helyreallito*>();
            QVERIFY(h);
            d.verem().push(UjTemaParancs(d, "Gamma"));
            d.verem().push(KerdesekTorlese(d, {0, 3}));
            // A few seconds after the change, not at once.
            QVERIFY(!QFile::exists(h->fajl()));
            auto* timer = h->findChild<QTimer*>();
            QVERIFY(timer->isActive());
            QVERIFY(timer->interval() >= 1000 && timer->interval() <= 10000);
            h->Most();
            h->Varj();
            QVERIFY(QFile::exists(h->fajl()));
            QCOMPARE(
                QFile::permissions(h->fajl()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                QFileDevice::Permissions());
            // Writes in quick succession: the file holds the newest.
            d.verem().push(UjTemaParancs(d, "Delta"));
            h->Most();
            d.verem().push(UjTemaParancs(d, "Epszilon"));
            h->Most();
            h->Varj();
            auto ujabb = HelyreallitasBeolvas(h->fajl());
            ujabb.bank.SzamolDb();
            QCOMPARE(Dumped(ujabb.bank), Dumped(d.bank()));
            edited = Dumped(d.bank());
            // While the window runs, its file is its own.
            QVERIFY(Hatrahagyott().isEmpty());
            h->Elhagy();
        }
        QCOMPARE(Hatrahagyott().size(), 1);
        FakeParbeszedek p;
        p.igen = true;
        Szerkeszto w(p);
        QVERIFY(Felajanl(w, p));
        QCOMPARE(p.kerdesek.size(), 1);
        QVERIFY2(p.kerdesek[0].contains(path), qPrintable(p.kerdesek[0]));
        QCOMPARE(Dumped(w.dokumentum().bank()), edited);
        QCOMPARE(w.fajl(), path);
        QVERIFY(w.isWindowModified());
        QVERIFY(Hatrahagyott().isEmpty());
        // Saved, nothing is left to recover.
        QVERIFY(w.Mentes());
        QVERIFY(QDir(HelyreallitasMappa())
                    .entryList({QStringLiteral("*.vemsa-helyreallitas")}, QDir::Files)
                    .isEmpty());

        // The offer leans to keeping the work: Enter restores it, and a "Nem" asks once more
        // (leaning to No) before the file goes for good; kept, it is offered again.
        {
            FakeParbeszedek q;
            Szerkeszto v(q);
            v.dokumentum().verem().push(UjTemaParancs(v.dokumentum(), "X"));
            v.findChild<Helyreallito*>()->Most();
            v.findChild<Helyreallito*>()->Elhagy();
        }
        using Alap = FakeParbeszedek::Alap;
        for (const bool elvet : {false, true}) {
            FakeParbeszedek nem;
            nem.answers = {false, elvet};
            Szerkeszto u(nem);
            QVERIFY(!Felajanl(u, nem));
            QCOMPARE(nem.kerdesAlapok, (QList<Alap>{Alap::Igen, Alap::Nem}));
            QVERIFY2(nem.kerdesek[1].contains(QStringLiteral("nem vonható vissza")),
                     qPrintable(nem.kerdesek[1]));
            QCOMPARE(Hatrahagyott().size(), elvet ? 0 : 1);
            QCOMPARE(u.dokumentum().bank().temak.size(), std::size_t(0));
        }

        // The file is written beside the window; undone back to the file meanwhile, nothing
        // is left behind, nor written after.
        FakeParbeszedek r;
        Szerkeszto x(r);
        auto& xd = x.dokumentum();
        auto* xh = x.findChild<Helyreallito*>();
        xd.verem().push(UjTemaParancs(xd, "Y"));
        xh->Most();
        xd.verem().push(UjTemaParancs(xd, "Z"));  // while the copy of the bank is written
        xd.verem().undo();
        xd.verem().undo();
        QVERIFY(!QFile::exists(xh->fajl()));
        xh->Varj();
        QVERIFY(!QFile::exists(xh->fajl()));
    }

    // The work recovered was done on the bank file as the crashed window had read it: a
    // change made on disk before the restore is asked about at the save, as after an open.
    void recoveryChangedOnDisk() {
        QDir(HelyreallitasMappa()).removeRecursively();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Vemsa.dat"));
        const auto write = [&](const char* text) {
            std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
            out << Kodol(FromText(text));
        };
        const auto read = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        write(kBank);
        for (const bool changed : {true, false}) {
            {
                FakeParbeszedek p;
                Szerkeszto w(p);
                QVERIFY(w.Megnyitas(path));
                w.dokumentum().verem().push(UjTemaParancs(w.dokumentum(), "Gamma"));
                auto* h = w.findChild<Helyreallito*>();
                h->Most();
                h->Varj();
                h->Elhagy();
            }
            // Another program (vemsa-bank build -o) while the editor was down.
            if (changed) write("= Más\n? Új kérdés\n+ a\n- b\n");
            const QByteArray disk = read();
            FakeParbeszedek p;
            Szerkeszto w(p);
            QVERIFY(Felajanl(w, p));
            QCOMPARE(w.fajl(), path);
            QCOMPARE(w.Mentes(), !changed);  // asked: Escape gives Mégse
            QCOMPARE(p.valasztasok.size(), qsizetype(changed ? 1 : 0));
            if (!changed) continue;
            QVERIFY2(p.valasztasok[0].contains(QStringLiteral("megváltoztatta")),
                     qPrintable(p.valasztasok[0]));
            QCOMPARE(read(), disk);
            // Felülírás, chosen, writes the work.
            p.valasztas = {1};
            QVERIFY(w.Mentes());
            QVERIFY(read() != disk);
            QCOMPARE(p.valasztasok.size(), qsizetype(2));
            write(kBank);
        }
    }

    // Közzététel writes where the program's own search finds the bank, and says when a
    // place searched earlier (a bank= line, the per-user bank) would still win.
    void publish() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray saved[] = {qgetenv("XDG_DATA_HOME"), qgetenv("XDG_DATA_DIRS"),
                                    qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_CONFIG_DIRS")};
        auto restore = qScopeGuard([&] {
            const char* names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME",
                                   "XDG_CONFIG_DIRS"};
            for (int i = 0; i < 4; ++i)
                saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
        });
        QVERIFY(QDir().mkpath(tmp.filePath("shared")));
        // Others may pass it, as they may the system's data folders.
        QVERIFY(QFile::setPermissions(tmp.path(), QFile::permissions(tmp.path()) |
                                                      QFileDevice::ExeOther |
                                                      QFileDevice::ReadOther));
        qputenv("XDG_DATA_HOME", tmp.filePath("data").toUtf8());
        qputenv("XDG_DATA_DIRS", tmp.filePath("shared").toUtf8());
        qputenv("XDG_CONFIG_HOME", tmp.filePath("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", tmp.filePath("noconfig").toUtf8());

        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        w.dokumentum().verem().push(UjTemaParancs(w.dokumentum(), "Közzétett"));
        const QString expected = Dumped(w.dokumentum().bank());

        auto found = [] { return QString::fromStdString(KeresBank({}, "/nonexistent/").utvonal); };
        auto onDisk = [](const QString& path) {
            Forras f;
            return BeolvasForrasDat(f, path.toStdString()).ok() ? Dumped(f)
                                                                : QStringLiteral("<unreadable>");
        };

        // Per user: offered both places, writes the one the program finds, no warning.
        p.valasztas = {0};
        w.muveletek().kozzetetel->trigger();
        QCOMPARE(p.valasztasGombok.last().size(), 3);
        const QString sajat = tmp.filePath("data/vemsa/Vemsa.dat");
        QVERIFY2(p.valasztasok.last().contains(sajat), qPrintable(p.valasztasok.last()));
        QVERIFY(p.hibak.isEmpty());
        QCOMPARE(found(), sajat);
        QCOMPARE(onDisk(sajat), expected);
        QVERIFY(!p.tajekoztatasok.last().contains("Figyelem"));
        QVERIFY(w.fajl().isEmpty());  // a copy: the bank being edited keeps its own file

        // For everyone: written, but the per-user bank is found first, and the teacher is told.
        p.valasztas = {1};
        w.muveletek().kozzetetel->trigger();
        const QString kozos = tmp.filePath("shared/vemsa/Vemsa.dat");
        QCOMPARE(onDisk(kozos), expected);
        QVERIFY2(
            p.tajekoztatasok.last().contains("Figyelem") && p.tajekoztatasok.last().contains(sajat),
            qPrintable(p.tajekoztatasok.last()));

        // A bank= line overrides both: named in the notice.
        QVERIFY(QDir().mkpath(tmp.filePath("config/vemsa")));
        QVERIFY(QFile::copy(sajat, tmp.filePath("iskola.dat")));
        Write(tmp.filePath("config/vemsa/vemsa.conf"),
              "bank=" + tmp.filePath("iskola.dat").toUtf8() + "\n");
        p.valasztas = {0};
        w.muveletek().kozzetetel->trigger();
        QVERIFY2(p.tajekoztatasok.last().contains(tmp.filePath("iskola.dat")),
                 qPrintable(p.tajekoztatasok.last()));
        // A bank= that names no file: the program takes no bank at all, and the notice says so
        // instead of calling the published bank the one read.
        Write(tmp.filePath("config/vemsa/vemsa.conf"),
              "bank=" + tmp.filePath("nincs.dat").toUtf8() + "\n");
        p.valasztas = {0};
        w.muveletek().kozzetetel->trigger();
        QVERIFY2(p.tajekoztatasok.last().contains("nem olvasható") &&
                     p.tajekoztatasok.last().contains(tmp.filePath("nincs.dat")),
                 qPrintable(p.tajekoztatasok.last()));

        // Without a writable shared folder only the per-user place is offered (a file in the
        // way stands for it: root may write anywhere else).
        Write(tmp.filePath("afile"), "x");
        qputenv("XDG_DATA_DIRS", tmp.filePath("afile").toUtf8());
        w.muveletek().kozzetetel->trigger();
        QCOMPARE(p.valasztasGombok.last().size(), 2);
    }

    // Published for every user under a umask that lets nobody else in, the folders made and
    // the bank still get the modes others need; a folder above that others cannot pass is
    // said, not covered by "Közzétéve".
    void publishForAllUsers() {
        QTemporaryDir tmp;
        const QByteArray saved[] = {qgetenv("XDG_DATA_HOME"), qgetenv("XDG_DATA_DIRS")};
        const mode_t umaskWas = ::umask(077);
        auto restore = qScopeGuard([&] {
            ::umask(umaskWas);
            const char* names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS"};
            for (int i = 0; i < 2; ++i)
                saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
        });
        const auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777
                                                                         : mode_t(-1);
        };
        QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);
        QVERIFY(QDir().mkpath(tmp.filePath("zart")));
        QVERIFY(::chmod(QFile::encodeName(tmp.filePath("zart")).constData(), 0700) == 0);
        qputenv("XDG_DATA_HOME", tmp.filePath("data").toUtf8());
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        for (const char* share : {"share", "zart/share"}) {
            qputenv("XDG_DATA_DIRS", tmp.filePath(share).toUtf8());
            const QString bank = tmp.filePath(QStringLiteral("%1/vemsa/Vemsa.dat").arg(share));
            p.valasztas = {1};
            p.hibak.clear();
            p.tajekoztatasok.clear();
            w.muveletek().kozzetetel->trigger();
            QVERIFY(QFile::exists(bank));
            QCOMPARE(mode(bank), mode_t(0644));
            QCOMPARE(mode(QFileInfo(bank).path()), mode_t(0755));
            QCOMPARE(mode(tmp.filePath(share)), mode_t(0755));
            if (QLatin1String(share) == QLatin1String("share")) {
                QVERIFY(p.hibak.isEmpty());
                QVERIFY2(p.tajekoztatasok.value(0).contains("minden felhasználó"),
                         qPrintable(p.tajekoztatasok.value(0)));
            } else {
                QVERIFY(p.tajekoztatasok.isEmpty());
                QCOMPARE(p.hibak.size(), 1);
                QVERIFY2(
                    p.hibak[0].contains(tmp.filePath("zart")) && p.hibak[0].contains("nem éri el"),
                    qPrintable(p.hibak[0]));
            }
        }
    }

    // Kipróbálás starts the program, as a preview, on a copy holding the unsaved edit,
    // leaving the open file and its unsaved state alone.
    void tryOut() {
        QString program;
        QStringList args;
        kozzetetel_testing::Inditas([&](const QString& prg, const QStringList& a) {
            program = prg;
            args = a;
            return true;
        });
        auto reset = qScopeGuard([] { kozzetetel_testing::Inditas({}); });
        QTemporaryDir tmp;
        // The program is looked for beside the editor first, then on the PATH.
        const QByteArray path = qgetenv("PATH");
        auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        const QString fake = tmp.filePath("vemsa");
        Write(fake, "#!/bin/sh\n");
        QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
        qputenv("PATH", tmp.path().toUtf8() + ":" + path);

        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        w.dokumentum().verem().push(UjTemaParancs(w.dokumentum(), "Még nincs mentve"));
        w.muveletek().kiprobalas->trigger();
        QVERIFY2(p.hibak.isEmpty(), qPrintable(p.hibak.join('\n')));
        QVERIFY(!program.isEmpty());
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("vemsa");
        QCOMPARE(program, QFileInfo(beside).isExecutable() ? beside : fake);
        // Marked as a preview, so that the program records none of its tests.
        QCOMPARE(args.size(), 2);
        QCOMPARE(args[0], QString("--kiprobalas"));
        args.removeFirst();
        Forras f;
        QVERIFY(BeolvasForrasDat(f, args[0].toStdString()).ok());
        QCOMPARE(Dumped(f), Dumped(w.dokumentum().bank()));
        QVERIFY(Dumped(f).contains(QStringLiteral("Még nincs mentve")));
        QVERIFY(!w.dokumentum().verem().isClean());
        QDir(QFileInfo(args[0]).absolutePath()).removeRecursively();
    }

    // "Statisztika": a results file opened from the menu lists the bank's questions with
    // their figures, its flags join the checks list and lead to the question, and an edit
    // of the question parts it from the results drawn before.
    void statistics() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("e.sqlite"));
        FakeParbeszedek p;
        Szerkeszto w(p);
        Mutat(w, FromText(kBank));
        auto& d = w.dokumentum();
        {
            // Twelve tests: "Első" is right only in the three weakest.
            results::Tar tar(db.toStdString());
            for (int i = 0; i < 12; ++i) {
                results::Rekord r;
                r.id = "t" + std::to_string(i);
                r.kezdet =
                    "2026-10-01T08:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "Z";
                r.felhasznalo = "u" + std::to_string(i);
                r.temak = {{0, "Alfa", 0, 0, 0, ""}};
                const bool elso = i >= 9, masik = i < 9, harmadik = i < 6;
                r.kerdesek = {
                    {0,
                     1,
                     results::KerdesHash(d.bank().kerdesek[0]),
                     "Első",
                     {"a", "b"},
                     elso ? "1" : "2",
                     "1",
                     elso},
                    {0, 2, "regi", "Második régen", {"c", "d"}, masik ? "1" : "2", "1", masik},
                    {1,
                     3,
                     results::KerdesHash(d.bank().kerdesek[2]),
                     "Harmadik",
                     {"e"},
                     harmadik ? "1" : "",
                     "1",
                     harmadik}};
                r.jo = elso + masik + harmadik;
                r.ossz = 3;
                QCOMPARE(tar.Rogzit(r).hova, results::Iras::Adatbazis);
            }
            // A test of a bank a candidate made himself: none of the figures.
            results::Rekord r;
            r.id = "mas";
            r.kezdet = "2026-10-02T08:00:00Z";
            r.felhasznalo = "u0";
            r.bank = "/home/u0/sajat.dat";
            r.bankSha256 = std::string(64, 'e');
            r.temak = {{0, "Alfa", 2, 2, 100, "jeles (5)"}};
            r.kerdesek = {{0, 1, "sajat1", "Saját", {"a"}, "1", "1", true},
                          {0, 2, "sajat2", "Saját 2", {"a"}, "1", "1", true}};
            r.jo = r.ossz = 2;
            QCOMPARE(tar.Rogzit(r).hova, results::Iras::Adatbazis);
        }
        auto* ellenorzes = w.findChild<QListView*>(QStringLiteral("ellenorzes"));
        const int checks = ellenorzes->model()->rowCount();
        p.fajl = dir.filePath(QStringLiteral("nincs.sqlite"));
        w.muveletek().eredmenyekMegnyitasa->trigger();
        QVERIFY(p.hibak.join('\n').contains(QStringLiteral("nincs ilyen eredményfájl")));
        p.fajl = db;
        w.muveletek().eredmenyekMegnyitasa->trigger();
        auto* panel = w.findChild<Statisztika*>(QStringLiteral("statisztika"));
        QVERIFY(panel && panel->isVisible());
        auto* tabla = panel->findChild<QTableWidget*>(QStringLiteral("statisztikaTabla"));
        QCOMPARE(tabla->rowCount(), 3);
        QVERIFY2(tabla->accessibleDescription().startsWith(QStringLiteral("Statisztika: 12 teszt")),
                 qPrintable(tabla->accessibleDescription()));
        QVERIFY(tabla->accessibleDescription().endsWith(
            QStringLiteral("1 teszt más bankból, kihagyva")));
        QCOMPARE(tabla->item(0, 1)->text(), QStringLiteral("Alfa"));
        QCOMPARE(tabla->item(0, 3)->text(), QStringLiteral("0,25"));
        QCOMPARE(tabla->item(0, 4)->text(), QStringLiteral("-1,00"));
        QVERIFY(
            tabla->item(0, 6)->text().contains(QStringLiteral("Lehet, hogy hibás a megoldókulcs")));
        // The questions as the bank holds them first, then those changed since.
        QVERIFY(tabla->item(1, 6)->text().isEmpty());
        QVERIFY(tabla->item(2, 6)->text().contains(QStringLiteral("a kérdés azóta megváltozott")));
        QVERIFY(!tabla->accessibleName().isEmpty());

        QCOMPARE(ellenorzes->model()->rowCount(), checks + 1);
        const QModelIndex flag = ellenorzes->model()->index(checks, 0);
        QCOMPARE(flag.data().toString(),
                 QStringLiteral("Alfa, 1. kérdés: eredmények: Lehet, hogy hibás a megoldókulcs"));
        w.Mutasd({1, 2});
        emit ellenorzes->activated(flag);
        QCOMPARE(w.AktKerdes(), std::ptrdiff_t(0));

        // Edited: the results were of the question as it was.
        d.verem().push(KerdesSzoveg(d, 0, Tarol(QStringLiteral("Első, javítva"))));
        panel->Frissit();
        QCOMPARE(ellenorzes->model()->rowCount(), checks);
        QVERIFY(tabla->item(1, 6)->text().contains(QStringLiteral("a kérdés azóta megváltozott")));
        d.verem().undo();
        panel->Frissit();
        QCOMPARE(ellenorzes->model()->rowCount(), checks + 1);
    }

    // In a window of a laptop's screen every figure of the panel is in sight, long texts
    // cut, with no scroll bar to reach them.
    void statisticsFitALaptopScreen() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("e.sqlite"));
        FakeParbeszedek p;
        Szerkeszto w(p);
        const std::string hosszu(120, 'x');
        Mutat(w, FromText(("= Alfa " + hosszu + "\n? Első " + hosszu + "\n+ a\n- b\n").c_str()));
        w.resize(1366, 768);
        {
            results::Tar tar(db.toStdString());
            for (int i = 0; i < 12; ++i) {
                results::Rekord r;
                r.id = "t" + std::to_string(i);
                r.kezdet = "2026-10-01T08:00:0" + std::to_string(i % 10) + "Z";
                r.felhasznalo = "u" + std::to_string(i);
                r.temak = {{0, "Alfa", 0, 1, 0, ""}};
                // Nobody ticks "b" and everybody is right: two flags, a long cell.
                r.kerdesek = {{0,
                               1,
                               results::KerdesHash(w.dokumentum().bank().kerdesek[0]),
                               "Első",
                               {"a", "b"},
                               "1",
                               "1",
                               true}};
                r.jo = r.ossz = 1;
                QCOMPARE(tar.Rogzit(r).hova, results::Iras::Adatbazis);
            }
        }
        p.fajl = db;
        w.muveletek().eredmenyekMegnyitasa->trigger();
        auto* tabla = w.findChild<QTableWidget*>(QStringLiteral("statisztikaTabla"));
        QVERIFY(tabla && tabla->isVisible());
        QCOMPARE(tabla->rowCount(), 1);
        QVERIFY(tabla->item(0, 6)->text().size() > 40);
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), 1366);
        const QHeaderView* fej = tabla->horizontalHeader();
        const int lathato = tabla->viewport()->width();
        QVERIFY(!tabla->horizontalScrollBar()->isVisible());
        for (int c = 0; c < 8; ++c) {
            const int tol = fej->sectionViewportPosition(c);
            const QString nev = tabla->horizontalHeaderItem(c)->text();
            QVERIFY2(tol >= 0 && tol < lathato, qPrintable(nev));
            // A figure whole; of the question's text at least a few words.
            if (c < 7)
                QVERIFY2(tol + fej->sectionSize(c) <= lathato,
                         qPrintable(QStringLiteral("%1: %2+%3 > %4")
                                        .arg(nev)
                                        .arg(tol)
                                        .arg(fej->sectionSize(c))
                                        .arg(lathato)));
            else
                QVERIFY(lathato - tol >= 8 * tabla->fontMetrics().averageCharWidth());
        }
    }
};

QTEST_MAIN(EditorFeaturesTest)
#include "editor_features_test.moc"
