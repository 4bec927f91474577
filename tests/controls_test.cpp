// The behaviours the windows rely on, from the small control layer.
#include <QAccessible>
#include <QFrame>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "controls/akadalymentes.h"
#include "controls/bar_chart.h"
#include "controls/dialogs.h"
#include "controls/list_box.h"
#include "controls/masked_edit.h"
#include "controls/track_bar.h"
#include "controls/up_down.h"

using namespace vemsa;
using namespace vemsa::controls;

class ControlsTest : public QObject {
    Q_OBJECT
  private slots:
    // A click on the track moves the slider a page towards it, once, as sliders do.
    void trackClickMovesAPage() {
        controls::TTrackBar t;
        t.resize(300, 30);
        t.SetMax(10);
        t.SetPosition(5);
        QSignalSpy change(&t, &controls::TTrackBar::Change);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(290, 15));
        QCOMPARE(t.Position(), 6);
        QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(10, 15));
        QCOMPARE(t.Position(), 5);
        QCOMPARE(change.count(), 2);
    }

    // A window's Ctrl shortcuts reach it from a minutes field (Ctrl+E is the line editor's
    // "end of line" only where the desktop's key scheme says so; Ctrl+→ is its word move
    // everywhere); the clipboard's stay the field's.
    void windowShortcutsWinOverTheField() {
        QWidget window;
        auto* field = new controls::TMaskEdit(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        for (const auto& [key, window_gets] : std::initializer_list<std::pair<QKeySequence, bool>>{
                 {QKeySequence(Qt::CTRL | Qt::Key_E), true},
                 {QKeySequence(Qt::CTRL | Qt::Key_Right), true},
                 {QKeySequence(Qt::CTRL | Qt::Key_C), false}}) {
            QShortcut sc(key, &window);
            QSignalSpy spy(&sc, &QShortcut::activated);
            QTest::keyClick(field, key[0].key(), key[0].keyboardModifiers());
            QVERIFY2(spy.count() == int(window_gets), qPrintable(key.toString()));
        }
    }

    // A window's voice is a notification a screen reader speaks as it shows: named by its
    // words, shown only in a shown window, and hidden again so that a later show of the
    // window does not repeat it.
    void announcerIsANotification() {
        QWidget window;
        auto* b = new controls::TBejelento(&window);
        QSignalSpy said(b, &controls::TBejelento::Mondta);
        b->Mond("nem hallja senki");
        QCOMPARE(said.count(), 0);
        QVERIFY(b->isHidden());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(b->isHidden());
        b->Mond("Hátralévő idő: 3 perc");
        QCOMPARE(said.count(), 1);
        QVERIFY(b->isVisible());
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(b);
        QCOMPARE(i->role(), QAccessible::Notification);
        QCOMPARE(i->text(QAccessible::Name), QString("Hátralévő idő: 3 perc"));
        QTRY_VERIFY(b->isHidden());
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }

    void initTestCase() { QVERIFY(MagyarFelulet(*QCoreApplication::instance())); }

    // A panel is a pane, not a frame: a screen reader takes a frame for a window of its own,
    // inactive, and says nothing of the controls in it.
    void panelIsAPane() {
        QWidget w;
        QFrame* p = Panel(&w);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(p);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Pane);
    }

    void fieldValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << "   " << 0;
        QTest::newRow("leading blank") << " 30" << 30;
        QTest::newRow("gap stops the digits") << "1 5" << 1;
        QTest::newRow("middle digit") << " 5 " << 5;
        QTest::newRow("three digits") << "999" << 999;
    }
    void fieldValue() {
        QFETCH(QString, text);
        QFETCH(int, value);
        TMaskEdit e;
        e.SetFieldText(text);
        QCOMPARE(e.FieldText(), text);
        QCOMPARE(e.Ertek(), value);
        QCOMPARE(e.displayText(), QString(text).replace(' ', '_'));
    }

    void fieldTyping() {
        TMaskEdit e;
        QSignalSpy changed(&e, &TMaskEdit::Changed);
        e.setCursorPosition(0);
        QTest::keyClicks(&e, "1x5");  // the letter is refused
        QCOMPARE(e.FieldText(), QString("15 "));
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.FieldText(), QString("1  "));
        e.setCursorPosition(2);
        QTest::keyClicks(&e, "7");
        QCOMPARE(e.FieldText(), QString("1 7"));
        QCOMPARE(e.Ertek(), 1);
        QCOMPARE(changed.count(), 4);
        e.selectAll();
        QTest::keyClick(&e, Qt::Key_Delete);
        QCOMPARE(e.FieldText(), QString("   "));
        QCOMPARE(e.Ertek(), 0);
        // Text set past the keyboard, as an assistive tool does.
        e.setText("42");
        QCOMPARE(e.FieldText(), QString(" 42"));
        QCOMPARE(e.displayText(), QString("_42"));
        e.setText("1_5");
        QCOMPARE(e.Ertek(), 1);
        QCOMPARE(changed.count(), 7);
    }

    void spinnerWritesItsFieldOnlyOnChange() {
        QWidget parent;
        auto* e = new TMaskEdit(&parent);
        auto* ud = new TUpDown(e, 0, 99, 20, &parent);
        parent.show();
        QCOMPARE(e->FieldText(), QString(" 20"));
        QSignalSpy changed(e, &TMaskEdit::Changed);
        ud->SetPosition(20);
        QCOMPARE(changed.count(), 0);
        ud->SetMax(37);
        ud->SetPosition(30);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(e->FieldText(), QString(" 30"));
        ud->SetPosition(500);  // clamped to the maximum
        QCOMPARE(ud->Position(), 37);
        // A typed value is the field's own: the spinner leaves it alone.
        e->setCursorPosition(0);
        QTest::keyClicks(e, "999");
        QCOMPARE(e->Ertek(), 999);
        QCOMPARE(ud->Position(), 37);
        // Until its owner holds it to the range: brought down to the maximum even where the
        // spinner already stands there, and a number within the range stays as typed.
        ud->Korlatoz();
        QCOMPARE(e->FieldText(), QString(" 37"));
        e->SetFieldText("  0");
        ud->Korlatoz();
        QCOMPARE(e->FieldText(), QString("  0"));
        // The arrow keys step from what the field shows, within the spinner's range.
        e->SetFieldText("  5");
        QTest::keyClick(e, Qt::Key_Up);
        QCOMPARE(e->FieldText(), QString("  6"));
        QTest::keyClick(e, Qt::Key_Down);
        QTest::keyClick(e, Qt::Key_Down);
        QCOMPARE(ud->Position(), 4);
        // It stands against its field's right edge.
        e->move(8, 16);
        QCOMPARE(ud->geometry().left(), e->geometry().right() + 1);
        QCOMPARE(ud->y(), 16);
    }

    void trackBarChangeFollowsTheUser() {
        TTrackBar t;
        t.SetMax(3);
        QSignalSpy change(&t, &TTrackBar::Change);
        t.SetPosition(1);  // no change of position, no event
        QCOMPARE(change.count(), 0);
        t.SetPosition(2);
        QCOMPARE(change.count(), 1);
        t.SetMin(5);  // above the maximum: ignored
        QCOMPARE(t.minimum(), 1);
        t.SetMax(0);  // below the minimum: ignored
        QCOMPARE(t.maximum(), 3);
        t.SetMax(1);  // pulls the position into the range
        QCOMPARE(t.Position(), 1);
        QCOMPARE(change.count(), 2);
        change.clear();
        // The user's key at the end of the range still raises the event.
        QTest::keyClick(&t, Qt::Key_Right);
        QTest::keyClick(&t, Qt::Key_Left);
        QCOMPARE(t.Position(), 1);
        QCOMPARE(change.count(), 2);
        t.SetMax(3);
        change.clear();
        QTest::keyClick(&t, Qt::Key_Right);
        QCOMPARE(t.Position(), 2);
        QCOMPARE(change.count(), 1);
    }

    void listBoxClickIsTheUsers() {
        TListBox l;
        l.SetItems({"a", "b", "c"});
        l.resize(200, 100);
        l.show();
        QSignalSpy click(&l, &TListBox::Click);
        l.SetSelected(0, true);
        l.SetSelected(1, true);
        QCOMPARE(click.count(), 0);
        QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, l.visualItemRect(l.item(2)).center());
        QCOMPARE(click.count(), 1);
        QVERIFY(!l.Selected(0) && !l.Selected(1) && l.Selected(2));
        QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          l.visualItemRect(l.item(0)).center());
        QVERIFY(l.Selected(0) && l.Selected(2));
        QTest::keyClick(l.viewport(), Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(click.count() >= 3);
        QVERIFY_THROWS_EXCEPTION(ListIndexError, l.Selected(3));
        QVERIFY_THROWS_EXCEPTION(ListIndexError, l.Selected(-1));
        for (int i = 0; i < 3; ++i) QCOMPARE(l.Selection()[std::size_t(i)], l.Selected(i));
        l.SetAllSelected(false);
        l.SetSelected(2, true);
        QCOMPARE(l.Selection(), (std::vector<bool>{false, false, true}));
    }

    // The keyboard's item can be seen also where every item is selected, as at start-up.
    void listBoxFocusCanBeSeen_data() {
        QTest::addColumn<bool>("selected");
        QTest::newRow("selected") << true;
        QTest::newRow("not selected") << false;
    }
    void listBoxFocusCanBeSeen() {
        QFETCH(bool, selected);
        TListBox l;
        l.SetItems({"a", "b"});
        l.resize(200, 100);
        l.SetAllSelected(selected);
        l.selectionModel()->setCurrentIndex(l.model()->index(0, 0), QItemSelectionModel::NoUpdate);
        l.show();
        l.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&l));
        l.setFocus();
        QTRY_VERIFY(l.hasFocus());
        const QRect r = l.visualItemRect(l.item(0));
        const QImage img = l.viewport()->grab().toImage();
        const QColor back = img.pixelColor(r.right() - 20, r.center().y());
        const QColor edge = img.pixelColor(r.left(), r.center().y());
        const int contrast = qAbs(qGray(back.rgb()) - qGray(edge.rgb()));
        QVERIFY2(contrast >= 80,
                 qPrintable(QString("%1 against %2").arg(edge.name(), back.name())));
    }

    // Bars stand by position: equal labels, or a topic named as the total, stay bars of
    // their own, each named by its tooltip.
    void chartBarsByPosition() {
        TBarChart c;
        c.resize(400, 200);
        const QStringList labels = {"Alfa", "Alfa", "Összesen", "Összesen"};
        for (int i = 0; i < labels.size(); ++i) {
            c.Series(0)->Add(25 * i, labels[i], Qt::red, labels[i] + QString(": %1%").arg(25 * i));
            c.Series(1)->Add(100 - 25 * i, labels[i], Qt::green);
        }
        QCOMPARE(c.OszlopDb(), 4);
        for (int i = 0; i < 4; ++i) {
            const QRect r = c.OszlopHely(i);
            QCOMPARE(c.OszlopItt(r.center()), i);
            if (i > 0) QVERIFY(r.left() > c.OszlopHely(i - 1).right());
        }
        QCOMPARE(c.LathatoCimkek(), labels);
        QTRY_COMPARE(c.accessibleDescription(),
                     QString("Alfa: 0%; Alfa: 25%; Összesen: 50%; Összesen: 75%"));
        c.Series(0)->Clear();
        c.Series(1)->Clear();
        QCOMPARE(c.OszlopDb(), 0);
        QCOMPARE(c.OszlopItt(QPoint(200, 100)), -1);
    }

    // A topic with no question is not a topic at 0 %: its column is not a bar of the second
    // colour but empty and hatched, and its tooltip and row say so.
    void chartEmptyTopicUnlikeZero() {
        TBarChart c;
        c.resize(300, 300);
        const QColor piros(255, 0, 0), zold(0, 160, 0);
        c.Series(0)->Add(0, "Nulla", piros);
        c.Series(1)->Add(100, "Nulla", zold);
        c.Series(0)->AddUres("Üres");
        c.Series(1)->AddUres("Üres");
        QVERIFY(!c.OszlopUres(0));
        QVERIFY(c.OszlopUres(1));
        QCOMPARE(c.OszlopSzoveg(1), QString("Üres: nincs kérdés"));
        const QImage img = c.grab().toImage();
        // Share of a column's inner pixels that are of a colour.
        auto resz = [&](int i, const QColor& szin) {
            const QRect r = c.OszlopHely(i).adjusted(2, 2, -2, -2);
            int db = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) db += img.pixelColor(x, y) == szin;
            return double(db) / (r.width() * r.height());
        };
        QVERIFY(resz(0, zold) > 0.95);
        QCOMPARE(resz(1, zold), 0.0);
        // Hatched: neither a bar nor the blank plot.
        const double vonal = resz(1, QColor(128, 128, 128));
        QVERIFY2(vonal > 0.1 && vonal < 0.9, qPrintable(QString::number(vonal)));
        c.SetTablazat(true);
        QTRY_COMPARE(c.Tablazat()->rowCount(), 2);
        QCOMPARE(c.Tablazat()->item(1, 1)->text(), QString("nincs kérdés"));
    }

    // Without a mouse: with the focus, the arrow keys, Home and End go from bar to bar,
    // each bar named by its tooltip; the focus starts on the total.
    void chartBarsByKeyboard() {
        // As with a screen reader running, which asks for the chart while it is being built.
        QAccessible::setActive(true);
        TBarChart c;
        c.resize(400, 200);
        const QStringList tips = {"Alfa: 0%, elégtelen (1)", "Béta: 100%, jeles (5)",
                                  "Összesen: 50%, elégséges (2)"};
        for (const QString& tip : tips) c.Series(0)->Add(0, tip.section(':', 0, 0), Qt::red, tip);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        c.setFocus();
        QTRY_VERIFY(c.hasFocus());
        QCOMPARE(c.Aktiv(), 2);
        QTRY_COMPARE(QToolTip::text(), tips[2]);
        const QList<QPair<Qt::Key, int>> moves = {
            {Qt::Key_Left, 1},  {Qt::Key_Left, 0}, {Qt::Key_Left, 0}, {Qt::Key_End, 2},
            {Qt::Key_Right, 2}, {Qt::Key_Home, 0}, {Qt::Key_Right, 1}};
        for (const auto& [key, bar] : moves) {
            QTest::keyClick(&c, key);
            QCOMPARE(c.Aktiv(), bar);
            QTRY_COMPARE(QToolTip::text(), tips[bar]);
        }
        // A screen reader finds a chart whose bars are its children, the keyboard's one focused.
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&c);
        QCOMPARE(chart->role(), QAccessible::Chart);
        QCOMPARE(chart->childCount(), 5);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* bar = chart->child(i);
            QCOMPARE(bar->text(QAccessible::Name), tips[i]);
            QCOMPARE(bar->parent(), chart);
            QCOMPARE(chart->indexOfChild(bar), i);
            QCOMPARE(bar->state().focused, i == 1);
            const QRect r = bar->rect();
            QCOMPARE(chart->childAt(r.center().x(), r.center().y()), bar);
        }
        QCOMPARE(chart->focusChild(), chart->child(1));
        // Then the widgets on it, as Qt lists them (the hidden ones marked invisible): the
        // table and its button, each reachable from the chart and naming it as its parent.
        auto widgetChild = [&](QWidget* w) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            const int i = chart->indexOfChild(a);
            return i >= 3 && chart->child(i) == a && a->parent() == chart;
        };
        QVERIFY(widgetChild(c.TablazatGomb()));
        QVERIFY(widgetChild(c.Tablazat()));
        const QRect g = QAccessible::queryAccessibleInterface(c.TablazatGomb())->rect();
        QCOMPARE(chart->childAt(g.center().x(), g.center().y()),
                 QAccessible::queryAccessibleInterface(c.TablazatGomb()));
        c.Series(0)->Clear();  // a new evaluation starts again from the total
        QCOMPARE(chart->childCount(), 2);
        QCOMPARE(c.Aktiv(), -1);
        QTest::keyClick(&c, Qt::Key_Left);
        QCOMPARE(c.Aktiv(), -1);
    }

    // The title is drawn as given: the nine blanks after its percent sign stay nine blanks.
    void chartTitleKeepsItsBlanks() {
        TBarChart c;
        c.resize(400, 120);
        c.SetTitle("%         Az");
        QImage img(c.size(), QImage::Format_RGB32);
        c.render(&img);
        QFont f("Arial");
        f.setPixelSize(11);
        f.setBold(true);
        const QFontMetrics fm(f);
        // Dark columns of the title's strip: the percent sign, a gap, then "Az".
        QList<int> dark;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 2; y < 2 + fm.height(); ++y)
                if (qGray(img.pixel(x, y)) < 100) {
                    dark << x;
                    break;
                }
        QVERIFY(!dark.isEmpty());
        int gap = 0;
        for (int i = 1; i < dark.size(); ++i) gap = qMax(gap, dark[i] - dark[i - 1]);
        QVERIFY2(gap >= 9 * fm.horizontalAdvance(' '), qPrintable(QString::number(gap)));
    }

    // The axis's "%" stands above its "100", below the title, and no value label leaves the
    // widget, whatever the font.
    void chartAxisTextsApart_data() {
        QTest::addColumn<int>("pixels");
        QTest::newRow("small") << 11;
        QTest::newRow("large") << 24;
    }
    void chartAxisTextsApart() {
        QFETCH(int, pixels);
        TBarChart c;
        QFont f = c.font();
        f.setPixelSize(pixels);
        c.setFont(f);
        c.resize(300, 200);
        c.SetTitle("%         Az eredmény: 50%, elégséges (2)");
        const QRect percent = c.TengelyCim();
        QFont title("Arial");
        title.setPixelSize(11);
        title.setBold(true);
        QVERIFY(percent.top() >= 2 + QFontMetrics(title).height());
        for (int v = 0; v <= 100; v += 20) {
            const QRect label = c.ErtekCimke(v);
            QVERIFY2(!label.intersects(percent), qPrintable(QString::number(v)));
            QVERIFY(c.rect().contains(label));
        }
    }

    // Many bars: the labels that are drawn are shortened or thinned, never all "…", and the
    // last bar (the total) keeps its label.
    void chartLabelsStayReadable() {
        TBarChart c;
        c.resize(600, 200);
        for (int i = 0; i < 300; ++i) c.Series(0)->Add(50, QString("Témakör %1").arg(i), Qt::red);
        c.Series(0)->Add(50, "Összesen", Qt::red);
        const QStringList shown = c.LathatoCimkek();
        QCOMPARE(shown.size(), 301);
        const auto drawn = std::count_if(shown.begin(), shown.end(),
                                         [](const QString& s) { return !s.isEmpty(); });
        QVERIFY(drawn >= 5 && drawn < 301);
        for (const QString& s : shown)
            if (!s.isEmpty()) QVERIFY2(s.size() >= 3 && s != "…", qPrintable(s));
        QVERIFY(shown.last().startsWith("Ös"));
        QImage img(c.size(), QImage::Format_RGB32);
        c.render(&img);  // paints without trouble at this density
    }

    // Hundreds of topics: bars of a pixel cannot be read, so the same figures stand in a
    // table, row by row, which Tab reaches; its button (or T) switches between the two.
    void chartTableForThinBars() {
        QWidget w;
        auto* c = new TBarChart(&w);
        c->SetFejlec({"Témakör", "Jó / összes", "Százalék", "Jegy"});
        c->setGeometry(0, 0, 300, 200);
        w.show();
        for (int i = 0; i < 500; ++i)
            c->Series(0)->Add(50, QString("Téma %1").arg(i), Qt::red, {},
                              {QString("Téma %1").arg(i), "1/2", "50%", "elégséges (2)"});
        c->Series(0)->Add(50, "Összesen", Qt::red);
        QTRY_VERIFY(c->Tablazat()->isVisible());
        QVERIFY(c->TablazatLatszik() && c->TablazatGomb()->isChecked());
        QCOMPARE(c->Tablazat()->rowCount(), 501);
        QCOMPARE(c->Tablazat()->item(7, 0)->text(), QString("Téma 7"));
        QCOMPARE(c->Tablazat()->item(7, 1)->text(), QString("1/2"));
        QCOMPARE(c->Tablazat()->item(500, 1)->text(), QString("50%"));
        QCOMPARE(c->Tablazat()->horizontalHeaderItem(3)->text(), QString("Jegy"));
        QCOMPARE(c->focusProxy(), static_cast<QWidget*>(c->Tablazat()));
        QVERIFY(!c->Tablazat()->tabKeyNavigation());  // Tab leaves it, not 2000 cells later
        // Back to the bars by the button, and the table again by T on the chart.
        c->TablazatGomb()->click();
        QVERIFY(!c->Tablazat()->isVisible() && !c->TablazatGomb()->isChecked());
        c->setFocus();
        QTest::keyClick(c, Qt::Key_T);
        QVERIFY(c->Tablazat()->isVisible());
        // A few topics: the bars, the table on demand; a new fill starts from the bars.
        c->Series(0)->Clear();
        for (int i = 0; i < 3; ++i) c->Series(0)->Add(50, QString("T%1").arg(i), Qt::red);
        QTRY_VERIFY(!c->Tablazat()->isVisible());
        QVERIFY(c->TablazatGomb()->isVisible());
        c->TablazatGomb()->click();
        QVERIFY(c->Tablazat()->isVisible());
        QCOMPARE(c->Tablazat()->rowCount(), 3);
        QCOMPARE(c->Tablazat()->item(2, 1)->text(), QString("50%"));
        // Buttons the window puts in the title's row: the button stands left of them and level
        // with them, the table below all.
        auto* box = new QToolButton(c);
        box->setText("Nyomtatás");
        box->adjustSize();
        box->move(c->width() - box->width() - 4, 4);
        box->show();
        c->resize(301, 200);
        const QRect g = c->TablazatGomb()->geometry();
        QCOMPARE(g.top(), box->y());
        QCOMPARE(g.height(), box->height());
        QVERIFY(g.right() < box->x());
        QVERIFY(c->Tablazat()->y() > box->geometry().bottom());
    }

    void checkListToggles() {
        TCheckListBox l;
        l.SetItems({"egy", "kettő"});
        l.resize(200, 100);
        l.show();
        QSignalSpy click(&l, &TCheckListBox::Click);
        l.SetChecked(0, true);
        QCOMPARE(click.count(), 0);
        // Space on the current item, as the keyboard ticks.
        l.setCurrentRow(1);
        QTest::keyClick(l.viewport(), Qt::Key_Space);
        QVERIFY(l.Checked(1));
        QCOMPARE(click.count(), 1);
        // An index past either end is an error that says so, as in the plain list.
        for (int i : {-1, 2}) {
            QVERIFY_THROWS_EXCEPTION(ListIndexError, l.Checked(i));
            QVERIFY_THROWS_EXCEPTION(ListIndexError, l.SetChecked(i, true));
            QVERIFY_THROWS_EXCEPTION(ListIndexError, l.SetItemName(i, QStringLiteral("x")));
        }
        QVERIFY(l.Checked(0) && l.Checked(1));
    }

    // Long answers wrap and every line of an answer shows; a second list beside the first
    // takes its row heights; a frozen list keeps its ticks but can still be read.
    void checkListWrapsAndFreezes() {
        QWidget w;
        auto* l = new TCheckListBox(&w);
        auto* beside = new TCheckListBox(&w);
        beside->SetSorForras(l);
        l->setGeometry(40, 0, 200, 300);
        beside->setGeometry(0, 0, 40, 300);
        const QString longText = QString("szó ").repeated(40).trimmed();
        l->SetItems({"rövid", longText, "Első sor\nMásodik sor\nHarmadik sor"});
        beside->SetItems({"", "", ""});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int one = l->visualItemRect(l->item(0)).height();
        QVERIFY(l->visualItemRect(l->item(1)).height() >= 3 * one);
        QVERIFY(l->visualItemRect(l->item(2)).height() >= 3 * one - 2);
        QVERIFY(!l->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(beside->visualItemRect(beside->item(2)).bottom() ==
                    l->visualItemRect(l->item(2)).bottom());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(beside->visualItemRect(beside->item(i)).top(),
                     l->visualItemRect(l->item(i)).top());
        // Narrower: the rows grow, and the list beside follows.
        l->setGeometry(40, 0, 120, 300);
        QTRY_VERIFY(l->visualItemRect(l->item(1)).height() >= 5 * one);
        QTRY_COMPARE(beside->visualItemRect(beside->item(1)).height(),
                     l->visualItemRect(l->item(1)).height());

        QSignalSpy click(l, &TCheckListBox::Click);
        l->SetFagyott(true);
        l->setFocus();
        l->setCurrentRow(0);
        QTest::keyClick(l->viewport(), Qt::Key_Space);
        const QRect r = l->visualItemRect(l->item(0));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
        QVERIFY(!l->Checked(0));
        QCOMPARE(click.count(), 0);
        QVERIFY(l->isEnabled());
        QTest::keyClick(l->viewport(), Qt::Key_Down);  // still moves through the answers
        QCOMPARE(l->currentRow(), 1);
    }

    // An answer taller than the list: the arrow and page keys read it down to its last line
    // before they move on, and up to its first line.
    void checkListReadsATallAnswer_data() {
        QTest::addColumn<int>("down");
        QTest::addColumn<int>("up");
        QTest::newRow("arrows") << int(Qt::Key_Down) << int(Qt::Key_Up);
        QTest::newRow("pages") << int(Qt::Key_PageDown) << int(Qt::Key_PageUp);
    }
    void checkListReadsATallAnswer() {
        QFETCH(int, down);
        QFETCH(int, up);
        TCheckListBox l;
        l.resize(200, 100);
        l.SetItems({QString("szó ").repeated(200).trimmed() + " VÉGE", "utolsó"});
        l.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l));
        l.setFocus();
        l.setCurrentRow(0);
        QTRY_VERIFY(l.visualItemRect(l.item(0)).height() > 3 * l.viewport()->height());
        int presses = 0;
        while (l.visualItemRect(l.item(0)).bottom() > l.viewport()->rect().bottom()) {
            const int before = l.verticalScrollBar()->value();
            QTest::keyClick(l.viewport(), Qt::Key(down));
            QCOMPARE(l.currentRow(), 0);
            QVERIFY(l.verticalScrollBar()->value() > before);
            QVERIFY(++presses < 200);
        }
        QVERIFY(presses > 1);
        QTest::keyClick(l.viewport(), Qt::Key(down));
        QCOMPARE(l.currentRow(), 1);
        QTest::keyClick(l.viewport(), Qt::Key_Up);
        QCOMPARE(l.currentRow(), 0);
        QTest::keyClick(l.viewport(), Qt::Key(down));
        QTest::keyClick(l.viewport(), Qt::Key(down));
        QVERIFY(l.verticalScrollBar()->value() > 0);
        while (l.verticalScrollBar()->value() > 0) {
            QTest::keyClick(l.viewport(), Qt::Key(up));
            QCOMPARE(l.currentRow(), 0);
            QVERIFY(++presses < 400);
        }
        QCOMPARE(l.visualItemRect(l.item(0)).top(), 0);
    }

    void standardButtonsAreHungarian() {
        QMessageBox box(QMessageBox::NoIcon, "x", "y", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString("Igen"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QString("Nem"));
    }

    // The candidate's questions lean to Yes without an icon; the editor's lean to No with the
    // question mark. Esc answers No in both.
    void questionBoxShowsItsWholeCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("igen");
        QTest::newRow("restart") << "Újrakezdés vagy kilépés"
                                 << "Valóban új tesztet kezd vagy kilép?" << true;
        QTest::newRow("evaluation") << "Kiértékelés"
                                    << "Valóban készen van?" << true;
        QTest::newRow("editor") << "Vemsa kérdésszerkesztő"
                                << "Törli a kijelölt 2 kérdést?" << false;
    }
    void questionBoxShowsItsWholeCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(bool, igen);
        QMessageBox box;
        KerdesDoboz(box, caption, text, igen ? Uzenetek::Alap::Igen : Uzenetek::Alap::Nem);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The frame's title bar is as wide as the box; Qt alone sizes the box by its text.
        QVERIFY2(box.width() >= CimSzelesseg(caption), qPrintable(QString::number(box.width())));
        QCOMPARE(box.defaultButton(), box.button(igen ? QMessageBox::Yes : QMessageBox::No));
        QCOMPARE(box.escapeButton(), box.button(QMessageBox::No));
        QVERIFY(box.icon() == (igen ? QMessageBox::NoIcon : QMessageBox::Question));
        QCOMPARE(box.windowTitle(), caption);
        QCOMPARE(box.text(), text);
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
