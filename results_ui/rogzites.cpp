#include "results_ui/rogzites.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "controls/bar_chart.h"
#include "quiz/kerdes.h"
#include "results/sha256.h"
#include "results_ui/eredmenyeim.h"
#include "results_ui/lap.h"
#include "setup/vemsa0.h"

namespace vemsa::eredmeny {

Rogzites::Rogzites(results::Hely hely, bool kiprobalas)
    : hely_(std::move(hely)), kiprobalas_(kiprobalas) {
    // A preview is not a result: no store is opened, and no server is written to.
    if (kiprobalas_) hely_ = {true, {}, {}};
    results::Fiok(login_, nev_, gep_);
    if (!hely_.ki) tar_ = std::make_unique<results::Tar>(hely_.utvonal);
    // The records waiting for the school's server are sent at this start.
    if (!hely_.ki && !hely_.szerver.empty())
        szerver_ =
            std::make_unique<results::Szerver>(hely_.szerver, hely_.utvonal + ".szerver.spool");
    Kezd({}, 0);
}

Rogzites::~Rogzites() = default;

void Rogzites::BankFajl(const std::string& path) {
    bank_ = path;
    // A bank of 300 MB takes a second to digest; the first evaluation is minutes away.
    bankSha_ = std::async(std::launch::async, [path] {
                   std::string error;
                   return results::Sha256File(path, error);
               }).share();
}

void Rogzites::Kezd(const std::string& szint, std::int32_t idokorlatPerc) {
    szint_ = szint;
    idokorlat_ = idokorlatPerc;
    kezdet_ = results::UtcMost();
    rogzitve_ = false;
}

results::Iras Rogzites::Rogzit(const Bank& bank, const Eredmeny& e, bool lejart,
                               std::int64_t hasznaltMs, std::int64_t szunetMs) {
    if (rogzitve_ && utolso_) return {};
    rogzitve_ = true;
    results::Rekord r = results::Osszeallit(bank, e);
    r.id = results::UjAzonosito();
    r.kezdet = kezdet_;
    r.veg = results::UtcMost();
    auto mp = [](std::int64_t ms) { return std::max<std::int64_t>(0, (ms + 500) / 1000); };
    r.idoMp = mp(hasznaltMs);
    r.szunetMp = mp(szunetMs);
    r.felhasznalo = login_;
    r.nev = nev_;
    r.gep = gep_;
    r.bank = bank_;
    r.bankSha256 = bankSha_.valid() ? bankSha_.get() : std::string();
    r.szint = szint_;
    r.idokorlatPerc = idokorlat_;
    r.lejart = lejart;
    utolso_ = std::move(r);
    if (szerver_) szerverIras_ = szerver_->Rogzit(*utolso_);
    if (!tar_) return {};
    return tar_->Rogzit(*utolso_);
}

// What the candidate reads of a failure: the program's Hungarian words, never what a library
// added in English (libpq's and the server's text, SQLite's), which goes to the log.
QString Roviden(const std::string& uzenet) {
    std::string s = uzenet;
    static const std::string kSzerver = "az eredményszerver (";
    if (s.rfind(kSzerver, 0) == 0) {
        const auto zar = s.find(") ", kSzerver.size());
        if (zar != std::string::npos) s = s.substr(0, s.find(": ", zar));
    }
    const auto sqlite = s.find(" (SQLite ");
    if (sqlite != std::string::npos) s = s.substr(0, sqlite);
    return QString::fromStdString(s);
}

QString Jelzes(const results::Iras& helyi, const results::Iras& szerver) {
    for (const auto* w : {&szerver, &helyi})
        if (w->hova != results::Iras::Adatbazis)
            qWarning("vemsa: az eredmény rögzítése: %s", w->uzenet.c_str());
    QStringList parts;
    if (szerver.hova == results::Iras::Spool)
        parts << "Az eredmény most nem jutott el az iskola szerverére (" + Roviden(szerver.uzenet) +
                     "); az eredmény helyben megőrizve, a következő kiértékeléskor vagy "
                     "indításkor elküldjük.";
    else if (szerver.hova == results::Iras::Sehova)
        parts << "Az eredmény nem jutott el az iskola szerverére, és helyben sem menthető: " +
                     Roviden(szerver.uzenet);
    if (helyi.hova == results::Iras::Spool && helyi.tartos)
        // A damaged or foreign store stays so: no promise of the next start.
        parts << "Az eredmény nem került az eredmények közé (" + Roviden(helyi.uzenet) +
                     "). A várakozó eredmények között megőriztük, és bekerül, amint az "
                     "eredményfájl ismét használható.";
    else if (helyi.hova == results::Iras::Spool)
        parts << "Az eredmény most nem került az eredmények közé (" + Roviden(helyi.uzenet) +
                     "); a következő indításkor bekerül.";
    else if (helyi.hova == results::Iras::Sehova)
        parts << "Az eredmény nem menthető: " + Roviden(helyi.uzenet);
    return parts.join("\n");
}

void Jelez(QWidget* window, const QString& text) {
    auto* note = new QLabel(text, window);
    note->setObjectName("RogzitesJelzes");
    note->setWordWrap(true);
    note->setAutoFillBackground(true);
    note->setFrameStyle(QFrame::Box | QFrame::Plain);
    note->setStyleSheet("QLabel { background: #ffffe1; color: black; padding: 4px; }");
    note->setAccessibleName("Értesítés");
    const int w = qMin(window->width() - 8, 480);
    note->setFixedWidth(qMax(100, w));
    note->adjustSize();
    note->move(window->width() - note->width() - 4, window->height() - note->height() - 40);
    note->show();
    note->raise();
    QAccessibleEvent ev(note, QAccessible::Alert);
    QAccessible::updateAccessibility(&ev);
    QTimer::singleShot(8000, note, &QObject::deleteLater);
}

namespace {

// The tools of the evaluated test, in the chart's top right corner: the chart is shown only
// once the test is evaluated, and the tool bar's layout stays as it is.
class ErtekeltEszkozok : public QObject {
  public:
    ErtekeltEszkozok(TKerdes& k, Rogzites& r) : QObject(&k), k_(k), r_(r) {
        box_ = new QWidget(k.Chart);
        auto* l = new QHBoxLayout(box_);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        auto gomb = [&](const QString& text, const QKeySequence& key) {
            auto* b = new QToolButton(box_);
            b->setText(text);
            b->setShortcut(key);
            b->setToolTip(text + (key.isEmpty()
                                      ? QString()
                                      : " (" + key.toString(QKeySequence::NativeText) + ")"));
            b->setAccessibleName(text);
            l->addWidget(b);
            return b;
        };
        nyomtat_ = gomb("Nyomtatás", QKeySequence(Qt::CTRL | Qt::Key_P));
        pdf_ = gomb("Mentés PDF-be", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        lista_ = gomb("Eredményeim", QKeySequence(Qt::CTRL | Qt::Key_E));
        connect(nyomtat_, &QToolButton::clicked, this, [this] {
            if (const auto* rec = r_.Utolso()) Nyomtat(Lap(*rec, r_.Kiprobalas()), &k_);
        });
        connect(pdf_, &QToolButton::clicked, this, [this] {
            if (const auto* rec = r_.Utolso()) MentPdf(Lap(*rec, r_.Kiprobalas()), &k_);
        });
        connect(lista_, &QToolButton::clicked, this, [this] { Eredmenyeim(r_, &k_); });
        chart_ = k.Chart;
        chart_->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // Only the chart's own events: the question window may already be half destroyed
        // when the chart's last events arrive.
        if ((e->type() == QEvent::Resize || e->type() == QEvent::Show) && o == chart_) {
            box_->adjustSize();
            box_->move(chart_->width() - box_->width() - 4, 4);
            box_->raise();
        }
        return false;
    }

  private:
    TKerdes& k_;
    Rogzites& r_;
    QWidget* box_;
    QWidget* chart_ = nullptr;
    QToolButton *nyomtat_, *pdf_, *lista_;
};

// The setup window's way in: a small button in the corner of the picture panel and Ctrl+E.
class BeallitoEszkoz : public QObject {
  public:
    BeallitoEszkoz(TVemsa0& v, Rogzites& r) : QObject(&v), v_(v) {
        b_ = new QToolButton(v.Kep);
        b_->setObjectName("EredmenyeimG");
        b_->setText("Eredményeim");
        b_->setAutoRaise(true);
        // Like Start, it takes no keyboard focus: the keyboard order of the window stays.
        b_->setFocusPolicy(Qt::NoFocus);
        b_->setToolTip("Eredményeim (Ctrl+E)");
        b_->setAccessibleName("Eredményeim");
        auto* sc = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), &v);
        auto open = [&v, &r] { Eredmenyeim(r, &v); };
        connect(b_, &QToolButton::clicked, this, open);
        connect(sc, &QShortcut::activated, this, open);
        kep_ = v.Kep;
        kep_->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // Only the picture's own events: the setup window may be half destroyed by then.
        if ((e->type() == QEvent::Resize || e->type() == QEvent::Show) && o == kep_) {
            b_->adjustSize();
            b_->move(kep_->width() - b_->width() - 4, kep_->height() - b_->height() - 4);
        }
        return false;
    }

