// The candidate's two windows wired as the program wires them: Start in the setup window
// draws a test and shows the question window modally, and each leaves the other as it should.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "controls/bar_chart.h"
#include "controls/list_box.h"
#include "controls/masked_edit.h"
#include "controls/track_bar.h"
#include "quiz/kerdes.h"
#include "setup/vemsa0.h"
#include "tests/bank_fixture.h"
#include "tests/gui_fixture.h"

using namespace vemsa;
using namespace vemsa::test;

namespace {

// Both windows over a bank file in a folder of their own, wired as the program wires them.
struct KetAblak {
    QTemporaryDir dir;
    Bank b;
    Beallitasok s;
    FakeUzenetek u;
    std::unique_ptr<TVemsa0> v;
    std::unique_ptr<TKerdes> q;  // a child of v, so released before it

    explicit KetAblak(const Forras& bank) {
        WriteFile(dir.filePath("Vemsa.dat"), Kodol(bank));
        v = std::make_unique<TVemsa0>(b, s, u, dir.path().toStdString() + "/");
        q = std::make_unique<TKerdes>(
            b, s, [this] { return v->TemaKivalasztas(); }, u, v.get());
        v->KerdesMutat = [this] { q->exec(); };
    }
};

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { controls::MagyarFelulet(*QCoreApplication::instance()); }

    // The whole road: Start draws and shows the window modally, Újrakezdés brings the setup
    // window back, and a second Start draws again.
    void startShowsTheWindowModally() {
        KetAblak w(Topics({4, 3, 2}));
        TVemsa0& v = *w.v;
        TKerdes& q = *w.q;
        Bank& b = w.b;
        FakeUzenetek& u = w.u;
        v.show();
        int seen = 0;
        auto inside = [&] {
            if (q.isVisible() && QApplication::activeModalWidget() == &q &&
                q.SorszamT->text() == "1. kérdés" && q.Allapot->maximum() == 5)
                ++seen;
            u.answers = {true};
            q.UjB->click();
        };
        v.KerdME->SetFieldText("  5");
        for (int round = 1; round <= 2; ++round) {
            QTimer::singleShot(0, &q, inside);
            v.StartG->click();
            QCOMPARE(seen, round);
            QVERIFY(q.isHidden());
            QCOMPARE(w.s.KerdesDb, 5);
            QCOMPARE(b.SorsoltDb, 5);
            QVERIFY(v.BIdoKorlat->isChecked());
        }
        v.KilepG->click();  // releases the bank
        QVERIFY(b.Temak.empty() && b.Kerdesek.empty() && b.Sorsolt.empty());
    }

    // The grade cannot be steered from the setup window behind the test: deselecting a topic
    // or pressing Start there through the accessibility interface changes nothing.
    void setupWindowCannotSteerTheTest() {
        KetAblak w(Topics({1, 1}));
        TVemsa0& v = *w.v;
        TKerdes& q = *w.q;
        v.KerdME->SetFieldText("  1");
        v.show();
        QString title;
        QTimer::singleShot(0, &q, [&] {
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(v.TemaList);
            const int drawn = w.b.Sorsolt[0];
            list->tableInterface()->unselectRow(1 - w.b.SorsoltKerdes(0).Tema);
            QAccessibleInterface* start = QAccessible::queryAccessibleInterface(v.StartG);
            start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(w.b.Sorsolt[0], drawn);
            w.u.answers = {true, true};
            q.KiertB->click();  // nothing ticked: 0% on each topic drawn from
            title = q.Chart->Title();
            QCOMPARE(q.Series1->Pontok().size(), 3);
            q.UjB->click();
        });
        v.StartG->click();
        QCOMPARE(title, QString("%         Az eredmény: 0%, elégtelen (1)"));
        QVERIFY(v.TemaList->Selected(0) && v.TemaList->Selected(1));
    }

    // A bank beyond what a candidate can read is shown cut with a mark: the first answers of
    // a question of too many, a text up to its limit and a note of what is left out.
    void textsBeyondTheLimitsAreCutWithAMark() {
        Forras f = Source({std::string(300, 't')}, {Q(0, std::string(5000, 'k'))});
        Edit(f, 0, [](ForrasKerdes& q) {
            for (int i = 0; i < 30; ++i) q.valaszok.push_back({i == 0, "v" + std::to_string(i)});
            q.valaszok[1].szoveg = std::string(1500, 'a');
        });
        f.SzamolDb();
        KetAblak w(f);
        TVemsa0& v = *w.v;
        TKerdes& q = *w.q;
        v.show();
        const QString name = v.TemaList->item(0)->text();
        QVERIFY2(name.startsWith(QString(200, 't') + " … [rövidítve, 300 karakterből]"),
                 qPrintable(name));
        bool seen = false;
        QTimer::singleShot(0, &q, [&] {
            const QString text = q.KerdesM->toPlainText();
            seen = text.startsWith(QString(4000, 'k') + " … [rövidítve, 5000 karakterből]") &&
                   text.endsWith("[A kérdésnek 30 válasza van; csak az első 26 látható.]") &&
                   q.Valaszok->count() == 26 && q.Valaszok->item(0)->text() == "v0" &&
                   q.Valaszok->item(1)->text() ==
                       QString(1000, 'a') + " … [rövidítve, 1500 karakterből]";
            w.u.answers = {true};
            q.UjB->click();
        });
        v.StartG->click();
        QVERIFY(seen);
        v.KilepG->click();
    }

    // A second test over the same questions starts with none of the first test's ticks, and
    // its evaluation counts its own: the marks are the bank's, reached through the drawn test.
    void restartClearsTheTicksOfTheLastTest() {
        KetAblak w(Topics({3}));
        TVemsa0& v = *w.v;
        TKerdes& q = *w.q;
        Bank& b = w.b;
        FakeUzenetek& u = w.u;
        v.KerdME->SetFieldText("  3");  // every question, in both tests
        v.show();
        QStringList titles;
        QList<QList<bool>> shown;
        auto round = [&](bool tick) {
            for (int n = 0; n < 3; ++n) {
                QList<bool> marks;
                for (int i = 0; i < q.Valaszok->count(); ++i) marks << q.Valaszok->Checked(i);
                shown << marks;
                if (tick) {
                    q.Valaszok->setCurrentRow(0);
                    QTest::keyClick(q.Valaszok->viewport(), Qt::Key_Space);
                }
                q.Elore->click();
            }
            u.answers = {true, true};  // evaluate, then leave
            q.KiertB->click();
            titles << q.Chart->Title();
            q.UjB->click();
        };
        QTimer::singleShot(0, &q, [&] { round(true); });
        v.StartG->click();
        QTimer::singleShot(0, &q, [&] { round(false); });
        v.StartG->click();
        QCOMPARE(titles, QStringList({"%         Az eredmény: 100%, jeles (5)",
                                      "%         Az eredmény: 0%, elégtelen (1)"}));
        QCOMPARE(shown.size(), 6);
        for (const QList<bool>& marks : shown) QCOMPARE(marks, QList<bool>({false, false}));
        for (std::size_t i = 0; i < 3; ++i)
            QVERIFY(std::ranges::all_of(b.SorsoltKerdes(i).Jelolt, [](auto m) { return m == 0; }));
    }
};

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
