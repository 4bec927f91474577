#include "quiz/kerdes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "bank/scoring.h"
#include "candidate/text.h"
#include "controls/akadalymentes.h"
#include "controls/bar_chart.h"
#include "controls/dialogs.h"
#include "controls/list_box.h"
#include "controls/track_bar.h"

namespace vemsa {

using controls::Panel;
using controls::Vedett;

namespace {

QColor Qszin(const vemsa::Szin& c) {
    return QColor(c.r, c.g, c.b);
}

QString Perc(std::int32_t perc) {
    return "A hátralévő idő: " + QString::number(perc) + " perc";
}

QString EltelNev(std::int32_t gone, std::int32_t limit) {
    return QString("Az eltelt idő: %1 perc, a korlát %2 perc").arg(gone).arg(limit);
}

constexpr std::int64_t kTickMs = 6000, kPercMs = 60000;
// A tick may come a little early (a coarse timer's 5 %); it still ends its minute.
constexpr std::int64_t kTuresMs = kTickMs / 20;

}  // namespace

std::int64_t RendszerOra() {
    timespec t{};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

TKerdes::TKerdes(Bank& bank, Beallitasok& beallitasok, KivalasztasForras temaKivalasztas,
                 controls::Uzenetek& uzenetek, QWidget* parent)
    : QDialog(parent),
      bank_(bank),
      st_(beallitasok),
      kivalasztas_(std::move(temaKivalasztas)),
      uzenetek_(uzenetek) {
    Epit();
}

void TKerdes::Epit() {
    setWindowTitle("Kérdés");
    // A dialog border with no system menu, no minimise, maximise or close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(557, 347);
    QFont big = font();
    big.setPixelSize(13);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    OraPanel = new QFrame(this);
    OraPanel->setFixedHeight(20);
    auto* ora = new QHBoxLayout(OraPanel);
    ora->setContentsMargins(2, 0, 0, 0);
    ora->setSpacing(4);
    SorszamT = new QLabel("123", OraPanel);
    SorszamT->setFont(big);
    ProgressBar1 = new QProgressBar(OraPanel);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setToolTip("Az eltelt idő");
    ProgressBar1->setAccessibleName("Az eltelt idő");
    controls::Felirat(ProgressBar1);
    Hatra = new QLabel("A hátralévő idő: 10 perc", OraPanel);
    // Wide enough for the longest text it shows, in whatever font the desktop has.
    Hatra->setFixedWidth(qMax(117, Hatra->fontMetrics().horizontalAdvance(Perc(999)) + 8));
    Hatra->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Hatra->setToolTip("A hátralévő idő felolvasása: Ctrl+I");
    ora->addWidget(SorszamT);
    ora->addWidget(ProgressBar1, 1);
    ora->addWidget(Hatra);
    root->addWidget(OraPanel);

    KerdPanel = Panel(this);
    KerdPanel->setFixedHeight(98);
    auto* kerd = new QHBoxLayout(KerdPanel);
    kerd->setContentsMargins(1, 1, 1, 1);
    kerd->setSpacing(0);
    KerdesM = new QPlainTextEdit(KerdPanel);
    KerdesM->setReadOnly(true);
    KerdesM->setFont(big);
    KerdesM->setAccessibleName("Kérdés");
    Chart = new controls::TBarChart(KerdPanel);
    Chart->setFixedWidth(153);
    Chart->hide();
    Chart->SetFejlec({"Témakör", "Jó / összes", "Százalék", "Jegy"});
    Series1 = Chart->Series(0);
    Series2 = Chart->Series(1);
    kerd->addWidget(KerdesM, 1);
    kerd->addWidget(Chart);
    root->addWidget(KerdPanel);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    ErtekPanel = Panel(this);
    ErtekPanel->setFixedWidth(72);
    auto* ertek = new QVBoxLayout(ErtekPanel);
    ertek->setContentsMargins(1, 1, 1, 1);
    HelyesValaszok = new controls::TCheckListBox(ErtekPanel);
    // Read-only but not disabled: a disabled list cannot be read to its end.
    HelyesValaszok->SetFagyott(true);
    HelyesValaszok->SetAllapotLeiras(false);
    HelyesValaszok->setFocusPolicy(Qt::NoFocus);
    HelyesValaszok->setFont(big);
    HelyesValaszok->setAccessibleName("Helyes válaszok");
    HelyesValaszok->setStyleSheet("QListWidget { background: rgb(192, 220, 192); }");
    HelyesValaszok->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ertek->addWidget(HelyesValaszok);
    ErtekPanel->hide();
    ValaszPanel = Panel(this);
    auto* valasz = new QVBoxLayout(ValaszPanel);
    valasz->setContentsMargins(1, 1, 1, 1);
    Valaszok = new controls::TCheckListBox(ValaszPanel);
    Valaszok->setFont(big);
    Valaszok->setAccessibleName("Válaszok");
    Valaszok->setAccessibleDescription("A hátralévő idő felolvasása: Ctrl+I");
    valasz->addWidget(Valaszok);
    // Each tick stays beside its answer: the rows share their heights and scroll together.
    HelyesValaszok->SetSorForras(Valaszok);
    middle->addWidget(ErtekPanel);
    middle->addWidget(ValaszPanel, 1);
    root->addLayout(middle, 1);

    ToolBar1 = new QWidget(this);
    ToolBar1->setFixedHeight(33);
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(1, 1, 1, 2);
    bar->setSpacing(0);
    ImageList1 = {QIcon(":/icons/vissza.svg"), QIcon(":/icons/elore.svg"),
                  QIcon(":/icons/kiert.svg"), QIcon(":/icons/start.svg")};
    auto tool = [&](int picture, const QString& hint, const QKeySequence& key,
                    bool repeats = false) {
        auto* b = new QToolButton(ToolBar1);
        b->setIcon(ImageList1[picture]);
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(30, 30);
        b->setAutoRaise(true);
        controls::LathatoFokusz(b);
        if (repeats) {
            // A button's own shortcut animates a press and swallows every repeat that comes
            // within it: Alt+→ held down, or pressed quickly, would move one question only.
            auto* sc = new QShortcut(key, this);
            connect(sc, &QShortcut::activated, b, &QToolButton::click);
        } else {
            b->setShortcut(key);
        }
        b->setToolTip(hint + " (" + key.toString(QKeySequence::NativeText) + ")");
        b->setAccessibleName(hint);
        return b;
    };
    UjB = tool(3, "Újrakezdés", QKeySequence(Qt::CTRL | Qt::Key_U));
    Vissza = tool(0, "Előző kérdés", QKeySequence(Qt::ALT | Qt::Key_Left), true);
    Allapot = new controls::TTrackBar(ToolBar1);
    Allapot->setFixedHeight(30);
    Allapot->setToolTip("Kérdések");
    Allapot->setAccessibleName("Kérdések");
    Elore = tool(1, "Következő kérdés", QKeySequence(Qt::ALT | Qt::Key_Right), true);
    KiertB = tool(2, "Kiértékelés", QKeySequence(Qt::CTRL | Qt::Key_K));
    // Both open a question box: an accessibility client's press must not wait for it.
    controls::NemBlokkolo(UjB);
    controls::NemBlokkolo(KiertB);
    for (QWidget* w :
         {static_cast<QWidget*>(UjB), static_cast<QWidget*>(Vissza), static_cast<QWidget*>(Allapot),
          static_cast<QWidget*>(Elore), static_cast<QWidget*>(KiertB)})
        bar->addWidget(w);
    // The slider takes what the buttons leave of the row; a fixed width taken from the
    // maximised window would keep the restored one from becoming narrower than the screen.
    bar->setStretchFactor(Allapot, 1);
    root->addWidget(ToolBar1);

    bejelento_ = new controls::TBejelento(this);
    // The time left, from wherever the keyboard is.
    auto* idoKerdes = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    connect(idoKerdes, &QShortcut::activated, this, [this] { Bejelent(IdoSzoveg()); });

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);

    auto guard = [this](void (TKerdes::*fn)()) {
        return controls::VedettSlot(uzenetek_, this, fn);
    };
    connect(UjB, &QToolButton::clicked, this, guard(&TKerdes::UjBClick));
    connect(Vissza, &QToolButton::clicked, this, guard(&TKerdes::VisszaClick));
    connect(Elore, &QToolButton::clicked, this, guard(&TKerdes::EloreClick));
    connect(Allapot, &controls::TTrackBar::Change, this, guard(&TKerdes::AllapotChange));
    connect(Valaszok, &controls::TCheckListBox::Click, this, guard(&TKerdes::ValaszokClick));
    connect(Timer1, &QTimer::timeout, this, guard(&TKerdes::Timer1Timer));
    connect(KiertB, &QToolButton::clicked, this,
            [this] { Vedett(uzenetek_, this, [&] { KiertBClick(KiertB); }); });
}

TKerdesek TKerdes::Aktualis() {
    return bank_.SorsoltKerdes(std::size_t(Allapot->Position() - 1));
}

QRect TKerdes::NormalHely(const QRect& munka, const QMargins& keret) {
    const QRect r = munka.marginsRemoved(keret);
    return QRect(r.topLeft(), r.size().expandedTo(QSize(1, 1)));
}

void TKerdes::KeretMegjegyez() {
    const QRect frame = frameGeometry(), g = geometry();
    if (frame == g) return;  // no frame known yet, or none at all
    keret_ = QMargins(g.left() - frame.left(), g.top() - frame.top(), frame.right() - g.right(),
                      frame.bottom() - g.bottom());
}

void TKerdes::Kitolt() {
    // Shown maximised, the window manager fits the frame into the work area; where there is
    // none, the window takes the work area itself. Restored, it takes its normal geometry,
    // which is sized so that the frame fits too.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        setGeometry(NormalHely(s->availableGeometry(), keret_));
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TKerdes::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) {
        Kitolt();
        Vedett(uzenetek_, this, [&] {
            FormShow();
            FormActivate();
        });
    }
    QDialog::showEvent(e);
}

