#include "setup/vemsa0.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <utility>

#include "candidate/text.h"
#include "controls/akadalymentes.h"
#include "controls/dialogs.h"
#include "controls/list_box.h"
#include "controls/masked_edit.h"
#include "controls/up_down.h"
#include "setup/layout.h"

namespace vemsa {

using controls::Panel;
using controls::Vedett;

namespace {

void Place(QWidget* w, const setup::Rect& r) {
    w->setGeometry(r.left, r.top, r.width, r.height);
}

QLabel* Label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->adjustSize();
    return l;
}

}  // namespace

TVemsa0::TVemsa0(Bank& bank, Beallitasok& beallitasok, controls::Uzenetek& uzenetek,
                 const std::string& exeDir, QWidget* parent)
    : TVemsa0(bank, beallitasok, uzenetek, BankHely{exeDir + "Vemsa.dat", {exeDir + "Vemsa.dat"}},
              parent) {}

TVemsa0::TVemsa0(Bank& bank, Beallitasok& beallitasok, controls::Uzenetek& uzenetek, BankHely hely,
                 QWidget* parent)
    : QWidget(parent), bank_(bank), st_(beallitasok), uzenetek_(uzenetek), hely_(std::move(hely)) {
    Epit();
    FormCreate();
}

void TVemsa0::Epit() {
    setWindowTitle("Vemsa");
    setWindowIcon(QIcon(":/icons/vemsa.svg"));
    // The design size's client area; the frame is the window system's.
    setMinimumSize(536, 343);
    resize(536, 343);

    StartG = new QToolButton(this);
    StartG->setText("&Start");
    StartG->setIcon(QIcon(":/icons/start.svg"));
    StartG->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    StartG->setFocusPolicy(Qt::NoFocus);
    StartG->setShortcut(QKeySequence());  // Alt+S is shared with Help; see below

    Temakor = new QGroupBox("Témakörök", this);
    TemaList = new controls::TListBox(Temakor);
    TemaList->setAccessibleName("Témakörök");
    // Start never takes the focus: where the candidate lands, its key is said, and how to
    // select several topics from the keyboard (a plain arrow key selects one alone).
    TemaList->setAccessibleDescription(
        "Több témakör kijelölése: Ctrl+nyilak és Ctrl+Szóköz. A teszt indítása: Alt+S");
    bejelento_ = new controls::TBejelento(this);
    Mindg = new QPushButton(QIcon(":/icons/mind.svg"), "&Mind", Temakor);
    Egyseg = new QPushButton(QIcon(":/icons/egyseg.svg"), "&Egyik sem", Temakor);

    Beallitas = new QGroupBox("Beállítás", this);
    Szint = new QTabWidget(Beallitas);
    Kezdo = new QWidget;
    Halado = new QWidget;
    Hangolas = new QWidget;
    Szint->addTab(Kezdo, "Kezdő");
    Szint->addTab(Halado, "Haladó");
    Szint->addTab(Hangolas, "Szintbeállítás");
    controls::LathatoFokusz(Szint->tabBar());
    if (auto* lapok = Szint->findChild<QStackedWidget*>()) controls::Atlatszo(lapok);
    KPercek = Label("45 perc", Kezdo);
    Kkerdesek = Label("20 kérdés", Kezdo);
    HPercek = Label("45 perc", Halado);
    HPercek->setAlignment(Qt::AlignCenter);
    HKerdesek = Label("30 kérdés", Halado);

    IdoPanel = Panel(Hangolas);
    KerdesPanel = Panel(Hangolas);
    BIdoKorlat = new QCheckBox("Van időkorlát?", IdoPanel);
    BIdoKorlat->resize(201, 17);
    IdoME = new controls::TMaskEdit(IdoPanel);
    IdoME->setAccessibleName("Időkorlát percben");
    IdoME->resize(32, 21);
    IdoUD = new controls::TUpDown(IdoME, 1, 180, 30, IdoPanel);
    Perc = Label("perc", IdoPanel);
    KerdME = new controls::TMaskEdit(KerdesPanel);
    KerdME->setAccessibleName("Kérdések száma");
    KerdME->resize(33, 21);
    KerdUD = new controls::TUpDown(KerdME, 0, 99, 20, KerdesPanel);
    Kerd = Label("kérdés", KerdesPanel);
    Szint->setCurrentWidget(Hangolas);

    KilepG = new QPushButton(QIcon(":/icons/kilep.svg"), "&Kilép", this);
    SugoG = new QPushButton(QIcon(":/icons/sugo.svg"), "&Súgó", this);
    SugoG->setShortcut(QKeySequence());
    Kep = Panel(this);
    Kep->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Kep->setLineWidth(2);

    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{StartG, Mindg, Egyseg, KilepG, SugoG})
        b->setIconSize(QSize(16, 16));
    StartG->setAccessibleName("Start");
    // The question window opens inside the press: an accessibility client must not wait.
    controls::NemBlokkolo(StartG);
    SugoG->setToolTip("Ehhez a programhoz nem tartozik súgó.");

    setTabOrder(TemaList, Mindg);
    setTabOrder(Mindg, Egyseg);
    setTabOrder(Egyseg, Szint);
    setTabOrder(Szint, BIdoKorlat);
    setTabOrder(BIdoKorlat, IdoME);
    setTabOrder(IdoME, KerdME);
    setTabOrder(KerdME, KilepG);
    setTabOrder(KilepG, SugoG);
    TemaList->setFocus();

    auto guard = [this](void (TVemsa0::*fn)()) {
        return controls::VedettSlot(uzenetek_, this, fn);
    };
    connect(TemaList, &controls::TListBox::Click, this, guard(&TVemsa0::TemaListClick));
    connect(Mindg, &QPushButton::clicked, this, guard(&TVemsa0::MindgClick));
    connect(Egyseg, &QPushButton::clicked, this, guard(&TVemsa0::EgysegClick));
    connect(StartG, &QToolButton::clicked, this, guard(&TVemsa0::StartGClick));
    connect(KilepG, &QPushButton::clicked, this, guard(&TVemsa0::KilepGClick));
    connect(BIdoKorlat, &QCheckBox::toggled, this, guard(&TVemsa0::BIdoKorlatClick));
    connect(IdoME, &controls::TMaskEdit::Changed, this, guard(&TVemsa0::IdoMEChange));
    // Typed minutes keep to the spinner's range, as soon as the field is left.
    connect(IdoME, &QLineEdit::editingFinished, IdoUD, &controls::TUpDown::Korlatoz);
    connect(KerdME, &controls::TMaskEdit::Changed, this, guard(&TVemsa0::KerdMEChange));
    // The fields show blanks as "_": a screen reader hears the number itself, in the field's
    // description as the focus comes and from the window at each change the candidate makes
    // there (the arrow keys, typing), which its echo of the text does not say.
    for (auto [me, egyseg] :
         {std::pair{IdoME, QStringLiteral("perc")}, std::pair{KerdME, QStringLiteral("kérdés")}}) {
        auto szam = [this, me, egyseg] {
            const QString t = QString("%1 %2").arg(me->Ertek()).arg(egyseg);
            me->setAccessibleDescription(t);
            if (me->hasFocus()) bejelento_->Mond(t);
        };
        connect(me, &controls::TMaskEdit::Changed, me, szam);
        szam();
    }

    // Esc is "Egyik sem", as the window's cancel button.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, Egyseg, &QPushButton::click);
    // Start and Help share Alt+S: Start takes it while it is enabled, Help otherwise.
    auto* altS = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
    connect(altS, &QShortcut::activated, this, [this] {
        if (StartG->isEnabled())
            StartG->click();
        else
            SugoG->setFocus(Qt::ShortcutFocusReason);
    });

    // A tab's accessibility action switches pages even on a disabled tab bar.
    connect(Szint, &QTabWidget::currentChanged, this, [this] {
        if (fut_ && Szint->currentIndex() != szintInditaskor_)
            Szint->setCurrentIndex(szintInditaskor_);
    });

    for (QWidget* page : {Kezdo, Halado, Hangolas}) page->installEventFilter(this);
    TemaList->viewport()->installEventFilter(this);
    // The keyboard reaches the whole name too: moving onto it shows it.
    connect(TemaList, &QListWidget::currentRowChanged, this, [this](int row) {
        temaSor_ = row;
        if (!TemaList->hasFocus() || row < 0) return;
        const QModelIndex i = TemaList->model()->index(row, 0);
        TemaSugo(i, TemaList->viewport()->mapToGlobal(TemaList->visualRect(i).bottomLeft()));
    });

    KerdesMutat = [] {};
}