  private:
    TVemsa0& v_;
    QToolButton* b_;
    QWidget* kep_ = nullptr;
};

}  // namespace

void Bekot(TVemsa0& vemsa0, TKerdes& kerdes, Bank& bank, Beallitasok& st, Rogzites& rogzites) {
    auto mutat = vemsa0.KerdesMutat;
    vemsa0.KerdesMutat = [&vemsa0, &st, &rogzites, mutat] {
        rogzites.Kezd(vemsa0.Szint->tabText(vemsa0.Szint->currentIndex()).remove('&').toStdString(),
                      st.VanIdokorlat ? st.IdoPerc : 0);
        if (mutat) mutat();
    };
    QObject::connect(&kerdes, &TKerdes::Ertekelve, &kerdes,
                     [&kerdes, &bank, &rogzites](const Eredmeny& e, bool lejart) {
                         const results::Iras w = rogzites.Rogzit(
                             bank, e, lejart, kerdes.HasznaltMs(), kerdes.SzunetMs());
                         const QString note = rogzites.Kiprobalas()
                                                  ? KiprobalasSzoveg()
                                                  : Jelzes(w, rogzites.SzerverIras());
                         if (!note.isEmpty()) Jelez(&kerdes, note);
                     });
    new ErtekeltEszkozok(kerdes, rogzites);
    new BeallitoEszkoz(vemsa0, rogzites);
}

}  // namespace vemsa::eredmeny