void TKerdes::changeEvent(QEvent* e) {
    // The window manager sizes the window after it is shown; the activation that follows
    // sees the final size.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        KeretMegjegyez();
        FormActivate();
        // After the reader has followed the focus back, not before it.
        if (!fuggo_.isEmpty())
            QTimer::singleShot(0, this, [this] {
                if (!isActiveWindow() || fuggo_.isEmpty()) return;
                bejelento_->Mond(fuggo_.join(' '));
                fuggo_.clear();
            });
    }
    // The window has no minimise button, but some window managers offer one all the same;
    // minimised, it would take the waiting setup window with it and leave nothing on screen.
    // Restored from maximised, the frame the window manager adds must not push the tool bar
    // off the screen: the restored window is fitted into the work area, frame included.
    if (e->type() == QEvent::WindowStateChange && windowState() == Qt::WindowNoState &&
        (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMaximized))
        QTimer::singleShot(0, this, [this] {
            const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
            if (!s || windowState() != Qt::WindowNoState) return;
            const QRect work = s->availableGeometry(), frame = frameGeometry();
            KeretMegjegyez();
            if (!work.contains(frame)) setGeometry(NormalHely(work, keret_));
        });
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] {
            if (!isVisible() || !(windowState() & Qt::WindowMinimized)) return;
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
            activateWindow();
        });
    QDialog::changeEvent(e);
}

