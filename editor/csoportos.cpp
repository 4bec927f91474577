/*
 * Changes many questions of the bank as one step, in two layers. The Dokumentum methods that edit
 * announce the change, alter questions or topics, index again where places or topic numbers
 * changed, renew the checks and signal. The command makers below them work out indexes beforehand
 * and build a QUndoCommand whose redo and undo call those methods, passing what was taken out
 * through state both share. The indexes in a command fit the bank as it stood when the command was
 * made, so commands must run in the stack's order.
 */
#include "editor/csoportos.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace vemsa::editor {

// --- the document's side

namespace {

using Kivett = std::vector<std::pair<std::size_t, ForrasKerdes>>;

}  // namespace

Kivett Dokumentum::KerdesekKivesz(const std::vector<std::size_t>& qs) {
    emit SzerkezetElott();
    Kivett out;
    out.reserve(qs.size());
    // Noted before anything leaves, since afterwards the indexes in qs point at other questions. A
    // set, so a topic that loses many questions is checked once.
    std::set<std::size_t> temak;
    for (auto q : qs)
        if (q < bank_.kerdesek.size()) temak.insert(TemaOf(q));
    // qs ascending: each question is looked for once, from where the last was found.
    std::size_t j = 0;
    // With qs {2, 5}, j stays at 0 until i is 3, then at 1 until i is 6. j never goes back, so
    // this relies on ascending qs and on i rising from call to call.
    out = bank_.kerdesek.KiveszHa([&qs, &j](std::size_t i) {
        while (j < qs.size() && qs[j] < i) ++j;
        return j < qs.size() && qs[j] == i;
    });
    Indexel();
    for (auto t : temak)
        if (t < index_.size()) ellenorzes_.Tema(bank_, Kerdesei(t), t);
    emit Szerkezet();
    emit EllenorzesValtozott();
    return out;
}

// Each pair's index is the question's place once all of them are in, not its place in the bank
// before. The topics to check are read from q.tema.
void Dokumentum::KerdesekBeszur(Kivett k) {
    emit SzerkezetElott();
    std::set<std::size_t> temak;
    for (const auto& [at, q] : k) temak.insert(std::size_t(q.tema));
    bank_.kerdesek.BeszurMind(k);
    Indexel();
    for (auto t : temak)
        if (t < index_.size()) ellenorzes_.Tema(bank_, Kerdesei(t), t);
    emit Szerkezet();
    emit EllenorzesValtozott();
}

// Question qs[i] gets topic temak[i]. The old topics come back in the same order, so a second call
// with that list restores them. Bank indexes do not change; both lists need the same length.
std::vector<std::int32_t> Dokumentum::KerdesekTema(const std::vector<std::size_t>& qs,
                                                   const std::vector<std::int32_t>& temak) {
    emit SzerkezetElott();
    std::vector<std::int32_t> regi(qs.size());
    std::set<std::size_t> erintett;
    for (std::size_t i = 0; i < qs.size(); ++i) {
        regi[i] = bank_.kerdesek.Temak()[qs[i]];
        erintett.insert(std::size_t(regi[i]));
        erintett.insert(std::size_t(temak[i]));
        bank_.kerdesek.SetTema(qs[i], temak[i]);
    }
    Indexel();
    for (auto t : erintett)
        if (t < index_.size()) ellenorzes_.Tema(bank_, Kerdesei(t), t);
    emit Szerkezet();
    emit EllenorzesValtozott();
    return regi;
}

void Dokumentum::KerdesekSorrend(std::size_t t, const std::vector<std::size_t>& sorrend) {
    emit SzerkezetElott();
    // The topic's places in the bank stay the same and only their contents are permuted, so the
    // index still holds and Indexel is not called. For places {0, 1, 4} and sorrend {2, 0, 1},
    // honnan is {4, 0, 1}: place 0 takes the question that stood at 4.
    const auto v = Kerdesei(t);
    const std::vector<std::size_t> hova(v.begin(), v.end());
    std::vector<std::size_t> honnan(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) honnan[i] = v[sorrend[i]];
    bank_.kerdesek.Atrendez(hova, honnan);
    ellenorzes_.Tema(bank_, v, t);
    emit Szerkezet();
    emit EllenorzesValtozott();
}