Kivalasztas TVemsa0::TemaKivalasztas() {
    if (fut_) return inditaskor_;
    return Kivalasztas(TemaList->Selection());
}

void TVemsa0::Zarol(bool zarolt) {
    // The modal question window blocks the mouse and the keyboard, not an accessibility
    // client: each control refuses on its own, and every handler checks fut_.
    fut_ = zarolt;
    if (zarolt) {
        inditaskor_ = Kivalasztas(TemaList->Selection());
        szintInditaskor_ = Szint->currentIndex();
        startEngedve_ = StartG->isEnabled();
    }
    TemaList->SetZarolt(zarolt);
    IdoME->setReadOnly(zarolt);
    KerdME->setReadOnly(zarolt);
    // Nothing is disabled: that would move the keyboard focus the candidate comes back to.
    StartG->setEnabled(!zarolt && startEngedve_);
}

void TVemsa0::Kozepre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize outer = frameGeometry().size();
        const setup::Rect r = setup::Kozepre(screen->size().width(), screen->size().height(),
                                             outer.width(), outer.height());
        move(r.left, r.top);
    }
}

void TVemsa0::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // The window manager's frame is known only once it has framed the shown window: centre
    // the whole window, frame included, then.
    if (!kozepen_ && isVisible() && frameGeometry().size() != size()) {
        kozepen_ = true;
        Kozepre();
    }
}