void TKerdes::FormShow() {
    SorszamT->setText(QString::number(Allapot->Position()) + ". kérdés");
    IdoLepes();
    KiertB->setEnabled(true);
    ErtekPanel->hide();
    Chart->hide();
    Allapot->SetMin(1);
    Allapot->SetPosition(1);
    Allapot->SetMax(st_.KerdesDb);
    Vissza->setEnabled(false);
    Elore->setEnabled(st_.KerdesDb > 1);
    ertekelt_ = false;
    Valaszok->SetFagyott(false);
    Kitesz();
    // Every test starts on the answers, so that Space ticks the first one at once.
    Valaszok->setFocus(Qt::OtherFocusReason);
    // A screen reader says the texts of a window as it becomes active, whatever it does with
    // the focus after: the counter names the question there (once, not again on the list).
    SorszamT->setAccessibleName(SorszamT->text() + ": " + KerdesM->toPlainText());
    // The candidate hears which topics the test was drawn from.
    fuggo_.clear();
    const Kivalasztas sel = kivalasztas_();
    QStringList nevek;
    for (std::size_t t = 0; t < bank_.Temak.size() && t < sel.size(); ++t)
        if (sel(std::int32_t(t))) nevek << candidate::FromBank(bank_.Temak[t], korlat::kTemaHossz);
    QString temak =
        nevek.size() == 1 ? "Témakör: " + nevek[0] : QString("%1 témakör: ").arg(nevek.size());
    if (nevek.size() > 1) {
        constexpr int kNevDb = 5;
        temak += nevek.mid(0, kNevDb).join(", ");
        if (nevek.size() > kNevDb) temak += QString(" és még %1").arg(nevek.size() - kNevDb);
    }
    Bejelent(temak + QString(". %1 kérdés.").arg(st_.KerdesDb));
}

