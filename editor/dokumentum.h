#pragma once
// The bank being edited, with what the views need to stay fast on a large bank: the
// questions of each topic, and the checks kept per topic. Every change goes through a
// command on the undo stack (parancsok.h); the methods below are what the commands call.

#include <QObject>
#include <QUndoStack>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "bank/model.h"
#include "bank/progress.h"
#include "editor/ellenorzes.h"

namespace vemsa::editor {

// A place in the bank for the window to show: a topic, a question (bank index) and an answer.
struct Hely {
    int tema = -1;
    std::ptrdiff_t kerdes = -1;
    int valasz = -1;
};

// Where each topic's questions are: a run of the bank from `kezd`, or `db` entries of the
// list of the others' questions from `kezd`.
struct TemaIndex {
    std::uint32_t kezd = 0;
    std::uint32_t db : 31 = 0;
    std::uint32_t futam : 1 = 1;
};

// A bank made ready for the window: its topics' questions indexed and checked, which takes
// a while on a large bank, so it is made where the window does not wait (Elokeszit).
struct Elokeszitett {
    Forras bank;
    std::vector<TemaIndex> index;
    std::vector<std::uint32_t> sorok;
    Ellenorzes ellenorzes;
};

// Any thread. progress hears of the work and may stop it (Cancelled).
Elokeszitett Elokeszit(Forras bank, const Progress& progress = {});

// A topic taken out, with its questions and where they stood in the bank.
struct KivettTema {
    ForrasTema tema;
    std::vector<std::pair<std::size_t, ForrasKerdes>> kerdesek;
};

class Dokumentum : public QObject {
    Q_OBJECT
  public:
    explicit Dokumentum(QObject* parent = nullptr);

    const Forras& bank() const { return bank_; }
    // Replaces the whole bank (its texts in the kept form) and forgets the undo history.
    void Csere(Forras bank);
    // The same, with the work done beforehand: only moves it in and tells the views.
    void Csere(Elokeszitett kesz);
    QUndoStack& verem() { return verem_; }

    KerdesLista Kerdesei(std::size_t t) const;
    // Position of question q in its topic, or -1.
    int Pozicio(std::size_t q) const;
    // Where a new question of topic t goes in the bank: after question `after` of the
    // topic, or after its last question, or at the end.
    std::size_t BeszurasiHely(std::size_t t, std::ptrdiff_t after) const;
    const Ellenorzes& ellenorzes() const { return ellenorzes_; }

    // For the commands.
    void TemaBeszur(std::size_t t, KivettTema k);
    KivettTema TemaKivesz(std::size_t t);
    std::string TemaNev(std::size_t t, std::string nev);
    void TemaMozgat(std::size_t from, std::size_t to);
    void KerdesBeszur(std::size_t at, ForrasKerdes q);
    ForrasKerdes KerdesKivesz(std::size_t at);
    void KerdesCsere(std::size_t a, std::size_t b);
    std::int32_t KerdesTema(std::size_t q, std::int32_t tema);
    std::string KerdesSzoveg(std::size_t q, std::string szoveg);
    void ValaszBeszur(std::size_t q, std::size_t i, ForrasValasz v);
    ForrasValasz ValaszKivesz(std::size_t q, std::size_t i);
    void ValaszCsere(std::size_t q, std::size_t a, std::size_t b);
    std::int32_t ValaszJelzo(std::size_t q, std::size_t i, std::int32_t jelzo);
    std::string ValaszSzoveg(std::size_t q, std::size_t i, std::string szoveg);
    // A command asks the window to show where it acted.
    void Mutasd(Hely h) { emit Mutat(h); }

    // Many questions at once (csoportos.cpp). Bank indexes ascending; what is taken out
    // goes back in at the indexes it had.
    std::vector<std::pair<std::size_t, ForrasKerdes>> KerdesekKivesz(
        const std::vector<std::size_t>& qs);
    void KerdesekBeszur(std::vector<std::pair<std::size_t, ForrasKerdes>> k);
    // Sets the topics of questions qs; gives back the topics they had.
    std::vector<std::int32_t> KerdesekTema(const std::vector<std::size_t>& qs,
                                           const std::vector<std::int32_t>& temak);
    // Topic t's questions in a new order: its position i takes the question at position sorrend[i].
    void KerdesekSorrend(std::size_t t, const std::vector<std::size_t>& sorrend);
    // Appends topics without questions; removes the topics from n on (which have none).
    void TemakHozzafuz(std::vector<ForrasTema> temak);
    void TemakLevag(std::size_t n);
    // What TemakHozzafuz(temak) then KerdesekBeszur(k) make of the bank, made ready on a
    // work's thread (it only reads the bank) for Atvesz to take in at once.
    Elokeszitett Hozzafuzve(const std::vector<ForrasTema>& temak,
                            const std::vector<std::pair<std::size_t, ForrasKerdes>>& k,
                            const Progress& progress = {}) const;
    // Takes in a bank made ready, the undo history kept.
    void Atvesz(Elokeszitett kesz);

  signals:
    // Topics or questions are about to be added, removed or moved: the models announce a
    // reset while the bank is still as the views were told. Szerkezet follows once done.
    void SzerkezetElott();
    // Topics or questions were added, removed or moved: every view starts over.
    void Szerkezet();
    // A topic's name or question count changed.
    void TemaAdat(int t);
    // A question's text or answers changed.
    void KerdesAdat(std::size_t q);
    void EllenorzesValtozott();
    void Mutat(vemsa::editor::Hely h);

  private:
    void Indexel();
    void Ellenoriz(std::size_t t);
    // Question q's answers changed, or its text, which was `regi`.
    void Ellenoriz(std::size_t q, const std::string* regi);
    std::size_t TemaOf(std::size_t q) const { return std::size_t(bank_.kerdesek.Temak()[q]); }

    Forras bank_;
    std::vector<TemaIndex> index_;
    std::vector<std::uint32_t> sorok_;
    Ellenorzes ellenorzes_;
    QUndoStack verem_;
};

}  // namespace vemsa::editor
