// The results in the program: each evaluation recorded as shown, a failed write told and
// spooled, the printed sheet's text, and "Eredményeim".
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "controls/bar_chart.h"
#include "controls/list_box.h"
#include "controls/masked_edit.h"
#include "quiz/kerdes.h"
#include "results/results.h"
#include "results_ui/eredmenyeim.h"
#include "results_ui/lap.h"
#include "results_ui/rogzites.h"
#include "setup/vemsa0.h"
#include "tests/gui_fixture.h"

using namespace vemsa;
using namespace vemsa::test;
using namespace vemsa::eredmeny;

namespace {

// Both windows wired as the program wires them, recording into a folder of the test's own.
struct Program {
    QTemporaryDir dir;
    Bank b;
    Beallitasok s;
    FakeUzenetek u;
    std::unique_ptr<TVemsa0> v;
    std::unique_ptr<TKerdes> q;
    std::unique_ptr<Rogzites> r;
    // The question window's clock, in ms, moved by hand.
    std::int64_t ora = 1'000'000;

    explicit Program(const Forras& bank, const std::string& server = {}, bool kiprobalas = false) {
        WriteFile(dir.filePath("Vemsa.dat"), Kodol(bank));
        v = std::make_unique<TVemsa0>(b, s, u, dir.path().toStdString() + "/");
        q = std::make_unique<TKerdes>(
            b, s, [this] { return v->TemaKivalasztas(); }, u, v.get());
        v->KerdesMutat = [this] { q->exec(); };
        q->Ido = [this] { return ora; };
        r = std::make_unique<Rogzites>(results::Hely{false, Db(), server}, kiprobalas);
        r->BankFajl(dir.filePath("Vemsa.dat").toStdString());
        Bekot(*v, *q, b, s, *r);
    }
    ~Program() {
        q.reset();
        v.reset();
    }
    std::string Db() const { return dir.filePath("e/eredmenyek.sqlite").toStdString(); }
    // One test: ticks the first answer of the first `right` questions, evaluates, then runs
    // `after` in the evaluated window and leaves.
    void Test(int questions, int right, const std::function<void()>& after = {}) {
        v->KerdME->SetFieldText(QString::number(questions).rightJustified(3));
        QTimer::singleShot(0, q.get(), [&, right] {
            for (int n = 0; n < right; ++n) {
                q->Valaszok->setCurrentRow(0);
                QTest::keyClick(q->Valaszok->viewport(), Qt::Key_Space);
                q->Elore->click();
            }
            u.answers = {true, true};
            q->KiertB->click();
            if (after) after();
            q->UjB->click();
        });
        v->StartG->click();
    }
};

// Whole-text of a PDF, pages separated by form feeds.
QString PdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class ResultsUiTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { results::results_testing::SetWriteFault(nullptr); }

    // The record holds what the window showed: the title's result, the level, the ticks.
    void anEvaluationIsRecordedAsShown() {
        Program w(Topics({4, 3}));
        w.v->show();
        w.v->Szint->setCurrentIndex(2);
        QString title;
        w.Test(4, 2, [&] {
            title = w.q->Chart->Title();
            // Evaluated again, as when the time runs out under the question box.
            w.q->KiertBClick(w.q->Timer1);
        });
        results::Tar tar(w.Db());
        const auto list = tar.Lista();
        QCOMPARE(int(list.size()), 1);
        const auto r = tar.Betolt(list[0].id);
        QVERIFY(r);
        QVERIFY(title.endsWith(EredmenySzoveg(*r)));
        QCOMPARE(r->ossz, 4);
        QCOMPARE(r->jo, 2);
        QCOMPARE(QString::fromStdString(r->szint), w.v->Szint->tabText(2).remove('&'));
        QCOMPARE(int(r->kerdesek.size()), 4);
        QCOMPARE(r->kerdesek[0].jelolt, std::string("1"));
        QCOMPARE(r->kerdesek[3].jelolt, std::string(""));
        QCOMPARE(r->kerdesek[0].helyes, std::string("1"));
        QCOMPARE(r->bankSha256.size(), std::size_t(64));
        QVERIFY(!r->felhasznalo.empty());
        QVERIFY(r->kezdet <= r->veg);
        // A second test is a second record.
        w.Test(2, 0);
        QCOMPARE(int(tar.Lista().size()), 2);
    }

