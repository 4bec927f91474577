// The setup window driven as a candidate would, on a bank written to a temporary folder.
#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <memory>

#include "controls/list_box.h"
#include "controls/masked_edit.h"
#include "controls/up_down.h"
#include "setup/layout.h"
#include "setup/vemsa0.h"
#include "tests/gui_fixture.h"
#include "tests/hallgato.h"

using namespace vemsa;
using namespace vemsa::test;

class SetupTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Bank> bank;
    std::unique_ptr<Beallitasok> st;
    std::unique_ptr<FakeUzenetek> uz;
    std::unique_ptr<TVemsa0> w;
    int shown = 0;

    // A fresh window on the bank in `dir`, shown.
    void Open() {
        w.reset();
        bank = std::make_unique<Bank>();
        st = std::make_unique<Beallitasok>();
        uz = std::make_unique<FakeUzenetek>();
        w = std::make_unique<TVemsa0>(*bank, *st, *uz, dir.path().toStdString() + "/");
        shown = 0;
        w->KerdesMutat = [this] { ++shown; };
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    void ClickTopic(int t, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(w->TemaList->viewport(), Qt::LeftButton, mods,
                          w->TemaList->visualItemRect(w->TemaList->item(t)).center());
    }
    void CheckCaptions(int available, const char* kezdo, const char* halado, int pos) {
        QCOMPARE(st->ElerhetoDb, available);
        QCOMPARE(w->Kkerdesek->text(), QString(kezdo));
        QCOMPARE(w->HKerdesek->text(), QString(halado));
        QCOMPARE(w->KerdUD->Max(), available);
        QCOMPARE(w->KerdUD->Position(), pos);
        QCOMPARE(w->StartG->isEnabled(), available != 0);
        // The fixed levels' tabs tell a screen reader what the level asks.
        QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(w->Szint->tabBar());
        QCOMPARE(tabs->child(0)->text(QAccessible::Description), "45 perc, " + QString(kezdo));
        QCOMPARE(tabs->child(1)->text(QAccessible::Description), "45 perc, " + QString(halado));
    }

  private slots:
    void initTestCase() { controls::MagyarFelulet(*QCoreApplication::instance()); }
    void init() {
        WriteFile(dir.filePath("Vemsa.dat"), Kodol(Topics({12, 25})));
        Open();
    }
    void cleanup() { w.reset(); }

    void opensWithEveryTopicSelected() {
        QCOMPARE(w->windowTitle(), QString("Vemsa"));
        QCOMPARE(w->TemaList->count(), 2);
        QCOMPARE(w->TemaList->item(1)->text(), QString("Téma 1"));
        QVERIFY(w->TemaList->Selected(0) && w->TemaList->Selected(1));
        CheckCaptions(37, "20 kérdés", "30 kérdés", 30);
        QCOMPARE(w->KerdME->FieldText(), QString(" 30"));
        QCOMPARE(w->IdoME->FieldText(), QString(" 30"));
        QCOMPARE(w->Szint->currentWidget(), w->Hangolas);
        QVERIFY(uz->hibak.empty());
        // Start takes no focus: its key is said with the topic list and as its own shortcut.
        QVERIFY(QAccessible::queryAccessibleInterface(w->TemaList)
                    ->text(QAccessible::Description)
                    .endsWith("A teszt indítása: Alt+S"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w->StartG)->text(QAccessible::Accelerator),
                 QString("Alt+S"));
    }

    // A topic name wider than the list shows whole in its tooltip, under the mouse or on
    // the keyboard's move onto it; one that fits has none.
    void longTopicNameInATooltip() {
        Forras f = Topics({1, 1});
        f.temak.SetNev(1, std::string(30, 'x') + " hossz\xFA n\xE9v " + std::string(30, 'y'));
        WriteFile(dir.filePath("Vemsa.dat"), Kodol(f));
        Open();
        auto tip = [this](int t) {
            QToolTip::hideText();
            const QRect r = w->TemaList->visualItemRect(w->TemaList->item(t));
            QHelpEvent help(QEvent::ToolTip, r.center(),
                            w->TemaList->viewport()->mapToGlobal(r.center()));
            QApplication::sendEvent(w->TemaList->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tip(0), QString());
        QCOMPARE(tip(1), w->TemaList->item(1)->text());
        QVERIFY(tip(1).contains("hosszú név"));
        // The keyboard: moving onto the long name shows it, onto the short one hides it.
        QToolTip::hideText();
        w->TemaList->setFocus();
        w->TemaList->setCurrentRow(0);
        QTest::keyClick(w->TemaList, Qt::Key_Down);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), w->TemaList->item(1)->text());
        QTest::keyClick(w->TemaList, Qt::Key_Up);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void topicSelectionFollowsTheUser() {
        ClickTopic(0);
        QVERIFY(!w->TemaList->Selected(1));
        CheckCaptions(12, "12 kérdés", "12 kérdés", 12);
        ClickTopic(1, Qt::ControlModifier);
        CheckCaptions(37, "20 kérdés", "30 kérdés", 30);
        w->Egyseg->click();
        CheckCaptions(0, "0 kérdés", "0 kérdés", 0);
        w->Mindg->click();
        CheckCaptions(37, "20 kérdés", "30 kérdés", 30);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        CheckCaptions(0, "0 kérdés", "0 kérdés", 0);
        QVERIFY(!w->TemaList->Selected(0) && !w->TemaList->Selected(1));
    }

    // A screen reader hears each topic's state and the count where the keyboard comes to it,
    // and a change where the keyboard stays (Ctrl+Space, Esc, Mind) from the window itself.
    void topicSelectionIsSpoken() {
        Hallgato h(w.get());
        auto said = [&](int t) {
            return w->TemaList->item(t)->data(Qt::AccessibleDescriptionRole).toString();
        };
        QVERIFY(w->TemaList->accessibleDescription().contains("Ctrl+nyilak és Ctrl+Szóköz"));
        // Nothing between a page's fields and the tabs is said as the focus enters them.
        for (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w->BIdoKorlat);
             i && i->object() != w->Szint; i = i->parent())
            QVERIFY2(i->role() != QAccessible::LayeredPane, qPrintable(i->text(QAccessible::Name)));
        w->TemaList->setFocus();
        w->TemaList->setCurrentRow(1);
        QTest::keyClick(w->TemaList, Qt::Key_Up);  // selects topic 0 alone
        QCOMPARE(said(0), QString("kijelölve. 1 témakör kijelölve, 12 kérdés"));
        QCOMPARE(said(1), QString("nincs kijelölve. 1 témakör kijelölve, 12 kérdés"));
        QCOMPARE(h.Hallott(), QStringList());  // the item moved to says it
        QTest::keyClick(w->TemaList, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(w->TemaList->currentRow(), 1);
        QTest::keyClick(w->TemaList, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(h.Hallott(), QStringList{"Téma 1, kijelölve. 2 témakör kijelölve, 37 kérdés"});
        QTest::keyClick(w->TemaList, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(h.Hallott(),
                 QStringList{"Téma 1, nincs kijelölve. 1 témakör kijelölve, 12 kérdés"});
        QTest::keyClick(w->TemaList, Qt::Key_Escape);
        QCOMPARE(h.Hallott(), QStringList{"0 témakör kijelölve, 0 kérdés"});
        QCOMPARE(said(0), QString("nincs kijelölve. 0 témakör kijelölve, 0 kérdés"));
        w->Mindg->click();
        QCOMPARE(h.Hallott(), QStringList{"2 témakör kijelölve, 37 kérdés"});
        QCOMPARE(said(1), QString("kijelölve. 2 témakör kijelölve, 37 kérdés"));
    }

    // The minute and question fields are heard as numbers, as the focus comes and at each
    // change, by the arrow keys or typing.
    void numberFieldsAreSpokenAsNumbers() {
        Hallgato h(w.get());
        QCOMPARE(w->IdoME->accessibleDescription(), QString("30 perc"));
        QCOMPARE(w->KerdME->accessibleDescription(), QString("30 kérdés"));
        w->IdoME->setFocus();
        QTest::keyClick(w->IdoME, Qt::Key_Up);
        QCOMPARE(h.Hallott(), QStringList{"31 perc"});
        QCOMPARE(w->IdoME->accessibleDescription(), QString("31 perc"));
        QTest::keyClick(w->IdoME, Qt::Key_Home);
        QTest::keyClicks(w->IdoME, "005");
        QCOMPARE(h.Hallott().last(), QString("5 perc"));
        w->KerdME->setFocus();
        QTest::keyClick(w->KerdME, Qt::Key_Down);
        QCOMPARE(h.Hallott(), QStringList{"29 kérdés"});
        // A change the candidate did not make in the field is not said as the field's.
        w->TemaList->setFocus();
        w->Egyseg->click();
        QCOMPARE(h.Hallott(), QStringList{"0 témakör kijelölve, 0 kérdés"});
    }

    void start_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<bool>("onlyFirst");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("kerdesDb");
        QTest::addColumn<int>("idoPerc");
        QTest::newRow("Kezdő") << 0 << true << false << ""
                               << "" << 20 << 45;
        QTest::newRow("Haladó") << 1 << true << false << ""
                                << "" << 30 << 45;
        QTest::newRow("Haladó, 12 available") << 1 << true << true << ""
                                              << "" << 12 << 45;
        QTest::newRow("custom") << 2 << true << false << " 90"
                                << " 25" << 25 << 90;
        QTest::newRow("custom, 12 available") << 2 << true << true << " 90"
                                              << " 25" << 12 << 90;
        QTest::newRow("custom, empty and 0") << 2 << true << false << "   "
                                             << "  0" << 1 << 1;
        // Typed minutes keep to the spinner's range.
        QTest::newRow("custom, 999 minutes") << 2 << true << false << "999"
                                             << "  5" << 5 << 180;
        QTest::newRow("untimed Kezdő keeps the minutes left") << 0 << false << false << ""
                                                              << "" << 20 << 7;
        QTest::newRow("untimed custom") << 2 << false << false << "  3"
                                        << " 17" << 17 << 7;
    }
    void start() {
        QFETCH(int, page);
        QFETCH(bool, timed);
        QFETCH(bool, onlyFirst);
        QFETCH(QString, minutes);
        QFETCH(QString, count);
        if (onlyFirst) ClickTopic(0);
        st->IdoPerc = 7;  // what an earlier timed test left
        w->Szint->setCurrentIndex(page);
        w->BIdoKorlat->setChecked(timed);
        QCOMPARE(w->IdoME->isVisibleTo(w->Hangolas), timed);
        if (!minutes.isEmpty()) w->IdoME->SetFieldText(minutes);
        if (!count.isEmpty()) w->KerdME->SetFieldText(count);
        w->StartGClick();
        QTEST(st->KerdesDb, "kerdesDb");
        QTEST(st->IdoPerc, "idoPerc");
        QCOMPARE(shown, 1);
        QCOMPARE(bank->SorsoltDb, st->KerdesDb);
        // Back from the question window nothing about the time limit changes.
        QCOMPARE(w->BIdoKorlat->isChecked(), timed);
        QCOMPARE(st->VanIdokorlat, timed);
    }

    // Minutes typed above the spinner's maximum come down to it as the field is left.
    void typedMinutesKeepToTheSpinnersRange() {
        w->Szint->setCurrentWidget(w->Hangolas);
        w->BIdoKorlat->setChecked(true);
        w->IdoME->setFocus();
        w->IdoME->setCursorPosition(0);
        QTest::keyClicks(w->IdoME, "999");
        QCOMPARE(w->IdoME->Ertek(), 999);
        QTest::keyClick(w->IdoME, Qt::Key_Return);
        QCOMPARE(w->IdoME->FieldText(), QString("180"));
        QCOMPARE(w->IdoUD->Position(), 180);
    }

    void startNeedsSomethingToDraw() {
        w->IdoME->SetFieldText("   ");
        QVERIFY(!w->StartG->isEnabled());
        ClickTopic(1);  // a change of selection brings it back
        QVERIFY(w->StartG->isEnabled());
        w->Egyseg->click();
        w->KerdME->setFocus();
        w->KerdME->setCursorPosition(0);
        QTest::keyClicks(w->KerdME, "5");
        QVERIFY(!w->StartG->isEnabled());
        w->StartGClick();
        QCOMPARE(shown, 0);
        QCOMPARE(bank->SorsoltDb, 0);
    }

    void drawingErrorIsShownAndTheProgramGoesOn() {
        delete w->TemaList->takeItem(1);  // the list no longer has topic 1
        w->StartG->click();
        QCOMPARE(shown, 0);
        QCOMPARE(uz->hibak.size(), qsizetype(1));
        QVERIFY(uz->hibak[0].contains("index"));
        QVERIFY(w->isVisible());
    }

    // Back from the question window the setup window is active again, with the focus where
    // the candidate left it.
    void focusComesBackAfterATest() {
        w->KerdME->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->KerdesMutat = [this] {
            QDialog d(w.get());
            auto* edit = new QLineEdit(&d);
            QTimer::singleShot(0, &d, [&] {
                edit->setFocus();
                d.activateWindow();
                d.reject();
            });
            d.exec();
        };
        w->StartGClick();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(w.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->KerdME));
    }

    // A mouse user sees where the keyboard is: a tab's focus frame is drawn solid in the
    // selection colour, two pixels wide.
    void tabFocusFrameIsVisible() {
        QTabBar* tabs = w->Szint->tabBar();
        tabs->setFocus(Qt::TabFocusReason);
        QVERIFY(tabs->hasFocus());
        const QRect tab = tabs->tabRect(tabs->currentIndex());
        const QImage img = tabs->grab(tab).toImage();
        const QRgb c = tabs->palette().color(QPalette::Highlight).rgb();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
        QVERIFY2(n >= tab.width() + tab.height(), qPrintable(QString::number(n)));
    }

    // Start pressed through the accessibility interface returns at once; the question window
    // opens from the event loop.
    void accessibleStartDoesNotWait() {
        QAccessibleInterface* start = QAccessible::queryAccessibleInterface(w->StartG);
        QCOMPARE(start->text(QAccessible::Accelerator), QString("Alt+S"));
        start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(shown, 0);
        QTRY_COMPARE(shown, 1);
    }

    void startAndHelpShareAltS() {
        QCOMPARE(w->StartG->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(shown, 1);
        w->Egyseg->click();
        QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(shown, 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->SugoG));
    }

    void minuteControlsFollowTheBox() {
        QVERIFY(w->BIdoKorlat->isChecked());  // the first activation ticked it
        w->BIdoKorlat->click();
        QVERIFY(!st->VanIdokorlat);
        QVERIFY(w->IdoME->isHidden() && w->IdoUD->isHidden() && w->Perc->isHidden());
        QVERIFY(!w->KerdME->isHidden());
        QCOMPARE(w->KPercek->text(), QString("időkorlát nélkül"));
        QCOMPARE(w->HPercek->text(), QString("időkorlát nélkül"));
        w->StartGClick();
        QVERIFY(!w->BIdoKorlat->isChecked());
        w->BIdoKorlat->click();
        QVERIFY(!w->IdoME->isHidden() && !w->IdoUD->isHidden() && !w->Perc->isHidden());
        QCOMPARE(w->KPercek->text(), QString("45 perc"));
    }

    // No bank anywhere: the window says where it looked and how to get one.
    void missingBankIsExplained() {
        w.reset();
        bank = std::make_unique<Bank>();
        uz = std::make_unique<FakeUzenetek>();
        BankHely hely;
        hely.nezett = {"/home/t/.local/share/vemsa/Vemsa.dat", "/opt/vemsa/Vemsa.dat"};
        w = std::make_unique<TVemsa0>(*bank, *st, *uz, hely);
        QCOMPARE(w->TemaList->count(), 0);
        QVERIFY(!w->StartG->isEnabled());
        QCOMPARE(uz->hibak.size(), qsizetype(1));
        QCOMPARE(uz->hibak[0], QString::fromStdString(HianyzoBankUzenet(hely)));
        QVERIFY(uz->hibak[0].contains("/opt/vemsa/Vemsa.dat"));
    }

    void damagedBankIsRefusedWithAMessage() {
        std::string bytes = Kodol(Topics({2}));
        WriteFile(dir.filePath("Vemsa.dat"), bytes.substr(0, bytes.size() - 3));
        Open();
        QCOMPARE(uz->hibak.size(), qsizetype(1));
        QVERIFY(uz->hibak[0].contains("Vemsa.dat"));
        QVERIFY(uz->hibak[0].contains("bájtjánál"));
        QCOMPARE(w->TemaList->count(), 0);
        CheckCaptions(0, "0 kérdés", "0 kérdés", 0);
        QFile::remove(dir.filePath("Vemsa.dat"));
        Open();
        QVERIFY(uz->hibak.empty());  // a missing bank is not worth a message
        w->Mindg->click();
        CheckCaptions(0, "0 kérdés", "0 kérdés", 0);
    }

    void layoutOfTheWorkedSizes() {
        using setup::Rect;
        setup::Elrendezes e = setup::SzamolElrendezes(536, 343);
        QVERIFY((e.Kep == Rect{2, 2, 277, 300}));
        QVERIFY((e.Temakor == Rect{281, 2, 253, 168}));
        QVERIFY((e.Beallitas == Rect{281, 172, 253, 168}));
        QVERIFY((e.TemaList == Rect{2, 15, 249, 124}));
        QVERIFY((e.Mindg == Rect{2, 141, 122, 25}));
        QVERIFY((e.Egyseg == Rect{126, 141, 122, 25}));
        QVERIFY((e.StartG == Rect{2, 304, 91, 34}));
        QVERIFY((e.KilepG == Rect{95, 304, 91, 34}));
        QVERIFY((e.SugoG == Rect{188, 304, 91, 34}));
        e = setup::SzamolElrendezes(1360, 850);
        QVERIFY((e.Kep == Rect{2, 2, 702, 742}));
        QVERIFY((e.Temakor == Rect{706, 2, 652, 422}));
        QVERIFY((e.Beallitas == Rect{706, 426, 652, 422}));
        QVERIFY((e.StartG == Rect{2, 746, 232, 100}));
        QVERIFY((e.KilepG == Rect{236, 746, 232, 100}));
        QVERIFY((e.SugoG == Rect{470, 746, 232, 100}));
        QCOMPARE(setup::KerekitParos(816 * 297, 340), 713);
        QCOMPARE(setup::KerekitParos(8432, 16), 527);  // 527 exactly
        QCOMPARE(setup::KerekitParos(21, 2), 10);      // 10.5 goes to the even 10
        QCOMPARE(setup::KerekitParos(23, 2), 12);      // 11.5 goes to the even 12
        QVERIFY((setup::Kozepre(1024, 768, 544, 377) == Rect{240, 195, 544, 377}));
        QCOMPARE(setup::Kozepre(500, 768, 544, 377).left, -22);
    }

    void windowFollowsItsLayout() {
        w->resize(1360, 850);
        QCOMPARE(w->Kep->geometry(), QRect(2, 2, 702, 742));
        QCOMPARE(w->StartG->geometry(), QRect(2, 746, 232, 100));
        QCOMPARE(w->TemaList->width(), w->Temakor->width() - 4);
        w->resize(100, 100);
        QCOMPARE(w->size(), QSize(536, 343));
        w->Szint->setCurrentWidget(w->Kezdo);
        w->resize(700, 500);
        QCOMPARE(w->KPercek->pos(), QPoint(6, 6));
        QCOMPARE(w->Kkerdesek->pos(), QPoint(6, 12 + w->KPercek->height()));
        w->Szint->setCurrentWidget(w->Hangolas);
        for (int h : {116, 117}) {
            w->Hangolas->resize(221, h);
            QCOMPARE(w->IdoPanel->height(), 58);
        }
        QCOMPARE(w->Perc->x(), w->IdoUD->x() + w->IdoUD->width() + 4);
    }

    // While a test runs, nothing in the setup window changes, whatever an accessibility client
    // does to its controls: actions, selections, values and texts are all refused; the
    // evaluation reads the topics as they were at Start. Afterwards the window works again.
    void lockedWhileATestRuns() {
        auto state = [this] {
            QStringList s;
            for (bool b : w->TemaList->Selection()) s << (b ? "x" : "-");
            s << QString::number(w->Szint->currentIndex()) << w->IdoME->FieldText()
              << w->KerdME->FieldText() << QString::number(w->BIdoKorlat->isChecked())
              << QString::number(st->ElerhetoDb) << QString::number(st->KerdesDb)
              << QString::number(st->IdoPerc) << QString::number(st->VanIdokorlat)
              << QString::number(bank->SorsoltDb) << QString::number(bank->Temak.size())
              << QString::number(shown);
            return s.join(' ');
        };
        std::function<void(QAccessibleInterface*)> attack = [&](QAccessibleInterface* a) {
            if (!a || !a->isValid()) return;
            if (QAccessibleActionInterface* act = a->actionInterface())
                for (const QString& name : act->actionNames()) act->doAction(name);
            if (QAccessibleTableInterface* t = a->tableInterface()) {
                for (int r = 0; r < t->rowCount(); ++r) t->unselectRow(r);
                t->selectRow(0);
            }
            if (QAccessibleValueInterface* v = a->valueInterface()) v->setCurrentValue(7);
            if (QAccessibleEditableTextInterface* e = a->editableTextInterface()) {
                e->replaceText(0, 3, "  7");
                e->insertText(0, "9");
            }
            if (a->role() == QAccessible::EditableText || a->role() == QAccessible::SpinBox)
                a->setText(QAccessible::Value, "  8");
            for (int i = 0; i < a->childCount(); ++i) attack(a->child(i));
        };
        auto topics = [this] {
            const Kivalasztas k = w->TemaKivalasztas();
            QString s;
            for (std::size_t t = 0; t < k.size(); ++t) s += k(std::int32_t(t)) ? 'x' : '-';
            return s;
        };
        QString before, during, atStart;
        w->KerdesMutat = [&] {
            ++shown;
            before = state();
            atStart = topics();
            attack(QAccessible::queryAccessibleInterface(w.get()));
            QCoreApplication::processEvents();
            during = state();
            QCOMPARE(topics(), atStart);
            // Even a change made behind the controls' back leaves the test's topics alone.
            w->TemaList->SetSelected(0, false);
            QCOMPARE(topics(), atStart);
            w->TemaList->SetSelected(0, true);
        };
        w->StartGClick();
        QCOMPARE(shown, 1);
        QCOMPARE(during, before);
        QVERIFY(uz->hibak.empty());
        // Unlocked again: the candidate's changes count.
        ClickTopic(0);
        CheckCaptions(12, "12 kérdés", "12 kérdés", 12);
        w->BIdoKorlat->click();
        QVERIFY(!st->VanIdokorlat);
    }
};

QTEST_MAIN(SetupTest)
#include "setup_test.moc"