void Dokumentum::TemakHozzafuz(std::vector<ForrasTema> temak) {
    emit SzerkezetElott();
    for (auto& t : temak) bank_.temak.push_back(std::move(t));
    Indexel();
    // The whole check: a new topic may share a name with one the bank has.
    ellenorzes_.Mind(bank_, [this](std::size_t t) { return Kerdesei(t); });
    emit Szerkezet();
    emit EllenorzesValtozott();
}

Elokeszitett Dokumentum::Hozzafuzve(const std::vector<ForrasTema>& temak, const Kivett& k,
                                    const Progress& progress) const {
    Forras b = bank_;  // shares the records; what is added goes to blocks of the copy's own
    for (const auto& t : temak) b.temak.push_back(t);
    b.kerdesek.BeszurMind(k);
    return Elokeszit(std::move(b), progress);
}

// The questions of topics from n on must be taken out first, or they would keep topic numbers the
// bank no longer has. With nothing to cut, no signal goes out.
void Dokumentum::TemakLevag(std::size_t n) {
    if (n >= bank_.temak.size()) return;
    emit SzerkezetElott();
    bank_.temak.resize(n);
    Indexel();
    ellenorzes_.Mind(bank_, [this](std::size_t t) { return Kerdesei(t); });
    emit Szerkezet();
    emit EllenorzesValtozott();
}

// --- the commands