    // A write that fails leaves the evaluation whole, says so briefly, and the record
    // comes in at the next start.
    void aFailedWriteIsToldAndKeptForTheNextStart() {
        Program w(Topics({3}));
        w.v->show();
        results::results_testing::SetWriteFault("a lemez megtelt");
        QString note, title;
        w.Test(3, 3, [&] {
            title = w.q->Chart->Title();
            if (auto* l = w.q->findChild<QLabel*>("RogzitesJelzes")) note = l->text();
        });
        QCOMPARE(title, QString("%         Az eredmény: 100%, jeles (5)"));
        QVERIFY2(note.contains("a lemez megtelt") && note.contains("következő indításkor"),
                 qPrintable(note));
        results::results_testing::SetWriteFault(nullptr);
        Rogzites next(results::Hely{false, w.Db()});
        QCOMPARE(int(next.Tar()->Lista().size()), 1);
    }

    // The school's server away: the record waits here, the note says so, the own copy is
    // kept as ever, and the list of tests tells what still waits.
    void aServerAwayKeepsTheRecordHere() {
        QTemporaryDir none;
        Program w(Topics({3}), "host=" + none.filePath("nincs").toStdString() + " dbname=vemsa");
        w.v->show();
        QString note, status;
        w.Test(3, 1, [&] {
            if (auto* l = w.q->findChild<QLabel*>("RogzitesJelzes")) note = l->text();
            QTimer::singleShot(0, [&] {
                if (auto* d = qobject_cast<TEredmenyeim*>(QApplication::activeModalWidget())) {
                    status = d->Osszegzes->text();
                    d->reject();
                }
            });
            Eredmenyeim(*w.r, w.q.get());
        });
        QVERIFY2(note.contains("az eredmény helyben megőrizve") && note.contains("nem érhető el"),
                 qPrintable(note));
        QVERIFY2(status.contains("1 teszt eredménye") &&
                     status.contains("az eredmény helyben megőrizve"),
                 qPrintable(status));
        QCOMPARE(int(w.r->Szerver()->Varakozok().size()), 1);
        QCOMPARE(int(w.r->Tar()->Lista().size()), 1);
        QCOMPARE(w.r->SzerverIras().hova, results::Iras::Spool);
    }

    // The record's time used is the clock's, and a pause within it is recorded and shown.
    void aPauseIsRecordedWithTheTimeUsed() {
        Program w(Topics({3}));
        w.v->show();
        w.v->Szint->setCurrentIndex(2);
        w.v->BIdoKorlat->setChecked(true);
        w.v->IdoME->SetFieldText("  1");
        w.v->KerdME->SetFieldText("  3");
        QTimer::singleShot(0, w.q.get(), [&] {
            for (int i = 0; i < 5; ++i) {
                w.ora += 6000;
                w.q->Timer1Timer();
            }
            w.ora += 75'000 + 6000;  // stopped for 75 s; then the tick that was due
            w.q->Timer1Timer();
            w.u.answers = {true};
            w.q->UjB->click();
        });
        w.v->StartG->click();
        results::Tar tar(w.Db());
        const auto list = tar.Lista();
        QCOMPARE(int(list.size()), 1);
        const auto r = tar.Betolt(list[0].id);
        QVERIFY(r);
        QCOMPARE(r->idokorlatPerc, 1);
        QVERIFY(r->lejart);
        QCOMPARE(r->idoMp, 111);
        QCOMPARE(r->szunetMp, 75);
        const QString fej = QTextDocumentFragment::fromHtml(Lap(*r).Html()).toPlainText();
        QVERIFY2(fej.contains("1 perc 51 mp (lejárt az idő; a program szünetelt 75 s)"),
                 qPrintable(fej));
    }

    // The editor's preview records nothing, anywhere; its sheet, its note and "Eredményeim"
    // say it was a preview.
    void aPreviewIsNoResult() {
        Program w(Topics({3}), "host=/nincs/ilyen dbname=vemsa", true);
        w.v->show();
        QString note, status, title;
        w.Test(3, 1, [&] {
            if (auto* l = w.q->findChild<QLabel*>("RogzitesJelzes")) note = l->text();
            QTimer::singleShot(0, [&] {
                if (auto* d = qobject_cast<TEredmenyeim*>(QApplication::activeModalWidget())) {
                    status = d->Osszegzes->text();
                    title = d->windowTitle();
                    d->reject();
                }
            });
            Eredmenyeim(*w.r, w.q.get());
        });
        QVERIFY(!w.r->Tar() && !w.r->Szerver());
        QVERIFY(!QFile::exists(QString::fromStdString(w.Db())));
        QVERIFY(!QFile::exists(QString::fromStdString(w.Db()) + ".szerver.spool"));
        QCOMPARE(note, KiprobalasSzoveg());
        QVERIFY2(status.startsWith(KiprobalasSzoveg()), qPrintable(status));
        QCOMPARE(title, QString("Eredményeim – kipróbálás"));
        QVERIFY(w.r->Utolso());
        const QString lap =
            QTextDocumentFragment::fromHtml(Lap(*w.r->Utolso(), w.r->Kiprobalas()).Html())
                .toPlainText();
        QVERIFY2(lap.startsWith("Eredménylap – kipróbálás\n" + KiprobalasSzoveg()),
                 qPrintable(lap));
        QVERIFY(!QTextDocumentFragment::fromHtml(Lap(*w.r->Utolso()).Html())
                     .toPlainText()
                     .contains("kipróbálás"));
    }