void TKerdes::Bejelent(const QString& text) {
    // A question box, or the window not yet active: the reader is busy with the focus.
    if (!isActiveWindow()) {
        fuggo_ << text;
        return;
    }
    bejelento_->Mond(text);
}

QString TKerdes::IdoSzoveg() const {
    if (ertekelt_) return QStringLiteral("A teszt kiértékelve.");
    if (!st_.VanIdokorlat) return QStringLiteral("Nincs időkorlát.");
    return QString("Hátralévő idő: %1 perc").arg(st_.IdoPerc);
}

void TKerdes::IdoLepes() {
    kezdetMs_ = utolsoMs_ = Ido();
    vegMs_ = -1;
    szunetMs_ = 0;
    if (st_.VanIdokorlat) {
        limitPerc_ = st_.IdoPerc;
        ProgressBar1->setEnabled(true);
        ProgressBar1->setValue(0);
        ProgressBar1->setMaximum(st_.IdoPerc);
        // Started afresh, so that the ticks keep step with the clock read at this show.
        Timer1->start(int(kTickMs));
        Szamlalo = 0;
        Hatra->setText(Perc(st_.IdoPerc));
        ProgressBar1->setAccessibleName(EltelNev(0, limitPerc_));
    } else {
        ProgressBar1->setEnabled(false);
        // No bar is left from an earlier timed test.
        ProgressBar1->setValue(0);
        Hatra->setText("időkorlát nélkül");
        ProgressBar1->setAccessibleName("Az eltelt idő: nincs időkorlát");
        Timer1->stop();
    }
}

std::int64_t TKerdes::HasznaltMs() const {
    return (vegMs_ >= 0 ? vegMs_ : Ido()) - kezdetMs_;
}

void TKerdes::Oraallas() {
    const std::int64_t most = Ido();
    // Ticks do not come while the program is stopped or the machine sleeps: a gap longer than
    // two ticks is time the candidate's screen stood still.
    if (most - utolsoMs_ > 2 * kTickMs) szunetMs_ += most - utolsoMs_ - kTickMs;
    utolsoMs_ = std::max(utolsoMs_, most);
    const std::int64_t eltelt = std::max<std::int64_t>(0, most - kezdetMs_ + kTuresMs);
    const std::int32_t gone = std::int32_t(std::min<std::int64_t>(limitPerc_, eltelt / kPercMs));
    Szamlalo = std::int32_t(eltelt % kPercMs / kTickMs);
    if (gone <= ProgressBar1->value()) return;
    const std::int32_t elotte = limitPerc_ - ProgressBar1->value();
    ProgressBar1->setValue(gone);
    ProgressBar1->repaint();
    st_.IdoPerc = limitPerc_ - gone;
    Hatra->setText(Perc(st_.IdoPerc));
    ProgressBar1->setAccessibleName(EltelNev(gone, limitPerc_));
    if (st_.IdoPerc <= 0) return;
    // A warning before the time runs out, at 5 and 1 minutes left and, in a test long enough
    // for it, at half time; a minute skipped (the machine asleep) still gives its warning.
    auto atlep = [&](std::int32_t hatar) { return elotte > hatar && st_.IdoPerc <= hatar; };
    QString figyelem;
    if (atlep(1))
        figyelem = QStringLiteral("Figyelem, az idő hamarosan lejár! ");
    else if (atlep(5))
        figyelem = QStringLiteral("Figyelem, kevés az idő! ");
    else if (limitPerc_ >= 10 && 2 * elotte > limitPerc_ && 2 * st_.IdoPerc <= limitPerc_)
        figyelem = QStringLiteral("Az idő fele letelt. ");
    Bejelent(figyelem + Hatra->text());
}

void TKerdes::FormActivate() {
    KerdPanel->setFixedHeight(height() / 2);
}