void TVemsa0::FormCreate() {
    Kozepre();
    betoltes_ = hely_.utvonal.empty() ? LoadResult{} : BeolvasDat(bank_, hely_.utvonal);
    QStringList names;
    for (auto name : bank_.Temak) names << candidate::FromBank(name, korlat::kTemaHossz);
    TemaList->SetItems(names);
    MindgClick();
    if (betoltes_.damaged())
        uzenetek_.Hiba(
            this, "Vemsa",
            QString(betoltes_.corrupt() ? "A kérdésbank (%1) sérült, ezért nem töltődött be.\n\n%2"
                                        : "A kérdésbank (%1) nem töltődött be.\n\n%2")
                .arg(QString::fromStdString(hely_.utvonal),
                     QString::fromStdString(betoltes_.message)));
    else if (bank_.Temak.empty() && hely_.utvonal.empty())
        // An empty window with Start off says nothing of why: the candidate hears where the
        // program looked and how a bank is made.
        uzenetek_.Hiba(this, "Vemsa", QString::fromStdString(HianyzoBankUzenet(hely_)));
}

void TVemsa0::StartEngedely(bool enabled) {
    // With nothing to draw, Start stays off whatever the fields say.
    StartG->setEnabled(enabled && st_.ElerhetoDb != 0);
}

void TVemsa0::KszBeallit() {
    Kkerdesek->setText(QString::number(qMin(st_.ElerhetoDb, 20)) + " kérdés");
    Kkerdesek->adjustSize();
    HKerdesek->setText(QString::number(qMin(st_.ElerhetoDb, 30)) + " kérdés");
    HKerdesek->adjustSize();
    // A screen reader on a level's tab hears what the level asks, not only its name.
    Szint->setTabToolTip(0, KPercek->text() + ", " + Kkerdesek->text());
    Szint->setTabToolTip(1, HPercek->text() + ", " + HKerdesek->text());
    KerdUD->SetMax(st_.ElerhetoDb);
    KerdUD->SetPosition(qMin(st_.ElerhetoDb, 30));
    StartEngedely(true);
}

