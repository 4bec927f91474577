#pragma once
// Records every evaluated test of the program, and puts the result sheet and "Eredményeim"
// within reach of the setup window and of the evaluated test.

#include <QObject>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "bank/bank.h"
#include "bank/scoring.h"
#include "candidate/setup_state.h"
#include "results/results.h"
#include "results/szerver.h"

class QToolButton;
class QWidget;

namespace vemsa {
class TKerdes;
class TVemsa0;
}  // namespace vemsa

namespace vemsa::eredmeny {

class Rogzites {
  public:
    // `hely` from vemsa.conf; the store is opened at once, so that records spooled by an
    // earlier run are added at this start. `kiprobalas`: the editor's preview of a bank, whose
    // tests are never results: nothing is recorded, and the sheet and "Eredményeim" say so.
    explicit Rogzites(results::Hely hely = results::KonfiguraltHely(), bool kiprobalas = false);
    ~Rogzites();

    // The bank file the tests are drawn from; its digest is taken in the background.
    void BankFajl(const std::string& path);
    // A test starts: its level as shown and its time limit (0: none).
    void Kezd(const std::string& szint, std::int32_t idokorlatPerc);
    // The evaluation as shown: makes the record and keeps it, unless recording is off. A
    // test evaluated twice (the question box open when the time ran out) is recorded once.
    // `hasznaltMs`, `szunetMs`: the time used and the part of it the program stood still, as
    // the question window measured them. Returns what became of the local copy; the school's
    // server's part is SzerverIras().
    results::Iras Rogzit(const Bank& bank, const Eredmeny& e, bool lejart, std::int64_t hasznaltMs,
                         std::int64_t szunetMs);
    // What became of the last record on the school's server; Adatbazis when none is set.
    const results::Iras& SzerverIras() const { return szerverIras_; }
    // The school's server when vemsa.conf names one; null otherwise.
    results::Szerver* Szerver() { return szerver_.get(); }

    // The last evaluated test's record, also when recording is off; null before any.
    const results::Rekord* Utolso() const { return utolso_ ? &*utolso_ : nullptr; }
    // The store; null when recording is off.
    results::Tar* Tar() { return tar_.get(); }
    const std::string& Login() const { return login_; }
    bool Kiprobalas() const { return kiprobalas_; }

  private:
    results::Hely hely_;
    std::unique_ptr<results::Tar> tar_;
    std::unique_ptr<results::Szerver> szerver_;
    results::Iras szerverIras_;
    std::string bank_, login_, nev_, gep_;
    std::shared_future<std::string> bankSha_;
    std::string szint_;
    std::int32_t idokorlat_ = 0;
    std::string kezdet_;
    bool kiprobalas_ = false;
    std::optional<results::Rekord> utolso_;
    bool rogzitve_ = false;
};

// The program's wiring: records each evaluation of `kerdes`, says briefly when a record
// could not be kept, and adds "Nyomtatás" (Ctrl+P), "Mentés PDF-be" and "Eredményeim"
// (Ctrl+E) to the evaluated test and "Eredményeim" (Ctrl+E) to the setup window. Call after
// vemsa0.KerdesMutat is set.
void Bekot(TVemsa0& vemsa0, TKerdes& kerdes, Bank& bank, Beallitasok& st, Rogzites& rogzites);

// A failure's message as the candidate reads it: the program's Hungarian words, without what
// a library added in English (logged instead).
QString Roviden(const std::string& uzenet);

// The note after an evaluation whose record did not get where it belongs; empty when it did.
QString Jelzes(const results::Iras& helyi, const results::Iras& szerver);

// Tells the user briefly, without a box to close: a note at the bottom of `window`, also
// read by screen readers, gone after a few seconds.
void Jelez(QWidget* window, const QString& text);

}  // namespace vemsa::eredmeny