void TKerdes::Kitesz() {
    const TKerdesek q = Aktualis();
    // Texts and answers beyond what a candidate can read are cut with a mark.
    QString szoveg = candidate::FromBank(q.Szoveg, korlat::kKerdesHossz);
    if (q.ValaszLista.size() > korlat::kValaszDb)
        szoveg += "\n\n" + candidate::FromBank(korlat::ValaszokJelzes(q.ValaszLista.size()));
    KerdesM->setPlainText(szoveg);
    QStringList answers;
    for (std::size_t i = 0; i < q.ValaszLista.size() && i < korlat::kValaszDb; ++i)
        answers << candidate::FromBank(q.ValaszLista[i], korlat::kValaszHossz);
    Valaszok->SetItems(answers);
    for (int i = 0; i < Valaszok->count(); ++i)
        Valaszok->SetChecked(i, q.Jelolt[std::size_t(i)] != 0);
    HelyesValaszok->SetItems(QStringList(answers.size(), QString()));
    if (ertekelt_) {
        for (int i = 0; i < Valaszok->count(); ++i) {
            const bool helyes = q.Helyes[std::size_t(i)] != 0;
            HelyesValaszok->SetChecked(i, helyes);
            const QString melyik = QString::number(i + 1) + ". válasz";
            HelyesValaszok->SetItemName(i, melyik + (helyes ? ": helyes" : ": nem helyes"));
            Valaszok->SetItemName(
                i, answers[i] + (helyes ? " (helyes válasz)" : " (nem helyes válasz)"));
        }
    }
    // The first answer is current but not highlighted: Space ticks it.
    if (Valaszok->count() > 0)
        Valaszok->selectionModel()->setCurrentIndex(Valaszok->model()->index(0, 0),
                                                    QItemSelectionModel::NoUpdate);
}

void TKerdes::AllapotChange() {
    // The keys go where the reader goes, the answers, unless they are on the tool bar (the
    // slider's arrows, a button pressed again).
    QWidget* f = focusWidget();
    const bool athelyez = !f || !ToolBar1->isAncestorOf(f);
    Kitesz();
    if (athelyez) Valaszok->setFocus(Qt::OtherFocusReason);
    Vissza->setEnabled(Allapot->Position() > Allapot->minimum());
    Elore->setEnabled(Allapot->Position() < Allapot->maximum());
    SorszamT->setText(QString::number(Allapot->Position()) + ". kérdés");
    SorszamT->setAccessibleName(SorszamT->text() + ": " + KerdesM->toPlainText());
    Bejelent(SorszamT->accessibleName());
}

void TKerdes::VisszaClick() {
    if (Allapot->Position() > Allapot->minimum()) Allapot->SetPosition(Allapot->Position() - 1);
}

void TKerdes::EloreClick() {
    if (Allapot->Position() < Allapot->maximum()) Allapot->SetPosition(Allapot->Position() + 1);
}

void TKerdes::ValaszokClick() {
    const TKerdesek q = Aktualis();
    for (int i = 0; i < Valaszok->count(); ++i)
        q.Jelolt[std::size_t(i)] = Valaszok->Checked(i) ? 1 : 0;
}

void TKerdes::UjBClick() {
    if (!uzenetek_.Kerdes(this, "Újrakezdés vagy kilépés", "Valóban új tesztet kezd vagy kilép?",
                          controls::Uzenetek::Alap::Igen))
        return;
    // A closed test must not run on, or evaluate itself, out of sight.
    Timer1->stop();
    closing_ = true;
    reject();
    closing_ = false;
}

void TKerdes::Timer1Timer() {
    Oraallas();
    if (st_.IdoPerc == 0 && KiertB->isEnabled()) KiertBClick(Timer1);
}

