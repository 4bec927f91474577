#pragma once
// The checks the editor keeps in view: what the program would take but a teacher should
// look at (warnings), and what the file cannot hold (errors, which stop a save). They are
// kept per topic, so an edit rechecks one topic, not the bank; an edit of one question's
// text or answers rechecks that question and those that repeat its text, not its topic.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bank/model.h"

namespace vemsa::editor {

enum class Gond {
    UresTema,       // a topic without a name
    AzonosNev,      // a topic of the same name as an earlier one: the candidate sees both
    UresTemakor,    // a topic without questions
    UresKerdes,     // a question without text
    UresValasz,     // an answer without text
    NincsValasz,    // a question with no answer
    NincsHelyes,    // no answer ticked: right exactly when the candidate ticks nothing
    Ismetlodo,      // the same question text earlier in the topic
    TulHosszu,      // a text longer than the program shows
    TulSokValasz,   // more answers than the program shows
};

struct Tetel {
    Gond gond = Gond::UresKerdes;
    std::int32_t kerdes = -1;  // position in the topic; -1 for the topic itself
    std::int32_t valasz = -1;  // answer index; -1 for the question itself
    std::int32_t masik = -1;   // the earlier question of the same text, or topic of the same name
    std::size_t meret = 0;     // the length or count beyond a limit
    // Every kind is a warning: the file holds every character.
    bool hiba() const { return false; }
    bool operator==(const Tetel&) const = default;
};

class Ellenorzes {
  public:
    void Mind(const Forras& bank, const std::vector<std::vector<std::size_t>>& index);
    void Tema(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t);
    // Question `pos` of topic t changed: its answers, or its text, which was `regi`.
    void Kerdes(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t,
                std::size_t pos, const std::string* regi = nullptr);
    // A question came in at position `pos` of topic t, or the one there went out: the
    // positions after it move, and only the questions of its text are looked at again.
    void KerdesBe(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t, std::size_t pos);
    void KerdesKi(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t, std::size_t pos);
    // The topics' names changed, or their order: which repeats an earlier one's name.
    void Nevek(const Forras& bank);
    // Topic t's questions came or went: whether it has none.
    void Uressege(std::size_t t, bool ures);
    void TemaBeszur(std::size_t t);
    void TemaTorol(std::size_t t);
    void TemaMozgat(std::size_t from, std::size_t to);

    std::size_t size() const;
    // The topic and the item on row `row` of the flat list.
    std::pair<std::size_t, const Tetel*> Sor(std::size_t row) const;
    // The row of item `e` of topic t, or -1 when there is none such.
    std::ptrdiff_t Sora(std::size_t t, const Tetel& e) const;
    std::size_t Hibak() const;
    const std::vector<Tetel>& Tetelei(std::size_t t) const { return temak_.at(t).tetelek; }
    // Questions the last check looked at.
    std::size_t Vizsgalt() const { return vizsgalt_; }

  private:
    struct TemaGondjai {
        std::vector<Tetel> tetelek;  // in question order, the topic's own first
        // A hash of each question's text: finding the questions of the same text is a scan
        // of these, not of the texts.
        std::vector<std::size_t> hash;
        std::size_t hibak = 0;
    };
    using Ujra = std::vector<std::pair<std::size_t, std::int32_t>>;  // position, first of its text
    void Ujraellenoriz(const Forras& bank, const std::vector<std::size_t>& kerdesei, TemaGondjai& tema,
                       const Ujra& ujra);
    void Elavult() { friss_ = false; }
    // Sets topic t's own item of kind g (the topic's, before its questions') on or off.
    void Sajat(std::size_t t, Gond g, bool van, std::int32_t masik = -1);
    void TemaNelkul(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t);
    void Frissit() const;

    std::vector<TemaGondjai> temak_;
    std::size_t vizsgalt_ = 0;
    mutable std::vector<std::size_t> elotte_;  // items before each topic, then the total
    mutable std::size_t hibak_ = 0;
    mutable bool friss_ = false;
};

}  // namespace vemsa::editor