namespace {

// A command made of two callables. QUndoStack::push calls redo at once, so the redo callable also
// makes the edit the first time. std::function needs copyable callables, so state that passes
// between the two sits behind a shared_ptr.
class Parancs : public QUndoCommand {
  public:
    Parancs(const QString& text, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(text), redo_(std::move(redo)), undo_(std::move(undo)) {}
    void redo() override { redo_(); }
    void undo() override { undo_(); }

  private:
    std::function<void()> redo_, undo_;
};

// The question where the first of qs stood, or the topic's last, once they are gone.
Hely Utana(const Dokumentum& d, int tema, std::size_t q) {
    // Called after the removal, when the topic's next question has slid down. From topic {3, 4, 5,
    // 6} with 4 and 5 gone the list is {3, 4}, so q = 4 finds the one that was 6. With tema -1 the
    // list is empty and no question is named.
    const auto& v = d.Kerdesei(std::size_t(tema));
    const auto it = std::lower_bound(v.begin(), v.end(), q);
    if (it != v.end()) return {tema, std::ptrdiff_t(*it)};
    return {tema, v.empty() ? -1 : std::ptrdiff_t(v.back())};
}

}  // namespace

QUndoCommand* KerdesekTorlese(Dokumentum& d, std::vector<std::size_t> qs) {
    std::sort(qs.begin(), qs.end());
    auto kivett = std::make_shared<Kivett>();
    const int tema = qs.empty() ? -1 : d.bank().kerdesek[qs.front()].tema;
    const std::size_t elso = qs.empty() ? 0 : qs.front();
    return new Parancs(
        QStringLiteral("%1 kérdés törlése").arg(qs.size()),
        [&d, qs, kivett, tema, elso] {
            *kivett = d.KerdesekKivesz(qs);
            d.Mutasd(Utana(d, tema, elso));
        },
        [&d, kivett, elso] {
            d.KerdesekBeszur(std::move(*kivett));
            d.Mutasd({d.bank().kerdesek[elso].tema, std::ptrdiff_t(elso)});
        });
}

QUndoCommand* KerdesekAthelyezese(Dokumentum& d, std::vector<std::size_t> qs, std::size_t tema) {
    std::sort(qs.begin(), qs.end());
    // Holds the topics to set next. Each run swaps in the ones it replaced, so one callable serves
    // as redo and undo: for questions of topics 0 and 2 moved to 5 it goes {5, 5}, {0, 2}, {5, 5}.
    auto masik = std::make_shared<std::vector<std::int32_t>>(qs.size(), std::int32_t(tema));
    auto csere = [&d, qs, masik] {
        *masik = d.KerdesekTema(qs, *masik);
        if (!qs.empty()) d.Mutasd({d.bank().kerdesek[qs.front()].tema, std::ptrdiff_t(qs.front())});
    };
    return new Parancs(QStringLiteral("%1 kérdés áthelyezése másik témába").arg(qs.size()), csere,
                       csere);
}

QUndoCommand* KerdesekSorrendje(Dokumentum& d, std::size_t t, std::vector<std::size_t> sorrend) {
    // The inverse order, for undo: {2, 0, 1} gives {1, 2, 0}. sorrend must hold each position from
    // 0 to size - 1 exactly once.
    std::vector<std::size_t> vissza(sorrend.size());
    for (std::size_t i = 0; i < sorrend.size(); ++i) vissza[sorrend[i]] = i;
    return new Parancs(
        QStringLiteral("kérdések áthelyezése"),
        [&d, t, sorrend] {
            d.KerdesekSorrend(t, sorrend);
            d.Mutasd({int(t)});
        },
        [&d, t, vissza] {
            d.KerdesekSorrend(t, vissza);
            d.Mutasd({int(t)});
        });
}

QUndoCommand* KerdesekMozgatasa(Dokumentum& d, std::size_t t, std::vector<std::size_t> qs, int dir,
                                std::vector<std::size_t>* uj) {
    const auto& v = d.Kerdesei(t);
    std::vector<std::size_t> pos;
    for (auto q : qs)
        if (const int p = d.Pozicio(q); p >= 0) pos.push_back(std::size_t(p));
    std::sort(pos.begin(), pos.end());
    if (pos.empty() || (dir < 0 && pos.front() == 0) || (dir > 0 && pos.back() + 1 >= v.size()))
        return nullptr;
    // Positions 1 and 2 of five moved up: {0, 1, 2, 3, 4} becomes {1, 0, 2, 3, 4}, then {1, 2, 0,
    // 3, 4}.
    std::vector<std::size_t> sorrend(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) sorrend[i] = i;
    // Each one trades places with its neighbour, nearest the end it moves to first: a run of
    // them passes the one beside it as a block.
    if (dir < 0)
        for (auto p : pos) std::swap(sorrend[p - 1], sorrend[p]);
    else
        for (auto it = pos.rbegin(); it != pos.rend(); ++it)
            std::swap(sorrend[*it], sorrend[*it + 1]);
    if (uj) {
        uj->clear();
        // The topic's bank places do not change in the move, so the list read before it already
        // tells where each question will stand.
        for (auto p : pos) uj->push_back(v[dir < 0 ? p - 1 : p + 1]);
    }
    auto* c = KerdesekSorrendje(d, t, std::move(sorrend));
    c->setText(QStringLiteral("%1 kérdés áthelyezése").arg(pos.size()));
    return c;
}

QUndoCommand* KerdesekBeillesztese(Dokumentum& d, std::size_t t, std::ptrdiff_t after,
                                   std::vector<ForrasKerdes> qs, const QString& text,
                                   std::vector<std::size_t>* uj) {
    const std::size_t at = d.BeszurasiHely(t, after);
    auto k = std::make_shared<Kivett>();
    std::vector<std::size_t> hely;
    for (auto& q : qs) {
        q.tema = std::int32_t(t);
        // Counts the questions already in k, since KerdesekBeszur wants final places: three
        // questions put at 7 get 7, 8 and 9.
        hely.push_back(at + k->size());
        k->emplace_back(hely.back(), std::move(q));
    }
    if (uj) *uj = hely;
    return new Parancs(
        text,
        [&d, k, t, at] {
            d.KerdesekBeszur(std::move(*k));
            d.Mutasd({int(t), std::ptrdiff_t(at)});
        },
        [&d, k, hely, t, at] {
            *k = d.KerdesekKivesz(hely);
            d.Mutasd(Utana(d, int(t), at));
        });
}

QUndoCommand* Hozzaadas(Dokumentum& d, const Forras& masik, const QString& text, Hozzaadott* mi,
                        const Progress& progress, bool elsoElore) {
    const auto& bank = d.bank();
    std::unordered_map<std::string, std::int32_t> nevek;
    for (std::size_t i = 0; i < bank.temak.size(); ++i)
        nevek.try_emplace(std::string(bank.temak[i].nev), std::int32_t(i));
    const std::size_t n0 = bank.temak.size(), q0 = bank.kerdesek.size();
    std::vector<ForrasTema> ujTemak;
    std::vector<std::int32_t> map(masik.temak.size());
    std::set<std::int32_t> meglevok;
    for (std::size_t i = 0; i < masik.temak.size(); ++i) {
        const std::string nev(masik.temak[i].nev);
        // New names enter the same table, so a name that comes twice in masik gives one new topic.
        // With topics A, B here and B, C, C, A there, map is {1, 2, 2, 0} and only C is added.
        auto [it, uj] = nevek.try_emplace(nev, std::int32_t(n0 + ujTemak.size()));
        if (uj) ujTemak.push_back({nev, 0});
        map[i] = it->second;
    }
    auto k = std::make_shared<Kivett>();
    std::vector<std::size_t> hely;
    Report(&progress, 0, masik.kerdesek.size());
    std::size_t kesz = 0;
    for (const auto& q : masik.kerdesek) {
        if (++kesz % 16384 == 0) Report(&progress, kesz, masik.kerdesek.size());
        // A question whose topic its own bank does not have is left out, and so is missing from
        // the counts in mi.
        if (q.tema < 0 || std::size_t(q.tema) >= map.size()) continue;
        ForrasKerdes uj = q;
        uj.tema = map[std::size_t(q.tema)];
        if (std::size_t(uj.tema) < n0) meglevok.insert(uj.tema);
        hely.push_back(q0 + k->size());
        k->emplace_back(hely.back(), std::move(uj));
    }
    if (mi) *mi = {k->size(), ujTemak.size(), meglevok.size()};
    // What the window shows after the redo: the topic of the first added question, else the first
    // new topic, else none.
    const int elso = k->empty() ? (ujTemak.empty() ? -1 : int(n0)) : k->front().second.tema;
    auto temak = std::make_shared<std::vector<ForrasTema>>(std::move(ujTemak));
    // The first do made now, where the caller's thread is not the window's.
    auto elore = std::make_shared<std::optional<Elokeszitett>>();
    if (elsoElore) elore->emplace(d.Hozzafuzve(*temak, *k, progress));
    return new Parancs(
        text,
        [&d, k, temak, elso, q0, n0, elore] {
            const bool van = !k->empty();
            // Made for the bank as it was then, which it still is at the first do.
            if (*elore && d.bank().kerdesek.size() == q0 && d.bank().temak.size() == n0) {
                // k's questions stay beside the bank until undo refills it: letting a million
                // go on either thread held the window's thread for 0.1-0.5 s, as every thread
                // allocates from one arena.
                d.Atvesz(std::move(**elore));
            } else {
                d.TemakHozzafuz(*temak);
                d.KerdesekBeszur(std::move(*k));
            }
            // Used or not, it is dropped after the first do. A redo after an undo takes the other
            // branch, with k refilled by the undo.
            elore->reset();
            d.Mutasd({elso, van ? std::ptrdiff_t(q0) : -1});
        },
        [&d, k, hely, n0] {
            *k = d.KerdesekKivesz(hely);
            // Only now are the topics from n0 on without questions, as TemakLevag needs.
            d.TemakLevag(n0);
            d.Mutasd({});
        });
}

}  // namespace vemsa::editor