void TKerdes::KiertBClick(QObject* Sender) {
    const bool gomb = Sender == KiertB;
    // A program that stood still may wake past the limit with the button's press waiting:
    // the time is up, and the press asks nothing.
    if (gomb && !ertekelt_ && Timer1->isActive()) Oraallas();
    if (gomb && !(Timer1->isActive() && st_.IdoPerc <= 0) &&
        !uzenetek_.Kerdes(this, "Kiértékelés", "Valóban készen van?",
                          controls::Uzenetek::Alap::Igen))
        return;
    // The time ran out while the box was open: evaluated then, not a second time.
    if (ertekelt_) return;
    if (Timer1->isActive()) Oraallas();
    const bool idoLejart = st_.IdoPerc <= 0 && (!gomb || Timer1->isActive());
    vegMs_ = Ido();
    Timer1->stop();
    Hatra->clear();
    if (idoLejart) {
        // A mouse user sees why the test ended, and an open "ready?" box no longer stands
        // over an evaluated test.
        Hatra->setText(QStringLiteral("Lejárt az idő"));
        for (QMessageBox* b : findChildren<QMessageBox*>())
            if (b->isVisible() && b->text() == QStringLiteral("Valóban készen van?"))
                b->done(QMessageBox::No);
    }
    ErtekPanel->show();
    Chart->show();
    ErtekPanel->setFixedWidth(30);
    Chart->setFixedWidth(KerdPanel->width() * 2 / 3);
    KiertB->setEnabled(false);
    // Frozen, not disabled: the answers stay readable and scrollable beside the correct ones.
    Valaszok->SetFagyott(true);
    Valaszok->clearSelection();
    ertekelt_ = true;

    const Eredmeny e = Ertekel(bank_, kivalasztas_());
    Series1->Clear();
    Series2->Clear();
    const QColor penzZold = Qszin(kPenzZold);
    // A topic of which nothing was drawn was not failed; the counts tell 1/2 from 50/100.
    auto add = [&](const Oszlop& o, const QString& label) {
        const QString sugo = o.ossz == 0 && o.tema >= 0
                                 ? label + ": nem volt kérdés"
                                 : label + ": " + QString::number(o.szazalek) + "% (" +
                                       QString::number(o.jo) + "/" + QString::number(o.ossz) +
                                       "), " + QString::fromStdString(o.jegy);
        const QStringList sor =
            o.ossz == 0 && o.tema >= 0
                ? QStringList{label, QStringLiteral("0/0"), QStringLiteral("nem volt kérdés"),
                              QString()}
                : QStringList{label, QString::number(o.jo) + "/" + QString::number(o.ossz),
                              QString::number(o.szazalek) + "%", QString::fromStdString(o.jegy)};
        if (o.ossz == 0 && o.tema >= 0) {
            Series1->AddUres(label, sugo, sor);
            Series2->AddUres(label, sugo);
            return;
        }
        Series1->Add(o.szazalek, label, Qszin(o.szin), sugo, sor);
        Series2->Add(100 - o.szazalek, label, penzZold, sugo);
    };
    // Two topics of one name are told apart by their place in the bank.
    QMap<QString, int> nevek;
    for (const Oszlop& o : e.temak)
        ++nevek[candidate::FromBank(bank_.Temak[std::size_t(o.tema)], korlat::kTemaHossz)];
    for (const Oszlop& o : e.temak) {
        const QString nev =
            candidate::FromBank(bank_.Temak[std::size_t(o.tema)], korlat::kTemaHossz);
        add(o, nevek[nev] > 1 ? QStringLiteral("%1 (%2.)").arg(nev).arg(o.tema + 1) : nev);
    }
    add(e.osszesen, "Összesen");
    const QString cim = QString::fromStdString(e.Cim());
    Chart->SetTitle(cim);
    // The correct answers of the question on screen, now that they may be shown; the candidate
    // stays on the answer they were at.
    const int sor = Valaszok->currentRow();
    const int gorgetes = Valaszok->verticalScrollBar()->value();
    Kitesz();
    if (sor >= 0 && sor < Valaszok->count()) {
        Valaszok->setCurrentRow(sor, QItemSelectionModel::NoUpdate);
        Valaszok->verticalScrollBar()->setValue(gorgetes);
    }
    Bejelent((idoLejart ? QStringLiteral("Lejárt az idő. ") : QString()) + "Kiértékelve. " +
             cim.mid(cim.indexOf("Az eredmény")));
    emit Ertekelve(e, idoLejart);
}

void TKerdes::closeEvent(QCloseEvent* e) {
    // The window has no close button; a close request from the window system asks first.
    if (closing_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    Vedett(uzenetek_, this, [&] { UjBClick(); });
}

void TKerdes::keyPressEvent(QKeyEvent* e) {
    // Esc must not leave a test without the question.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    // Enter presses the focused tool button, as it does a push button.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        if (auto* b = qobject_cast<QToolButton*>(focusWidget()); b && b->isEnabled()) {
            e->accept();
            b->click();
            return;
        }
    QDialog::keyPressEvent(e);
}

}  // namespace vemsa