    // Printing and saving are there once the test is evaluated, not before.
    void theSheetsToolsComeWithTheEvaluation() {
        Program w(Topics({3}));
        w.v->show();
        QToolButton* print = nullptr;
        for (auto* b : w.q->findChildren<QToolButton*>())
            if (b->text() == "Nyomtatás") print = b;
        QVERIFY(print);
        QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        bool before = true, after = false;
        QTimer::singleShot(0, w.q.get(), [&] {
            before = print->isVisible();
            w.u.answers = {true, true};
            w.q->KiertB->click();
            after = print->isVisible() &&
                    w.q->Chart->geometry().contains(print->mapTo(w.q.get(), QPoint(0, 0)));
            w.q->UjB->click();
        });
        w.v->StartG->click();
        QVERIFY(!before);
        QVERIFY(after);
    }

    // The PDF holds what the window showed, question by question, none cut across pages.
    void thePdfSaysWhatWasShown() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is missing");
        results::Rekord r;
        r.id = "x";
        r.kezdet = "2026-12-16T10:00:00Z";
        r.veg = "2026-12-16T10:12:05Z";
        r.felhasznalo = "kati";
        r.nev = "Kovács Katalin";
        r.bank = "/usr/lib/vemsa/Vemsa.dat";
        r.szint = "Haladó";
        r.idokorlatPerc = 20;
        r.idoMp = 725;
        r.temak = {{0, "Földrajz", 40, 60, 67, "közepes (3)"},
                   {3, "Történelem", 0, 0, 0, "elégtelen (1)"}};
        r.jo = 40;
        r.ossz = 60;
        r.szazalek = 67;
        r.jegy = "közepes (3)";
        for (int i = 0; i < 60; ++i)
            r.kerdesek.push_back(
                {0,
                 i + 10,
                 std::string(64, 'a'),
                 "Melyik folyó a " + std::to_string(i + 1) + ". számú?\nMásodik sor.",
                 {"Tisza " + std::to_string(i + 1), "Duna", "Maros"},
                 i < 40 ? "1" : "2",
                 "1",
                 i < 40});
        QTemporaryDir d;
        const QString pdf = d.filePath("lap.pdf");
        QString error;
        QVERIFY2(Lap(r).Pdf(pdf, error), qPrintable(error));
        if (qEnvironmentVariableIsSet("VEMSA_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("VEMSA_KEEP_PDF"));
        const QString text = PdfText(pdf);
        for (const char* s : {"Eredménylap", "Kovács Katalin (kati)", "2026.12.16.", "Haladó",
                              "/usr/lib/vemsa/Vemsa.dat", "20 perc", "12 perc 5 mp",
                              "Az eredmény: 67%, közepes (3)", "Földrajz", "40/60 helyes, 67%",
                              "Történelem", "0/0, nem volt kérdés", "Összesen"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        // A topic of which nothing was drawn was not failed, in a record written before too.
        QVERIFY2(!text.contains(QStringLiteral("elégtelen")), qPrintable(text.left(600)));
        const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
        QVERIFY(pages.size() > 2);
        QVERIFY(pages.last().contains(QString("%1/%1. oldal").arg(pages.size())));
        // Each question whole on one page, in order: its heading, text and every answer.
        int page = 0;
        for (int i = 0; i < 60; ++i) {
            const QString head = QString::number(i + 1) + ". kérdés";
            while (page < pages.size() && !pages[page].contains(head + " – Földrajz")) ++page;
            QVERIFY2(page < pages.size(), qPrintable(head));
            const QString& p = pages[page];
            const auto at = p.indexOf(head + " – Földrajz – " + (i < 40 ? "helyes" : "hibás"));
            QVERIFY2(at >= 0, qPrintable(head));
            const auto last = p.indexOf("Maros", p.indexOf("Tisza " + QString::number(i + 1), at));
            QVERIFY2(last > at, qPrintable(head + " is cut"));
        }
        // The ticks and the key: question 41 ticked Duna, the right one is Tisza.
        const QString q41 = text.mid(text.indexOf("41. kérdés"), 200);
        QVERIFY2(q41.contains(QRegularExpression("\\[X\\]\\s*Duna\\s")), qPrintable(q41));
        QVERIFY2(q41.contains(QRegularExpression("Tisza 41 – helyes válasz")), qPrintable(q41));
        QVERIFY(!Lap(r).Pdf(d.filePath("nincs/ilyen/mappa.pdf"), error));
        QVERIFY(!error.isEmpty());
    }

    // "Eredményeim" lists the candidate's tests newest first, opens one as its sheet, and
    // describes the progress in words.
    void myResultsListsOpensAndDescribes() {
        QTemporaryDir d;
        const std::string db = d.filePath("e.sqlite").toStdString();
        {
            results::Tar tar(db);
            for (int i = 0; i < 3; ++i) {
                results::Rekord r;
                r.id = "id" + std::to_string(i);
                r.kezdet = r.veg = "2026-12-1" + std::to_string(i) + "T10:00:00Z";
                r.felhasznalo = i == 1 ? "mas" : "kati";
                r.bank = "Vemsa.dat";
                r.szint = "Kezdő";
                r.temak = {{0, "Földrajz", i, 2, 50 * i, "x"}};
                r.szazalek = 50 * i;
                r.kerdesek = {
                    {0, 1, "h", "Kérdés " + std::to_string(i), {"a", "b"}, "1", "1", true}};
                QCOMPARE(tar.Rogzit(r).hova, results::Iras::Adatbazis);
            }
            results::Tar* t = &tar;
            TEredmenyeim w(t, "kati");
            QCOMPARE(w.Lista->model()->rowCount(), 2);
            QCOMPARE(w.Lista->model()->index(0, 0).data().toString(),
                     HelyiIdo("2026-12-12T10:00:00Z"));
            QCOMPARE(w.Lista->model()->index(0, 3).data().toString(), QString("Földrajz"));
            QCOMPARE(w.Lista->model()->index(0, 4).data().toString(), QString("100%"));
            QVERIFY2(w.Haladas->accessibleDescription().contains(
                         "Földrajz: 2 teszt, az első 0%, az utolsó 100%"),
                     qPrintable(w.Haladas->accessibleDescription()));
            std::unique_ptr<QDialog> sheet(w.Megnyit());
            QVERIFY(sheet);
            auto* view = static_cast<TLapNezet*>(sheet.get());
            QVERIFY(view->Szoveg->toPlainText().contains("Kérdés 2"));
            QVERIFY(view->Szoveg->toPlainText().contains("Az eredmény: 100%"));
        }
        TEredmenyeim off(nullptr, "kati");
        QVERIFY(off.Osszegzes->text().contains("ki van kapcsolva"));
        QVERIFY(!off.Megnyitas->isEnabled());
    }

    // The setup window's way in sits in the picture panel, leaves its keyboard order as it
    // was, and Ctrl+E opens the list.
    void theSetupWindowReachesMyResults() {
        Program w(Topics({3}));
        w.v->resize(700, 500);
        w.v->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.v.get()));
        auto* b = w.v->findChild<QToolButton*>("EredmenyeimG");
        QVERIFY(b);
        QCOMPARE(b->parentWidget(), static_cast<QWidget*>(w.v->Kep));
        QVERIFY(w.v->Kep->rect().contains(b->geometry()));
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<TEredmenyeim*>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        QTest::keyClick(w.v.get(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(opened);
    }
    // A store that will not take records gets no promise of the next start, and the note
    // holds the program's Hungarian only; the libraries' English goes to the log.
    void theNoteSaysWhatIsTrueInHungarian() {
        QTemporaryDir dir;
        const std::string db = dir.filePath("e.sqlite").toStdString();
        WriteFile(dir.filePath("e.sqlite"), std::string(8192, 'x'));
        results::Rekord r;
        r.id = results::UjAzonosito();
        results::Tar tar(db);
        const results::Iras helyi = tar.Rogzit(r);
        results::Szerver sz("host=" + dir.filePath("nincs").toStdString() + " dbname=vemsa",
                            db + ".szerver.spool");
        const results::Iras szerver = sz.Rogzit(r);
        QCOMPARE(helyi.hova, results::Iras::Spool);
        QCOMPARE(szerver.hova, results::Iras::Spool);
        QVERIFY2(szerver.uzenet.find("No such file") != std::string::npos, szerver.uzenet.c_str());
        const QString note = Jelzes(helyi, szerver);
        QVERIFY2(note.contains("sérült") && note.contains("vemsa-bank results repair") &&
                     !note.contains("következő indításkor bekerül"),
                 qPrintable(note));
        QVERIFY2(note.contains("nem érhető el") && !note.contains("No such file") &&
                     !note.contains("socket"),
                 qPrintable(note));
        // "Eredményeim" says the same, not that there is no test yet.
        TEredmenyeim d(&tar, "");
        QVERIFY2(d.Osszegzes->text().contains("sérült"), qPrintable(d.Osszegzes->text()));
    }

    // The PDF's text layer holds the letters: a search for "Petőfi" finds it.
    void thePdfsTextHasNoLigatures() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is missing");
        results::Rekord r;
        r.kezdet = r.veg = "2026-12-16T10:00:00Z";
        r.nev = "Petőfi Sándor";
        r.temak = {{0, "Irodalom", 1, 1, 100, "jeles (5)"}};
        r.kerdesek = {{0, 1, "h", "Ki írta a fiúknak?", {"Petőfi", "official"}, "1", "1", true}};
        QTemporaryDir d;
        QString error;
        QVERIFY2(Lap(r).Pdf(d.filePath("lap.pdf"), error), qPrintable(error));
        const QString text = PdfText(d.filePath("lap.pdf"));
        QCOMPARE(text.count("Petőfi"), 3);
        QVERIFY2(text.contains("fiúknak") && text.contains("official"), qPrintable(text));
    }

    // "Mentés PDF-be" starts in the documents folder, or at home when there is none.
    void thePdfIsProposedWhereTheUsersDocumentsAre() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME"), oldConf = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
        const QString none = PdfMappa();
        QDir(home.path()).mkdir("Documents");
        const QString docs = PdfMappa();
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConf);
        QCOMPARE(none, home.path());
        QCOMPARE(docs, home.filePath("Documents"));
    }