void TVemsa0::TemaListClick() {
    if (fut_) return;
    const std::vector<bool> sel = TemaList->Selection();
    st_.ElerhetoDb = 0;
    for (std::size_t t = 0; t < sel.size(); ++t)
        if (sel[t]) st_.ElerhetoDb += bank_.TemaDb[t];
    KszBeallit();
    TemaAllapot();
    // The keyboard moved: the reader reads the item it comes to, words and all. Where it
    // stays (Ctrl+Space, a click on the current item), nothing would be read.
    if (TemaList->currentRow() == temaSor_) TemaBejelent();
}

void TVemsa0::MindgClick() {
    if (fut_) return;
    TemaList->SetAllSelected(true);
    st_.ElerhetoDb = 0;
    for (int t = 0; t < TemaList->count(); ++t) st_.ElerhetoDb += bank_.TemaDb[std::size_t(t)];
    KszBeallit();
    TemaAllapot();
    bejelento_->Mond(TemaOsszeg());
}

void TVemsa0::EgysegClick() {
    if (fut_) return;
    st_.ElerhetoDb = 0;
    TemaList->SetAllSelected(false);
    KszBeallit();
    TemaAllapot();
    bejelento_->Mond(TemaOsszeg());
}

QString TVemsa0::TemaOsszeg() const {
    int n = 0;
    for (bool s : TemaList->Selection()) n += s;
    return QString("%1 témakör kijelölve, %2 kérdés").arg(n).arg(st_.ElerhetoDb);
}

void TVemsa0::TemaAllapot() {
    const QString osszeg = TemaOsszeg();
    const std::vector<bool> sel = TemaList->Selection();
    for (int t = 0; t < TemaList->count(); ++t)
        TemaList->item(t)->setData(Qt::AccessibleDescriptionRole,
                                   (sel[std::size_t(t)] ? QStringLiteral("kijelölve. ")
                                                        : QStringLiteral("nincs kijelölve. ")) +
                                       osszeg);
}

void TVemsa0::TemaBejelent() {
    const QListWidgetItem* it = TemaList->currentItem();
    bejelento_->Mond(it ? it->text() + ", " + it->data(Qt::AccessibleDescriptionRole).toString()
                        : TemaOsszeg());
}

void TVemsa0::FormActivate() {
    BIdoKorlat->setChecked(st_.VanIdokorlat);
}

void TVemsa0::BIdoKorlatClick() {
    if (fut_) {
        const QSignalBlocker b(BIdoKorlat);
        BIdoKorlat->setChecked(st_.VanIdokorlat);
        return;
    }
    st_.VanIdokorlat = BIdoKorlat->isChecked();
    IdoME->setVisible(st_.VanIdokorlat);
    IdoUD->setVisible(st_.VanIdokorlat);
    Perc->setVisible(st_.VanIdokorlat);
    // The fixed levels say what a test without a limit gets, not a limit it does not have.
    for (QLabel* l : {KPercek, HPercek}) {
        l->setText(st_.VanIdokorlat ? QStringLiteral("45 perc")
                                    : QStringLiteral("időkorlát nélkül"));
        l->adjustSize();
    }
    Szint->setTabToolTip(0, KPercek->text() + ", " + Kkerdesek->text());
    Szint->setTabToolTip(1, HPercek->text() + ", " + HKerdesek->text());
}

void TVemsa0::IdoMEChange() {
    if (fut_) return;
    StartEngedely(IdoME->Ertek() != 0);
}

void TVemsa0::KerdMEChange() {
    if (fut_) return;
    StartEngedely(KerdME->Ertek() != 0);
}

