#pragma once
// The setup window: topics, level, Start and exit. Its creation loads the question bank.

#include <QModelIndex>
#include <QWidget>
#include <functional>
#include <string>

#include "bank/bank.h"
#include "bank/drawing.h"
#include "bank/hely.h"
#include "bank/loader.h"
#include "candidate/setup_state.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vemsa {

namespace controls {
class TBejelento;
class TListBox;
class TMaskEdit;
class TUpDown;
class Uzenetek;
}  // namespace controls

class TVemsa0 : public QWidget {
    Q_OBJECT
  public:
    // exeDir ends with a path separator; the bank is read from Vemsa.dat in it.
    TVemsa0(Bank& bank, Beallitasok& beallitasok, controls::Uzenetek& uzenetek,
            const std::string& exeDir, QWidget* parent = nullptr);
    // Reads the bank found at `hely`; with none found, says where it looked.
    TVemsa0(Bank& bank, Beallitasok& beallitasok, controls::Uzenetek& uzenetek, BankHely hely,
            QWidget* parent = nullptr);

    // Shows the question window modally and returns when it closes.
    std::function<void()> KerdesMutat;

    // The topic selection: whether topic t is selected in the list, with the list-index error
    // for a topic the list does not have. While a test runs, the selection it was drawn from.
    Kivalasztas TemaKivalasztas();
    // A test runs: the window's controls refuse every change, from any source.
    bool Fut() const { return fut_; }
    const LoadResult& Betoltes() const { return betoltes_; }

    QGroupBox* Temakor;
    controls::TListBox* TemaList;
    QPushButton* Mindg;
    QPushButton* Egyseg;
    QGroupBox* Beallitas;
    QTabWidget* Szint;
    QWidget* Kezdo;
    QWidget* Halado;
    QWidget* Hangolas;
    QToolButton* StartG;
    QPushButton* KilepG;
    QPushButton* SugoG;
    QFrame* Kep;
    QFrame* IdoPanel;
    QFrame* KerdesPanel;
    QCheckBox* BIdoKorlat;
    controls::TMaskEdit* IdoME;
    controls::TUpDown* IdoUD;
    QLabel* Perc;
    controls::TMaskEdit* KerdME;
    controls::TUpDown* KerdUD;
    QLabel* Kerd;
    QLabel* HPercek;
    QLabel* HKerdesek;
    QLabel* KPercek;
    QLabel* Kkerdesek;

    void KszBeallit();
    void FormResize();
    void KilepGClick();
    void StartGClick();
    void HangolasResize();
    void BIdoKorlatClick();
    void FormActivate();
    void HaladoResize();
    void KezdoResize();
    void FormCreate();
    void EgysegClick();
    void MindgClick();
    void TemaListClick();
    void KerdMEChange();
    void IdoMEChange();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Epit();
    // Centres the window, frame included, on the screen.
    void Kozepre();
    void StartEngedely(bool enabled);
    void TemaSugo(const QModelIndex& item, const QPoint& where);
    // Locks or unlocks every control of the window for the run of a test.
    void Zarol(bool zarolt);
    // What a screen reader says of the selection: each topic its state and the count, on the
    // item the keyboard comes to; a change where the keyboard stays is spoken by the window.
    QString TemaOsszeg() const;
    void TemaAllapot();
    void TemaBejelent();
    controls::TBejelento* bejelento_;
    int temaSor_ = -1;  // the topic the keyboard was on at the last change
    Bank& bank_;
    Beallitasok& st_;
    controls::Uzenetek& uzenetek_;
    BankHely hely_;
    LoadResult betoltes_;
    bool shown_ = false;
    bool kozepen_ = false;  // centred with its frame
    bool fut_ = false;
    Kivalasztas inditaskor_;  // the topics of the running test
    int szintInditaskor_ = 0;
    bool startEngedve_ = false;
};

}  // namespace vemsa
