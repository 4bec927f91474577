// The question window with a drawn test: navigation, ticks, the countdown and the evaluation.
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <numeric>

#include "controls/bar_chart.h"
#include "controls/list_box.h"
#include "controls/masked_edit.h"
#include "controls/track_bar.h"
#include "quiz/kerdes.h"
#include "tests/bank_fixture.h"
#include "tests/gui_fixture.h"
#include "tests/hallgato.h"

using namespace vemsa;
using namespace vemsa::test;

class QuizTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Bank> bank;
    Beallitasok st;
    std::vector<bool> selected;
    FakeUzenetek uz;
    std::unique_ptr<TKerdes> k;
    // The window's clock, in ms: moved by hand, a tick's length at each tick.
    std::int64_t ora = 1'000'000;

    // Three topics of 4, 3 and 2 questions; topics 0 and 2 selected unless told otherwise.
    void Make(std::vector<bool> sel = {true, false, true}) {
        k.reset();
        bank = std::make_unique<Bank>(Load(Topics({4, 3, 2})));
        st = {};
        uz = {};
        selected = std::move(sel);
        k = std::make_unique<TKerdes>(
            *bank, st, [this] { return KivalasztasLista(selected); }, uz);
        k->Ido = [this] { return ora; };
    }
    // Draws n questions (always the same ones) and shows the window as Start does.
    void Begin(int n, bool timed = false, int minutes = 0) {
        st.KerdesDb = n;
        st.VanIdokorlat = timed;
        if (timed) st.IdoPerc = minutes;
        Lcg32 rng;
        Sorsol(*bank, n, KivalasztasLista(selected), rng, [] { return 42u; });
        k->show();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            ora += 6000;
            k->Timer1Timer();
        }
    }
    void Tick(int answer) {
        const QRect r = k->Valaszok->visualItemRect(k->Valaszok->item(answer));
        // The check box sits at the left of the item.
        QTest::mouseClick(k->Valaszok->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + 10, r.center().y()));
    }
    void Evaluate(bool yes = true) {
        uz.answers.push_back(yes);
        k->KiertB->click();
    }

  private slots:
    void initTestCase() { controls::MagyarFelulet(*QCoreApplication::instance()); }
    void init() { Make(); }
    void cleanup() {
        k.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
    }

    void firstShow() {
        QSignalSpy change(k->Allapot, &controls::TTrackBar::Change);
        Begin(5);
        QCOMPARE(change.count(), 0);
        QCOMPARE(k->windowTitle(), QString("Kérdés"));
        QCOMPARE(k->SorszamT->text(), QString("1. kérdés"));
        QCOMPARE(k->Allapot->minimum(), 1);
        QCOMPARE(k->Allapot->maximum(), 5);
        QVERIFY(!k->Vissza->isEnabled());
        QVERIFY(k->Elore->isEnabled());
        QVERIFY(k->KiertB->isEnabled() && !k->Valaszok->Fagyott());
        QVERIFY(k->ErtekPanel->isHidden() && k->Chart->isHidden());
        QCOMPARE(k->KerdesM->toPlainText(), QString("Kérdés 0/0"));
        QCOMPARE(k->Valaszok->count(), 2);
        QCOMPARE(k->Valaszok->item(0)->text(), QString("jó"));
        QCOMPARE(k->HelyesValaszok->count(), 2);
        QVERIFY(k->HelyesValaszok->item(0)->text().isEmpty());
        QCOMPARE(k->KerdPanel->height(), k->height() / 2);
        QVERIFY(!k->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(k->Allapot->width(), k->ToolBar1->width() - 4 * k->Elore->width() - 2);
        // Every control can be named by a screen reader.
        for (QWidget* w : {static_cast<QWidget*>(k->UjB), static_cast<QWidget*>(k->Vissza),
                           static_cast<QWidget*>(k->Allapot), static_cast<QWidget*>(k->Elore),
                           static_cast<QWidget*>(k->KiertB), static_cast<QWidget*>(k->Valaszok)})
            QVERIFY(!w->accessibleName().isEmpty());
        QVERIFY(k->Elore->toolTip().startsWith("Következő kérdés ("));
    }

    void showAfterALaterQuestion() {
        Begin(5);
        k->Elore->click();
        k->Elore->click();
        QCOMPARE(k->SorszamT->text(), QString("3. kérdés"));
        uz.answers = {true};
        k->UjB->click();
        QVERIFY(k->isHidden());
        QSignalSpy change(k->Allapot, &controls::TTrackBar::Change);
        Begin(4);
        QCOMPARE(change.count(), 1);
        QCOMPARE(k->Allapot->Position(), 1);
        QCOMPARE(k->Allapot->maximum(), 4);
        QCOMPARE(k->SorszamT->text(), QString("1. kérdés"));
        QVERIFY(!k->Vissza->isEnabled() && k->Elore->isEnabled());
    }

    void oneQuestionTest() {
        Begin(1);
        QCOMPARE(k->Allapot->minimum(), 1);
        QCOMPARE(k->Allapot->maximum(), 1);
        QVERIFY(!k->Vissza->isEnabled() && !k->Elore->isEnabled());
        QSignalSpy change(k->Allapot, &controls::TTrackBar::Change);
        QTest::keyClick(k->Allapot, Qt::Key_Right);
        QCOMPARE(change.count(), 1);
        QVERIFY(!k->Vissza->isEnabled() && !k->Elore->isEnabled());
        k->hide();
        Begin(3);  // a longer test after it
        QVERIFY(k->Elore->isEnabled());
    }

    void ticksAreStoredAndKept() {
        Begin(3);
        const TKerdesek first = bank->SorsoltKerdes(0);
        Tick(1);
        QCOMPARE(first.Jelolt[1], 1);
        k->Valaszok->setCurrentRow(0);
        QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Space);  // the keyboard ticks too
        QCOMPARE(first.Jelolt[0], 1);
        k->Elore->click();
        QVERIFY(!k->Valaszok->Checked(0) && !k->Valaszok->Checked(1));
        k->Vissza->click();
        QVERIFY(k->Valaszok->Checked(0) && k->Valaszok->Checked(1));
        Tick(1);
        QCOMPARE(first.Jelolt[1], 0);
        // A mark is the bank's own: the same through the list of every question.
        QCOMPARE(bank->Kerdesek[std::size_t(bank->Sorsolt[0])].Jelolt.data(), first.Jelolt.data());
        // Keyboard navigation between questions.
        k->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k.get()));
        QTest::keyClick(k->Valaszok, Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(k->SorszamT->text(), QString("2. kérdés"));
    }

    // Alt+arrows pressed in quick succession, or held down, move one question per press.
    void navigationKeysRepeat() {
        Begin(5);
        k->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k.get()));
        for (int i = 0; i < 4; ++i) QTest::keyClick(k->Valaszok, Qt::Key_Right, Qt::AltModifier);
        QTest::qWait(150);  // no late click comes after the presses
        QCOMPARE(k->SorszamT->text(), QString("5. kérdés"));
        // Held down: a second press before the release.
        QTest::keyPress(k->Valaszok, Qt::Key_Left, Qt::AltModifier);
        QTest::keyPress(k->Valaszok, Qt::Key_Left, Qt::AltModifier);
        QTest::keyRelease(k->Valaszok, Qt::Key_Left, Qt::AltModifier);
        QTest::qWait(150);
        QCOMPARE(k->SorszamT->text(), QString("3. kérdés"));
        QCOMPARE(k->Allapot->Position(), 3);
        // Disabled at the first question, the key does nothing.
        QTest::keyClick(k->Valaszok, Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(k->Valaszok, Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(k->Valaszok, Qt::Key_Left, Qt::AltModifier);
        QTest::qWait(150);
        QCOMPARE(k->Allapot->Position(), 1);
        QVERIFY(!k->Vissza->isEnabled());
    }

    void evaluation() {
        Begin(4);  // from topics 0 and 2 (6 questions)
        for (int q = 0; q < 4; ++q) {
            if (q != 3) Tick(0);  // the first three right, the last one wrong
            if (q < 3) k->Elore->click();
        }
        Evaluate();
        QCOMPARE(uz.kerdesek.size(), qsizetype(1));
        QCOMPARE(uz.kerdesCimek[0], QString("Kiértékelés"));
        QCOMPARE(uz.kerdesek[0], QString("Valóban készen van?"));
        QCOMPARE(uz.kerdesAlapok[0], FakeUzenetek::Alap::Igen);
        QVERIFY(!k->KiertB->isEnabled() && k->Valaszok->Fagyott());
        QVERIFY(!k->ErtekPanel->isHidden() && !k->Chart->isHidden());
        QCOMPARE(k->ErtekPanel->width(), 30);
        QCOMPARE(k->Chart->width(), k->KerdPanel->width() * 2 / 3);
        const auto& s0 = k->Series1->Pontok();
        const auto& s1 = k->Series2->Pontok();
        QCOMPARE(s0.size(), 3);  // topics 0 and 2, then the total
        QCOMPARE(s0[0].cimke, QString("Téma 0"));
        QCOMPARE(s0[1].cimke, QString("Téma 2"));
        QCOMPARE(s0[2].cimke, QString("Összesen"));
        QCOMPARE(s0[2].ertek, 75.0);
        QCOMPARE(s0[2].szin, QColor(185, 185, 0));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(s0[i].ertek + s1[i].ertek, 100.0);
            QCOMPARE(s1[i].szin, QColor(192, 220, 192));
        }
        QCOMPARE(k->Chart->Title(), QString("%         Az eredmény: 75%, jó (4)"));
        QTRY_VERIFY(k->Chart->accessibleDescription().endsWith("; Összesen: 75% (3/4), jó (4)"));
        QVERIFY(k->Chart->accessibleDescription().startsWith("Téma 0: "));
        // The marks stand beside the correct answers, also after navigation.
        QVERIFY(!k->Valaszok->Checked(0) && k->HelyesValaszok->Checked(0));
        k->Vissza->click();
        QVERIFY(k->Valaszok->Checked(0) && k->HelyesValaszok->Checked(0));
    }

    // Restored from maximised, the window and its frame stay inside the work area: the
    // tool bar at the bottom stays on the screen.
    void restoredWindowFitsTheWorkArea() {
        const struct {
            QRect munka;
            QMargins keret;
            QRect hely;
        } esetek[] = {
            {{0, 0, 1024, 768}, {1, 22, 1, 1}, {1, 22, 1022, 745}},
            {{0, 30, 1366, 738}, {4, 26, 4, 4}, {4, 56, 1358, 708}},
            {{100, 0, 1000, 700}, {}, {100, 0, 1000, 700}},
            {{0, 0, 20, 20}, {30, 30, 30, 30}, {30, 30, 1, 1}},  // never a negative size
        };
        for (const auto& e : esetek) {
            const QRect h = TKerdes::NormalHely(e.munka, e.keret);
            QCOMPARE(h, e.hely);
            if (e.hely.width() > 1)  // room for the frame
                QVERIFY(e.munka.contains(h.marginsAdded(e.keret)));
        }
        // Before any frame is seen, the window is sized for a generous one.
        Make({true});
        k->show();
        const QRect munka = k->screen()->availableGeometry();
        QCOMPARE(k->normalGeometry(), TKerdes::NormalHely(munka, TKerdes::kAlapKeret));
        QVERIFY(munka.contains(k->normalGeometry().marginsAdded(TKerdes::kAlapKeret)));
        // Nothing sized for the maximised window keeps the restored one from being narrower,
        // even much narrower (the tool bar's slider once took a fixed width from it).
        QVERIFY2(k->minimumSizeHint().width() <= munka.width() / 2,
                 qPrintable(QString::number(k->minimumSizeHint().width())));
    }

    void evaluationEdges() {
        Make({true, true, false});  // topics 0 and 1, but only topic 0 drawn from below
        st.KerdesDb = 2;
        Lcg32 rng;
        Sorsol(*bank, 2, KivalasztasLista({true, false, false}), rng, [] { return 1u; });
        k->show();
        Tick(0);
        k->Elore->click();
        Tick(0);
        Evaluate();
        const auto& s0 = k->Series1->Pontok();
        QCOMPARE(s0.size(), 3);
        QCOMPARE(s0[0].ertek, 100.0);  // all right
        QCOMPARE(s0[0].szin, QColor(0, 128, 0));
        // A selected topic of which nothing was drawn: an empty column, not a bar at 0 %.
        QVERIFY(s0[1].ures);
        QVERIFY(k->Chart->OszlopUres(1));
        QVERIFY(!k->Chart->OszlopUres(0) && !k->Chart->OszlopUres(2));
        QCOMPARE(k->Chart->Title(), QString("%         Az eredmény: 100%, jeles (5)"));
        // Read with its counts; the topic without questions is not said to be failed.
        QCOMPARE(s0[0].sugo, QString("Téma 0: 100% (2/2), jeles (5)"));
        QCOMPARE(s0[1].sugo, QString("Téma 1: nem volt kérdés"));
        QCOMPARE(s0[2].sugo, QString("Összesen: 100% (2/2), jeles (5)"));
    }

    // Two topics of one name: each bar says which it is.
    void sameNamedTopics() {
        Forras f = Topics({2, 2});
        f.temak.SetNev(1, f.temak[0].nev);
        k.reset();
        bank = std::make_unique<Bank>(Load(f));
        selected = {true, true};
        k = std::make_unique<TKerdes>(
            *bank, st, [this] { return KivalasztasLista(selected); }, uz);
        Begin(4);
        Evaluate();
        const auto& s0 = k->Series1->Pontok();
        QCOMPARE(s0.size(), 3);
        QCOMPARE(s0[0].cimke, QString("Téma 0 (1.)"));
        QCOMPARE(s0[1].cimke, QString("Téma 0 (2.)"));
        QVERIFY(s0[1].sugo.startsWith("Téma 0 (2.): 0% (0/2)"));
    }

    // Enter on a focused tool button presses it.
    void enterPressesAToolButton() {
        Begin(3);
        k->Elore->setFocus();
        QTest::keyClick(k->Elore, Qt::Key_Return);
        QCOMPARE(k->Allapot->Position(), 2);
        k->Vissza->setFocus();
        QTest::keyClick(k->Vissza, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(k->Allapot->Position(), 1);
        QTest::keyClick(k->Elore, Qt::Key_Return, Qt::ControlModifier);  // not a plain Enter
        QCOMPARE(k->Allapot->Position(), 1);
    }

    void evaluationAnsweredNo() {
        Begin(3, true, 5);
        Evaluate(false);
        QVERIFY(k->KiertB->isEnabled() && !k->Valaszok->Fagyott() && k->Timer1->isActive());
        QVERIFY(k->Chart->isHidden());
    }

    void countdownRunsOut() {
        Begin(3, true, 1);
        QCOMPARE(k->Hatra->text(), QString("A hátralévő idő: 1 perc"));
        QVERIFY(k->Timer1->isActive());
        QCOMPARE(k->Timer1->interval(), 6000);
        QCOMPARE(k->ProgressBar1->maximum(), 1);
        QCOMPARE(k->ProgressBar1->value(), 0);
        Ticks(9);
        QVERIFY(k->KiertB->isEnabled());
        Ticks(1);
        QVERIFY(!k->KiertB->isEnabled());
        QVERIFY(uz.kerdesek.empty());  // time-out asks nothing
        QVERIFY(!k->Timer1->isActive());
        QCOMPARE(k->Hatra->text(), QString("Lejárt az idő"));  // the mouse user sees why it ended
        QCOMPARE(k->ProgressBar1->value(), 1);
        QCOMPARE(st.IdoPerc, 0);
        // The next test without a limit shows no bar of this one, and says it has no limit.
        k->hide();
        Begin(3);
        QCOMPARE(k->ProgressBar1->value(), 0);
        QCOMPARE(k->Hatra->text(), QString("időkorlát nélkül"));
    }

    void evaluationByTheButtonStopsTheCountdown() {
        Begin(3, true, 5);
        Ticks(12);
        QCOMPARE(k->Hatra->text(), QString("A hátralévő idő: 4 perc"));
        Evaluate();
        QVERIFY(!k->Timer1->isActive());
        QVERIFY(k->Hatra->text().isEmpty());
        QCOMPARE(k->ProgressBar1->value(), 1);
        QCOMPARE(st.IdoPerc, 4);
        // An untimed test after it.
        uz.answers = {true};
        k->UjB->click();
        Begin(3, false);
        QVERIFY(!k->ProgressBar1->isEnabled());
        QCOMPARE(k->Hatra->text(), QString("időkorlát nélkül"));
        QVERIFY(!k->Timer1->isActive());
        uz.kerdesek.clear();
        Evaluate();
        QCOMPARE(uz.kerdesek.size(), qsizetype(1));  // the button always asks
        QCOMPARE(uz.kerdesCimek[0], QString("Kiértékelés"));
        // And a timed one after that starts afresh.
        uz.answers = {true};
        k->UjB->click();
        Begin(3, true, 2);
        QVERIFY(k->ProgressBar1->isEnabled());
        QCOMPARE(k->ProgressBar1->value(), 0);
        QCOMPARE(k->ProgressBar1->maximum(), 2);
    }

    // The time gone is the clock's, not the ticks': a program stopped (or a machine asleep)
    // for 75 s gains nothing, and the pause is measured.
    void aStoppedProgramGainsNoTime() {
        // The minutes drop by the pause, and the test ends at its limit.
        Begin(3, true, 1);
        QSignalSpy evaluated(k.get(), &TKerdes::Ertekelve);
        Ticks(5);
        QCOMPARE(k->Hatra->text(), QString("A hátralévő idő: 1 perc"));
        ora += 75'000;  // stopped here; the tick that was due comes as it goes on
        Ticks(1);
        QCOMPARE(evaluated.size(), 1);
        QCOMPARE(evaluated[0][1].toBool(), true);
        QVERIFY(uz.kerdesek.empty());
        QCOMPARE(k->ProgressBar1->value(), 1);
        QCOMPARE(st.IdoPerc, 0);
        QCOMPARE(k->HasznaltMs(), 111'000);
        QCOMPARE(k->SzunetMs(), 75'000);
        ora += 30'000;  // the time used ends at the evaluation
        QCOMPARE(k->HasznaltMs(), 111'000);

        // A longer test shows the minutes the pause took; the button, pressed before the
        // first tick after another pause past the limit, ends it as the time-out does.
        Make();
        Begin(3, true, 3);
        QSignalSpy evaluated2(k.get(), &TKerdes::Ertekelve);
        Ticks(5);
        ora += 75'000;
        Ticks(1);
        QCOMPARE(k->Hatra->text(), QString("A hátralévő idő: 2 perc"));
        QCOMPARE(k->ProgressBar1->value(), 1);
        QVERIFY(k->KiertB->isEnabled());
        ora += 120'000;
        k->KiertB->click();
        QVERIFY(uz.kerdesek.empty());  // nothing to confirm: the time is up
        QCOMPARE(evaluated2.size(), 1);
        QCOMPARE(evaluated2[0][1].toBool(), true);
        QCOMPARE(k->Hatra->text(), QString("Lejárt az idő"));
        QCOMPARE(k->ProgressBar1->value(), 3);
        QCOMPARE(k->HasznaltMs(), 231'000);
        QCOMPARE(k->SzunetMs(), 75'000 + 114'000);

        // Ticks that keep time record no pause, also when one comes a little late.
        Make();
        Begin(3, true, 5);
        Ticks(3);
        ora += 5'000;
        Ticks(3);
        Evaluate();
        QCOMPARE(k->SzunetMs(), 0);
        QCOMPARE(k->HasznaltMs(), 41'000);
        QCOMPARE(st.IdoPerc, 5);
    }

    void timeRunsOutWhileABoxIsOpen() {
        for (bool yes : {false, true}) {
            Make();
            Begin(3, true, 1);
            Ticks(9);
            // A real box stands open over the window as the time runs out: it goes.
            QMessageBox box(QMessageBox::NoIcon, "Kiértékelés", "Valóban készen van?",
                            QMessageBox::Yes | QMessageBox::No, k.get());
            uz.whileOpen = [&] {
                box.show();
                Ticks(1);
                QVERIFY(box.isHidden());
            };
            QSignalSpy evaluated(k.get(), &TKerdes::Ertekelve);
            Evaluate(yes);
            QVERIFY(!k->KiertB->isEnabled());
            QVERIFY(!k->Timer1->isActive());
            QCOMPARE(k->Chart->Title(), QString("%         Az eredmény: 0%, elégtelen (1)"));
            // Evaluated once, at the time-out, whatever the box's answer; the window says so.
            QCOMPARE(evaluated.size(), 1);
            QCOMPARE(evaluated[0][1].toBool(), true);
            QCOMPARE(k->Hatra->text(), QString("Lejárt az idő"));
        }
        // The restart box: time runs out behind it, and Yes still closes the window.
        Make();
        Begin(3, true, 1);
        Ticks(9);
        uz.whileOpen = [this] { Ticks(1); };
        uz.answers = {true};
        k->UjB->click();
        QVERIFY(!k->KiertB->isEnabled());
        QVERIFY(k->isHidden());
    }

    void restartAnsweredNoThenYes() {
        Begin(3, true, 5);
        k->Elore->click();
        uz.answers = {false};
        k->UjB->click();
        QCOMPARE(uz.kerdesCimek.back(), QString("Újrakezdés vagy kilépés"));
        QCOMPARE(uz.kerdesek.back(), QString("Valóban új tesztet kezd vagy kilép?"));
        QCOMPARE(uz.kerdesAlapok.back(), FakeUzenetek::Alap::Igen);
        QVERIFY(k->isVisible() && k->Timer1->isActive());
        QCOMPARE(k->SorszamT->text(), QString("2. kérdés"));
        uz.answers = {true};
        k->UjB->click();
        QVERIFY(k->isHidden());
        QCOMPARE(k->result(), int(QDialog::Rejected));
        QVERIFY(!k->Timer1->isActive());  // a hidden test does not run on
        QTest::keyClick(k.get(), Qt::Key_Escape);
    }

    // Every test starts on the first answer with the keyboard focus in the answer list, so
    // Space ticks it at once, wherever the focus was left in the test before.
    void focusStartsOnTheFirstAnswer() {
        for (int round = 0; round < 2; ++round) {
            Begin(3);
            k->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(k.get()));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(k->Valaszok));
            QCOMPARE(k->Valaszok->currentRow(), 0);
            QVERIFY(k->Valaszok->selectedItems().isEmpty());
            QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Space);
            QCOMPARE(bank->SorsoltKerdes(0).Jelolt[0], 1);
            k->Allapot->setFocus();  // left on the slider
            uz.answers = {true};
            k->UjB->click();
        }
    }

    // Answers show every line (the bank's CR LF) and every byte as the bank's code page
    // reads it; evaluated answers stay readable, frozen, beside rows of the same height.
    void answersShowEveryLine() {
        k.reset();
        bank = std::make_unique<Bank>(Load(Source(
            {"T"}, {Q(0, "K\x81rd\xE9s\r\nm\xE1sodik sor",
                      {"+Els\xF5 sor\r\nM\xE1sodik sor", "-" + std::string(300, 'x'), "-r"})})));
        selected = {true};
        k = std::make_unique<TKerdes>(
            *bank, st, [this] { return KivalasztasLista(selected); }, uz);
        Begin(1);
        QCOMPARE(k->KerdesM->toPlainText(), QString::fromUtf8("K\u0081rdés\nmásodik sor"));
        QCOMPARE(k->Valaszok->item(0)->text(), QString("Első sor\nMásodik sor"));
        const int single = k->Valaszok->visualItemRect(k->Valaszok->item(2)).height();
        QVERIFY(k->Valaszok->visualItemRect(k->Valaszok->item(0)).height() >= 2 * single - 2);
        QVERIFY(k->Valaszok->visualItemRect(k->Valaszok->item(1)).height() > single);
        // A line parts every answer from the next: where a long one ends shows.
        const QImage img = k->Valaszok->viewport()->grab().toImage();
        const QRgb line = k->Valaszok->palette().color(QPalette::Mid).rgb();
        auto lined = [&](int y) {
            int n = 0;
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == line;
            return n;
        };
        for (int i = 0; i < 2; ++i) {
            const QRect r = k->Valaszok->visualItemRect(k->Valaszok->item(i));
            QVERIFY2(lined(r.bottom()) >= r.width() * 9 / 10,
                     qPrintable(QString::number(lined(r.bottom()))));
            QVERIFY(lined(r.center().y()) < r.width() / 2);
        }
        Evaluate();
        QVERIFY(k->Valaszok->isEnabled() && k->HelyesValaszok->isEnabled());
        QTRY_COMPARE(k->HelyesValaszok->visualItemRect(k->HelyesValaszok->item(0)).height(),
                     k->Valaszok->visualItemRect(k->Valaszok->item(0)).height());
        QCOMPARE(k->HelyesValaszok->visualItemRect(k->HelyesValaszok->item(2)).top(),
                 k->Valaszok->visualItemRect(k->Valaszok->item(2)).top());
        Tick(2);  // frozen
        QCOMPARE(bank->SorsoltKerdes(0).Jelolt[2], 0);
    }

    // Characters the code page lacks, stored as references, show as themselves; a reference
    // meant literally ("&#38;#960;") shows as written.
    void charactersOutsideTheCodePage() {
        k.reset();
        bank = std::make_unique<Bank>(
            Load(Source({"T"}, {Q(0, "Mennyi &#960;? x&#178; + H&#8322;O\r\n&#38;#960; &amp;",
                                  {"+&#8776; 3,14", "-&#8730;2 &#128578;"})})));
        selected = {true};
        k = std::make_unique<TKerdes>(
            *bank, st, [this] { return KivalasztasLista(selected); }, uz);
        Begin(1);
        QCOMPARE(k->KerdesM->toPlainText(), QString::fromUtf8("Mennyi π? x² + H₂O\n&#960; &amp;"));
        QCOMPARE(k->Valaszok->item(0)->text(), QString::fromUtf8("≈ 3,14"));
        QCOMPARE(k->Valaszok->item(1)->text(), QString::fromUtf8("√2 🙂"));
        Evaluate();
        QCOMPARE(k->HelyesValaszok->count(), 2);
    }

    // What an accessibility client can learn: nothing of the correct answers before the
    // evaluation; the new question, the time and the evaluation as they come (the events
    // themselves reach the bus only on a desktop: the end-to-end run listens for them);
    // after the evaluation each answer with its correctness.
    // What a screen reader hears: the new question, the time and the result from the window
    // itself, wherever the focus is.
    void screenReader() {
        Hallgato h(k.get());
        Begin(2, true, 2);
        k->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k.get()));
        auto texts = [](QWidget* w) {
            QStringList out;
            // A fresh read: off a desktop the cached items do not hear of new rows.
            QAccessible::deleteAccessibleInterface(
                QAccessible::uniqueId(QAccessible::queryAccessibleInterface(w)));
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w);
            for (int i = 0; i < list->childCount(); ++i) {
                QAccessibleInterface* c = list->child(i);
                out << c->text(QAccessible::Name) + (c->state().checked ? "[x]" : "[ ]");
            }
            return out;
        };
        // The description of the focused object, where a screen reader hears a change.
        auto last = [] {
            QWidget* f = QApplication::focusWidget();
            if (auto* list = qobject_cast<controls::TCheckListBox*>(f))
                return list->currentItem()
                           ? list->currentItem()->data(Qt::AccessibleDescriptionRole).toString()
                           : QString();
            return f ? f->accessibleDescription() : QString();
        };
        QTRY_COMPARE(k->SorszamT->accessibleName(), "1. kérdés: " + k->KerdesM->toPlainText());
        // The topics the test was drawn from, once the window is active.
        QTRY_COMPARE(h.Db(), 1);
        QCOMPARE(h.Hallott(), QStringList{"2 témakör: Téma 0, Téma 2. 2 kérdés."});
        QCOMPARE(last(), QString("nincs bejelölve"));
        QCOMPARE(texts(k->HelyesValaszok), (QStringList{"[ ]", "[ ]"}));
        k->Elore->click();
        QCOMPARE(last(), QString("nincs bejelölve"));
        QCOMPARE(h.Hallott(), QStringList{"2. kérdés: " + k->KerdesM->toPlainText()});
        // A ticked answer is said ticked by its state, an unticked one by its description.
        QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Space);
        QCOMPARE(last(), QString());
        QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Space);
        QCOMPARE(last(), QString("nincs bejelölve"));
        // The answer's own accessibility action ticks it, and says so.
        QAccessible::deleteAccessibleInterface(
            QAccessible::uniqueId(QAccessible::queryAccessibleInterface(k->Valaszok)));
        QAccessibleInterface* second =
            QAccessible::queryAccessibleInterface(k->Valaszok)->tableInterface()->cellAt(1, 0);
        QVERIFY(second->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        second->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(k->Valaszok->Checked(1) && !k->Valaszok->Checked(0));
        QVERIFY(k->Valaszok->selectedItems().isEmpty());
        QCOMPARE(k->Valaszok->currentRow(), 1);
        QVERIFY(second->state().checked);
        QCOMPARE(last(), QString());
        Ticks(10);
        QCOMPARE(h.Hallott(),
                 QStringList{"Figyelem, az idő hamarosan lejár! A hátralévő idő: 1 perc"});
        QCOMPARE(texts(k->HelyesValaszok), (QStringList{"[ ]", "[ ]"}));
        QCOMPARE(texts(k->Valaszok), (QStringList{"jó[ ]", "rossz[x]"}));
        // Focus elsewhere: the words go there.
        k->KerdesM->setFocus();
        Ticks(10);  // time is up
        const QStringList vege = h.Hallott();
        QCOMPARE(vege.size(), 1);
        QVERIFY2(vege[0].startsWith("Lejárt az idő. Kiértékelve. Az eredmény: 0%"),
                 qPrintable(vege[0]));
        QCOMPARE(texts(k->HelyesValaszok),
                 (QStringList{"1. válasz: helyes[x]", "2. válasz: nem helyes[ ]"}));
        QCOMPARE(texts(k->Valaszok),
                 (QStringList{"jó (helyes válasz)[ ]", "rossz (nem helyes válasz)[x]"}));
        // "nincs bejelölve" speaks of the candidate's marks only, never of the key's.
        QCOMPARE(k->Valaszok->item(0)->data(Qt::AccessibleDescriptionRole).toString(),
                 "nincs bejelölve");
        QVERIFY(
            k->HelyesValaszok->item(1)->data(Qt::AccessibleDescriptionRole).toString().isEmpty());
        // The candidate stays on the answer they were at.
        QCOMPARE(k->Valaszok->currentRow(), 1);
    }

    // The first question is in the window's texts as it is shown, which a screen reader says
    // as the window becomes active, however late it comes to the focus; once, not again on
    // the answers. The result of an evaluation is said by the window, from any focus.
    void firstQuestionIsToldBeforeTheFocusArrives() {
        Begin(2);
        QVERIFY(!k->isActiveWindow());
        const QString told = "1. kérdés: " + k->KerdesM->toPlainText();
        QCOMPARE(k->SorszamT->accessibleName(), told);
        QVERIFY(!k->Valaszok->accessibleDescription().contains(told));
        QCOMPARE(k->Valaszok->item(0)->data(Qt::AccessibleDescriptionRole).toString(),
                 QString("nincs bejelölve"));
        k->Elore->click();
        QCOMPARE(k->SorszamT->accessibleName(), "2. kérdés: " + k->KerdesM->toPlainText());
        k->Vissza->click();
        k->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k.get()));
        QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Down);
        for (bool answers : {true, false}) {
            if (!answers) {
                Make();
                Begin(2);
                k->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(k.get()));
            }
            Hallgato h(k.get());
            (answers ? static_cast<QWidget*>(k->Valaszok) : k->KerdesM)->setFocus();
            Evaluate();
            const QStringList said = h.Hallott();
            QCOMPARE(said.size(), 1);
            QVERIFY2(said[0].startsWith("Kiértékelve. Az eredmény: "), qPrintable(said[0]));
        }
    }

    // Another question puts the keys where the reader goes, the answers, from the question
    // text; on the slider they stay for its arrows.
    void keysFollowTheReaderToTheAnswers() {
        Begin(3);
        k->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k.get()));
        k->KerdesM->setFocus();
        QTest::keyClick(k.get(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(k->SorszamT->text(), QString("2. kérdés"));
        QCOMPARE(QApplication::focusWidget(), k->Valaszok);
        QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Space);
        QVERIFY(k->Valaszok->Checked(0));
        k->Allapot->setFocus();
        QTest::keyClick(k->Allapot, Qt::Key_Right);
        QCOMPARE(k->SorszamT->text(), QString("3. kérdés"));
        QCOMPARE(QApplication::focusWidget(), k->Allapot);
    }

    // Warnings before the time runs out, at half time (10 minutes or more), 5 and 1 minutes
    // left, even when a minute was skipped; Ctrl+I says the time left from anywhere.
    void timeIsToldAndWarned_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QList<int>>("steps");  // minutes to let pass, one at a time
        QTest::addColumn<QStringList>("heard");
        const QString m = "A hátralévő idő: %1 perc";
        QTest::newRow("12 minutes") << 12 << QList<int>{1, 5, 1, 4}
                                    << QStringList{m.arg(11), "Az idő fele letelt. " + m.arg(6),
                                                   "Figyelem, kevés az idő! " + m.arg(5),
                                                   "Figyelem, az idő hamarosan lejár! " + m.arg(1)};
        QTest::newRow("9 minutes: no half time")
            << 9 << QList<int>{4, 1}
            << QStringList{m.arg(5).prepend("Figyelem, kevés az idő! "), m.arg(4)};
        QTest::newRow("asleep past 5")
            << 12 << QList<int>{9} << QStringList{"Figyelem, kevés az idő! " + m.arg(3)};
    }
    void timeIsToldAndWarned() {
        QFETCH(int, limit);
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, heard);
        Hallgato h(k.get());
        Begin(2, true, limit);
        k->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k.get()));
        QTRY_COMPARE(h.Db(), 1);  // the topics
        h.Hallott();
        k->KerdesM->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(h.Hallott(), QStringList{QString("Hátralévő idő: %1 perc").arg(limit)});
        QStringList said;
        for (int perc : steps) {
            ora += perc * 60000;
            k->Timer1Timer();
            said << h.Hallott();
        }
        QCOMPARE(said, heard);
        // The bar is read by its name, the minutes gone; its bare percentage is not spoken.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(k->ProgressBar1);
        QCOMPARE(bar->role(), QAccessible::StaticText);
        QVERIFY(!bar->valueInterface());
        QCOMPARE(bar->text(QAccessible::Name),
                 QString("Az eltelt idő: %1 perc, a korlát %2 perc")
                     .arg(std::accumulate(steps.begin(), steps.end(), 0))
                     .arg(limit));
        uz.answers = {true};
        k->UjB->click();
    }

    // Every answer says whether it is ticked where the keyboard comes to it; words given to
    // an answer do not stay on it once the keyboard has left.
    void everyAnswerTellsItsTick() {
        Begin(2);
        k->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k.get()));
        auto said = [&](int i) {
            return k->Valaszok->item(i)->data(Qt::AccessibleDescriptionRole).toString();
        };
        QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Down);
        QCOMPARE(said(0), QString("nincs bejelölve"));
        QCOMPARE(said(1), QString("nincs bejelölve"));
        QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Space);
        QCOMPARE(said(1), QString());  // ticked: its state says so
        QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Up);
        Tick(0);
        QCOMPARE(said(0), QString());
        Tick(0);
        QCOMPARE(said(0), QString("nincs bejelölve"));
        // Another question and back: the stored ticks are told the same way.
        k->Elore->click();
        k->Vissza->click();
        QTest::keyClick(k->Valaszok->viewport(), Qt::Key_Down);
        QCOMPARE(said(0), QString("nincs bejelölve"));
        QCOMPARE(said(1), QString());
    }

    // A mouse user sees where the keyboard is: a tool button's focus frame is drawn solid in
    // the selection colour, two pixels wide (the setup window's tabs: setup_test.cpp).
    void focusFramesAreVisible() {
        auto frame = [](QWidget* w, const QRect& part) {
            const QImage img = w->grab(part).toImage();
            const QRgb c = w->palette().color(QPalette::Highlight).rgb();
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
            return n;
        };
        Begin(2);
        k->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k.get()));
        k->KiertB->setFocus(Qt::TabFocusReason);
        const QRect b = k->KiertB->rect();
        QVERIFY2(frame(k->KiertB, b) >= b.width() + b.height(),
                 qPrintable(QString::number(frame(k->KiertB, b))));
        k->Valaszok->setFocus(Qt::TabFocusReason);
        QCOMPARE(frame(k->KiertB, b), 0);
    }

    // Tab goes from the answers along the tool bar, then to the question text before the tool
    // bar comes round again; after the evaluation the chart stands between them.
    void tabOrder() {
        Begin(3);
        k->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(k.get()));
        auto walk = [&](int n) {
            QList<QWidget*> out;
            for (int i = 0; i < n; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                out << QApplication::focusWidget();
            }
            return out;
        };
        using W = QList<QWidget*>;
        // Vissza is disabled at the first question.
        QCOMPARE(walk(6), (W{k->UjB, k->Allapot, k->Elore, k->KiertB, k->KerdesM, k->Valaszok}));
        Evaluate();
        k->Valaszok->setFocus(Qt::TabFocusReason);
        QCOMPARE(walk(6), (W{k->UjB, k->Allapot, k->Elore, k->KerdesM, k->Chart, k->Valaszok}));
    }

    // Kiértékelés pressed through the accessibility interface returns at once; the question
    // box opens from the event loop (Start: setup_test.cpp).
    void accessiblePressDoesNotWait() {
        Begin(2);
        QAccessibleInterface* kiert = QAccessible::queryAccessibleInterface(k->KiertB);
        kiert->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(uz.kerdesek.empty());
        QTRY_COMPARE(uz.kerdesek.size(), qsizetype(1));
        QVERIFY(!k->KiertB->isEnabled());
    }

    // Some window managers offer a minimise button the window does not ask for: minimised,
    // the test comes straight back, since the setup window waiting behind it would go too.
    void minimisedWindowComesBack() {
        Begin(2);
        QVERIFY(QTest::qWaitForWindowExposed(k.get()));
        k->setWindowState(k->windowState() | Qt::WindowMinimized);
        QTRY_VERIFY(!(k->windowState() & Qt::WindowMinimized));
        QVERIFY(k->isVisible() && (k->windowState() & Qt::WindowMaximized));
    }

    void escapeDoesNotLeaveTheTest() {
        Begin(2);
        QTest::keyClick(k.get(), Qt::Key_Escape);
        QVERIFY(k->isVisible());
        uz.answers = {true};
        k->UjB->click();
    }
};

QTEST_MAIN(QuizTest)
#include "quiz_test.moc"