void TVemsa0::StartGClick() {
    // Nothing to draw, or a test already running: a press that still gets here does nothing.
    if (st_.ElerhetoDb == 0 || fut_) return;
    std::int32_t n = 0;
    const int page = Szint->currentIndex();
    if (page == 0) {
        n = qMin(20, st_.ElerhetoDb);
    } else if (page == 1) {
        n = qMin(30, st_.ElerhetoDb);
    } else {
        n = KerdME->Ertek();
        if (n < 1) n = 1;
        if (n > st_.ElerhetoDb) n = st_.ElerhetoDb;
    }
    st_.KerdesDb = n;
    if (st_.VanIdokorlat) {
        if (page == 2) {
            IdoUD->Korlatoz();
            st_.IdoPerc = IdoME->Ertek();
            if (st_.IdoPerc < 1) st_.IdoPerc = 1;
        } else {
            st_.IdoPerc = 45;
        }
    }
    Sorsol(bank_, st_.KerdesDb, TemaKivalasztas());
    {
        Zarol(true);
        struct Felold {
            TVemsa0* w;
            ~Felold() { w->Zarol(false); }
        } felold{this};
        KerdesMutat();
    }
    // Back from the question window: ask for the activation, or the window manager may keep
    // it, and with it every key, until the candidate reaches for the mouse. The focus goes
    // back where the candidate left it.
    if (isVisible()) {
        raise();
        activateWindow();
    }
    FormActivate();
}

void TVemsa0::KilepGClick() {
    if (fut_) return;
    bank_.Felszabadit();
    QApplication::quit();
}

void TVemsa0::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FormResize();
}

void TVemsa0::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormActivate();
    }
}

void TVemsa0::TemaSugo(const QModelIndex& i, const QPoint& where) {
    // A topic name wider than the list is shown whole in a tooltip.
    const QString name = i.data().toString();
    if (i.isValid() &&
        TemaList->fontMetrics().horizontalAdvance(name) + 8 > TemaList->viewport()->width())
        QToolTip::showText(where, name, TemaList->viewport());
    else
        QToolTip::hideText();
}

bool TVemsa0::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TemaList->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        TemaSugo(TemaList->indexAt(help->pos()), help->globalPos());
        return true;
    }
    if (event->type() == QEvent::Resize) {
        if (watched == Kezdo) KezdoResize();
        if (watched == Halado) HaladoResize();
        if (watched == Hangolas) HangolasResize();
    }
    return QWidget::eventFilter(watched, event);
}

void TVemsa0::FormResize() {
    const setup::Elrendezes e = setup::SzamolElrendezes(width(), height());
    Place(Kep, e.Kep);
    Place(Temakor, e.Temakor);
    Place(Beallitas, e.Beallitas);
    Place(Mindg, e.Mindg);
    Place(Egyseg, e.Egyseg);
    Place(TemaList, e.TemaList);
    Place(StartG, e.StartG);
    Place(KilepG, e.KilepG);
    Place(SugoG, e.SugoG);
    Szint->setGeometry(2, 15, Beallitas->width() - 4, Beallitas->height() - 17);
}

void TVemsa0::KezdoResize() {
    KPercek->move(6, 6);
    Kkerdesek->move(6, KPercek->y() + KPercek->height() + 6);
}

void TVemsa0::HaladoResize() {
    HPercek->move(6, 6);
    HKerdesek->move(6, HPercek->y() + HPercek->height() + 6);
}

void TVemsa0::HangolasResize() {
    IdoPanel->setGeometry(0, 0, Hangolas->width(), Hangolas->height() / 2);
    KerdesPanel->setGeometry(0, IdoPanel->height(), Hangolas->width(),
                             Hangolas->height() - IdoPanel->height());
    BIdoKorlat->move(6, 6);
    IdoME->move(6, BIdoKorlat->y() + BIdoKorlat->height() + 6);
    IdoUD->Place();
    Perc->move(IdoUD->x() + IdoUD->width() + 4,
               setup::KozepreIgazit(IdoUD->y(), IdoUD->height(), Perc->height()));
    KerdME->move(6, 6);
    KerdUD->Place();
    Kerd->move(KerdUD->x() + KerdUD->width() + 4,
               setup::KozepreIgazit(KerdUD->y(), KerdUD->height(), Kerd->height()));
}

}  // namespace vemsa
