#pragma once
// The question window: one question at a time, the countdown, and the evaluation view.

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QRect>
#include <functional>

#include "bank/bank.h"
#include "bank/drawing.h"
#include "bank/scoring.h"
#include "candidate/setup_state.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QToolButton;

namespace vemsa {

namespace controls {
class TBarChart;
class TBejelento;
class TCheckListBox;
class TSeries;
class TTrackBar;
class Uzenetek;
}  // namespace controls

// Reads the topic selection of the setup window as it stands.
using KivalasztasForras = std::function<Kivalasztas()>;

// Milliseconds on a clock that runs on while the program is stopped or the machine sleeps
// (CLOCK_BOOTTIME): the countdown takes the time gone from it, not from its ticks.
using MonotonOra = std::function<std::int64_t()>;
std::int64_t RendszerOra();

class TKerdes : public QDialog {
    Q_OBJECT
  public:
    TKerdes(Bank& bank, Beallitasok& beallitasok, KivalasztasForras temaKivalasztas,
            controls::Uzenetek& uzenetek, QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* Vissza;
    controls::TTrackBar* Allapot;
    QToolButton* Elore;
    QList<QIcon> ImageList1;
    QFrame* KerdPanel;
    QPlainTextEdit* KerdesM;
    QFrame* ValaszPanel;
    QFrame* OraPanel;
    QProgressBar* ProgressBar1;
    QToolButton* KiertB;
    QToolButton* UjB;
    QTimer* Timer1;
    QFrame* ErtekPanel;
    controls::TBarChart* Chart;
    controls::TCheckListBox* Valaszok;
    controls::TCheckListBox* HelyesValaszok;
    QLabel* SorszamT;
    controls::TSeries* Series1;
    controls::TSeries* Series2;
    QLabel* Hatra;

    // Timer ticks counted within the current minute.
    std::int32_t Szamlalo = 0;
    // The clock the countdown reads; tests set one they move by hand.
    MonotonOra Ido = RendszerOra;

    // The last test, measured on `Ido` from its show to its evaluation (or to now, while it
    // runs): the time used, and the part of it the program stood still (stopped, suspended)
    // beyond a tick's length, which the countdown counted all the same.
    std::int64_t HasznaltMs() const;
    std::int64_t SzunetMs() const { return szunetMs_; }

    void Kitesz();
    void FormActivate();
    void FormShow();
    void Timer1Timer();
    void UjBClick();
    // Asks for confirmation when the button sent it; the countdown's time-out does not.
    void KiertBClick(QObject* Sender);
    void VisszaClick();
    void AllapotChange();
    void EloreClick();
    void ValaszokClick();

    // Where the window stands when not maximised: frame and all inside the work area, so that
    // restoring it leaves no button below the screen. The frame as last seen, or kAlapKeret
    // before the window manager has shown one.
    static QRect NormalHely(const QRect& munka, const QMargins& keret);
    // Wider than the title bars and borders of the usual window managers.
    static constexpr QMargins kAlapKeret{8, 40, 8, 8};

  signals:
    // The test was evaluated, by the button or by the time-out, with the result shown.
    void Ertekelve(const vemsa::Eredmeny& e, bool idoLejart);

  protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QMargins keret_ = kAlapKeret;  // the window manager's frame, once seen
    void KeretMegjegyez();
    void Epit();
    void IdoLepes();
    // Reads the clock: the minutes gone onto the bar and the text, a late tick into the pause.
    void Oraallas();
    // Fills the window's area on its screen, its frame included.
    void Kitolt();
    // Tells a screen reader, wherever its focus is, in the order things happen; words for a
    // window not active (a question box open over it) wait until it is active again.
    void Bejelent(const QString& text);
    // What the candidate hears of the time left ("Hátralévő idő: 12 perc").
    QString IdoSzoveg() const;
    controls::TBejelento* bejelento_;
    QStringList fuggo_;
    TKerdesek Aktualis();
    Bank& bank_;
    Beallitasok& st_;
    KivalasztasForras kivalasztas_;
    controls::Uzenetek& uzenetek_;
    bool closing_ = false;
    // Evaluated: the correct answers may be shown. Until then they are not even loaded, so
    // that no accessibility client can read them.
    bool ertekelt_ = false;
    std::int64_t kezdetMs_ = 0, utolsoMs_ = 0, vegMs_ = -1, szunetMs_ = 0;
    std::int32_t limitPerc_ = 0;
};

}  // namespace vemsa