    // "Eredményeim" opens with the focus on the newest test's row; Return on a row opens its
    // sheet once, and closing it leaves the list.
    void myResultsOpenOnARowReturnOpensItOnce() {
        QTemporaryDir dir;
        results::Tar tar(dir.filePath("e.sqlite").toStdString());
        for (int i = 0; i < 2; ++i) {
            results::Rekord r;
            r.id = "id" + std::to_string(i);
            r.kezdet = r.veg = "2026-12-1" + std::to_string(i) + "T10:00:00Z";
            QCOMPARE(tar.Rogzit(r).hova, results::Iras::Adatbazis);
        }
        TEredmenyeim d(&tar, "");
        int lapok = 0;
        QString cim;
        d.LapMutat = [&](QDialog& lap) {
            ++lapok;
            cim = lap.windowTitle();
        };
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTRY_VERIFY(d.Lista->hasFocus());
        QCOMPARE(d.Lista->currentIndex().row(), 0);
        QVERIFY(d.Lista->selectionModel()->isRowSelected(0, {}));
        QTest::keyClick(d.Lista, Qt::Key_Down);
        QTest::keyClick(d.Lista, Qt::Key_Return);
        QCOMPARE(lapok, 1);
        QCOMPARE(cim, "Eredménylap – " + HelyiIdo("2026-12-10T10:00:00Z"));
        QVERIFY(d.isVisible());
        // The mouse's way: a double-click on a row, once too.
        const QPoint p = d.Lista->visualRect(d.Lista->model()->index(0, 1)).center();
        QTest::mouseClick(d.Lista->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(d.Lista->viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(lapok, 2);
        QCOMPARE(cim, "Eredménylap – " + HelyiIdo("2026-12-11T10:00:00Z"));
    }

    // The list's date column shows the time whole.
    void theListsDateColumnShowsTheTime() {
        QTemporaryDir dir;
        results::Tar tar(dir.filePath("e.sqlite").toStdString());
        results::Rekord r;
        r.id = "x";
        r.kezdet = r.veg = "2026-12-16T10:44:05Z";
        QCOMPARE(tar.Rogzit(r).hova, results::Iras::Adatbazis);
        TEredmenyeim d(&tar, "");
        const QString text = d.Lista->model()->index(0, 0).data().toString();
        QCOMPARE(text, HelyiIdo(r.kezdet));
        const int margin =
            2 * (d.Lista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, d.Lista) + 1);
        QVERIFY2(d.Lista->columnWidth(0) >= d.Lista->fontMetrics().horizontalAdvance(text) + margin,
                 qPrintable(QString::number(d.Lista->columnWidth(0))));
    }
};

QTEST_MAIN(ResultsUiTest)
#include "results_ui_test.moc"
