/*
 * Holds the bank being edited and keeps two derived things in step with it: the index of each
 * topic's questions and the stored checks. A change writes to the bank, indexes again if places or
 * topic numbers moved, renews the checks as narrowly as it can and emits signals; structural
 * changes emit SzerkezetElott before the first write. Methods that remove or replace something
 * hand back the old value, which lets a command reverse the step. A whole new bank is prepared by
 * Elokeszit without touching a Dokumentum, then moved in.
 */
#include "editor/dokumentum.h"

#include <algorithm>

namespace vemsa::editor {

namespace {

// Question q changed through fn, as a value: the bank keeps it in a record of its own.
template <class Fn>
void Atir(KerdesTar& kerdesek, std::size_t q, Fn&& fn) {
    ForrasKerdes k = kerdesek[q];
    fn(k);
    kerdesek.Csere(q, k);
}

}  // namespace

namespace {

// A run is told by a null pointer and its first bank index, a scattered topic by a pointer into
// sorok. That pointer is good only until sorok is filled again, so lists must not be kept across
// an Indexel.
KerdesLista Kerdesei(const std::vector<TemaIndex>& index, const std::vector<std::uint32_t>& sorok,
                     std::size_t t) {
    if (t >= index.size()) return {};
    const auto& x = index[t];
    return x.futam ? KerdesLista(nullptr, x.kezd, x.db)
                   : KerdesLista(sorok.data() + x.kezd, 0, x.db);
}

// Indexes the questions of each topic and sets the topics' counts.
void Indexel(Forras& bank, std::vector<TemaIndex>& index, std::vector<std::uint32_t>& sorok) {
    // With question topics 0, 0, 1, 1, 0, topic 1 is a run from 2 with db 2. Topic 0 breaks at
    // question 4, as its last was 1, so futam becomes 0 and its slice of sorok is {0, 1, 4}.
    // Questions whose topic is outside the bank enter no list. Both passes go in bank order, so
    // each list is ascending, which the binary searches need.
    const auto tk = bank.kerdesek.Temak();
    const std::size_t n = bank.temak.size();
    // First the runs: a topic whose questions stand together needs no list of them. The
    // bank holds fewer than 2^31 questions (each is 12 bytes of a file of at most 2 GiB).
    index.assign(n, {});
    std::vector<std::uint32_t> utolso(n);
    for (std::size_t i = 0; i < tk.size(); ++i) {
        const auto t = tk[i];
        if (t < 0 || std::size_t(t) >= n) continue;
        auto& x = index[std::size_t(t)];
        if (x.db == 0)
            x.kezd = std::uint32_t(i);
        else if (utolso[std::size_t(t)] + 1 != i)
            x.futam = 0;
        utolso[std::size_t(t)] = std::uint32_t(i);
        ++x.db;
    }
    utolso = {};
    // Then one array holds the others' questions, each topic's a slice of it.
    std::size_t kell = 0;
    for (auto& x : index)
        if (!x.futam) x.kezd = std::uint32_t(kell), kell += x.db;
    sorok.assign(kell, 0);
    sorok.shrink_to_fit();
    if (kell > 0) {
        std::vector<std::uint32_t> hol(n);
        // hol is the next free place in each slice; kezd itself must stay at the slice's start.
        for (std::size_t t = 0; t < n; ++t) hol[t] = index[t].kezd;
        for (std::size_t i = 0; i < tk.size(); ++i)
            if (const auto t = tk[i]; t >= 0 && std::size_t(t) < n && !index[std::size_t(t)].futam)
                sorok[hol[std::size_t(t)]++] = std::uint32_t(i);
    }
    for (std::size_t t = 0; t < n; ++t) bank.temak.SetDb(t, std::int32_t(index[t].db));
}

}  // namespace

Elokeszitett Elokeszit(Forras bank, const Progress& progress) {
    Report(&progress, 0, bank.kerdesek.size());
    Elokeszitett k;
    k.bank = std::move(bank);
    k.bank.SzamolDb();
    Indexel(k.bank, k.index, k.sorok);
    k.ellenorzes.Mind(
        k.bank, [&k](std::size_t t) { return Kerdesei(k.index, k.sorok, t); }, &progress);
    Report(&progress, k.bank.kerdesek.size(), k.bank.kerdesek.size());
    return k;
}

Dokumentum::Dokumentum(QObject* parent) : QObject(parent) {}

void Dokumentum::Csere(Forras bank) {
    Elokeszitett kesz;
    try {
        kesz = Elokeszit(std::move(bank));
    } catch (...) {
        // Out of memory on the way: an empty bank, and the views told so.
        Csere(Elokeszitett{});
        throw;
    }
    Csere(std::move(kesz));
}

void Dokumentum::Csere(Elokeszitett kesz) {
    // The stored commands speak of places in the old bank and would hit other questions in the new
    // one.
    verem_.clear();
    Atvesz(std::move(kesz));
}

// Leaves the stack alone because a command's redo calls it: clearing there would delete the
// command while it runs. Bank, index, lists and checks describe one another, so they are replaced
// together, between the signals.
void Dokumentum::Atvesz(Elokeszitett kesz) {
    emit SzerkezetElott();
    bank_ = std::move(kesz.bank);
    index_ = std::move(kesz.index);
    sorok_ = std::move(kesz.sorok);
    ellenorzes_ = std::move(kesz.ellenorzes);
    emit Szerkezet();
    emit EllenorzesValtozott();
}

void Dokumentum::Indexel() {
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    editor::Indexel(bank_, index_, sorok_);
}

void Dokumentum::Ellenoriz(std::size_t t) {
    ellenorzes_.Tema(bank_, Kerdesei(t), t);
    emit EllenorzesValtozott();
}

void Dokumentum::Ellenoriz(std::size_t q, const std::string* regi) {
    const auto t = TemaOf(q);
    const int pos = Pozicio(q);
    if (pos < 0) return Ellenoriz(t);
    ellenorzes_.Kerdes(bank_, Kerdesei(t), t, std::size_t(pos), regi);
    emit EllenorzesValtozott();
}

KerdesLista Dokumentum::Kerdesei(std::size_t t) const {
    return editor::Kerdesei(index_, sorok_, t);
}

int Dokumentum::Pozicio(std::size_t q) const {
    if (q >= bank_.kerdesek.size()) return -1;
    const auto v = Kerdesei(TemaOf(q));
    const auto it = std::lower_bound(v.begin(), v.end(), q);
    return it != v.end() && *it == q ? int(it - v.begin()) : -1;
}

// For a topic at bank places {0, 1, 4}, after = 1 gives 2 and after = -1 gives 5.
std::size_t Dokumentum::BeszurasiHely(std::size_t t, std::ptrdiff_t after) const {
    const auto v = Kerdesei(t);
    if (after >= 0 && std::size_t(after) < v.size()) return v[std::size_t(after)] + 1;
    if (!v.empty()) return v.back() + 1;
    // An empty topic: after the last question of an earlier topic keeps the file in topic
    // order where it was.
    std::size_t at = 0;
    // The maximum over the earlier topics, not the end of the nearest one: if topic 0 ends at 4
    // and topic 1 at 3, an empty topic 2 starts at 5.
    for (std::size_t k = 0; k < t && k < index_.size(); ++k)
        if (const auto w = Kerdesei(k); !w.empty()) at = std::max(at, w.back() + 1);
    return at;
}

void Dokumentum::TemaBeszur(std::size_t t, KivettTema k) {
    emit SzerkezetElott();
    t = std::min(t, bank_.temak.size());
    const auto tema = std::int32_t(t);
    // Topics from t on move up by one: with t = 1, topics 0, 1, 2 become 0, 2, 3. This comes
    // before the merge below, or the returning questions would be shifted as well.
    for (std::size_t i = 0; i < bank_.kerdesek.size(); ++i)
        if (const auto qt = bank_.kerdesek.Temak()[i]; qt >= tema)
            bank_.kerdesek.SetTema(i, qt + 1);
    bank_.temak.insert(bank_.temak.begin() + std::ptrdiff_t(t), std::move(k.tema));
    if (!k.kerdesek.empty()) {
        // Merge the questions back at their old places in one pass.
        for (auto& [at, q] : k.kerdesek) q.tema = tema;
        bank_.kerdesek.BeszurMind(k.kerdesek);
    }
    Indexel();
    // A blank entry opens at t, so the other topics keep their results, and then topic t alone is
    // checked in full. Nevek goes over all of them, because name repeats are stored by topic
    // number and those have shifted.
    ellenorzes_.TemaBeszur(t);
    ellenorzes_.Tema(bank_, Kerdesei(t), t);
    ellenorzes_.Nevek(bank_);
    emit Szerkezet();
    emit EllenorzesValtozott();
}

KivettTema Dokumentum::TemaKivesz(std::size_t t) {
    KivettTema k;
    if (t >= bank_.temak.size()) return k;
    emit SzerkezetElott();
    k.tema = bank_.temak[t];
    const auto tema = std::int32_t(t);
    const auto temak = bank_.kerdesek.Temak();
    k.kerdesek =
        bank_.kerdesek.KiveszHa([&temak, tema](std::size_t i) { return temak[i] == tema; });
    // Topic t has no questions left here, so closing the gap cannot mix two topics.
    for (std::size_t i = 0; i < bank_.kerdesek.size(); ++i)
        if (const auto qt = bank_.kerdesek.Temak()[i]; qt > tema) bank_.kerdesek.SetTema(i, qt - 1);
    bank_.temak.erase(bank_.temak.begin() + std::ptrdiff_t(t));
    Indexel();
    ellenorzes_.TemaTorol(t);
    ellenorzes_.Nevek(bank_);
    emit Szerkezet();
    emit EllenorzesValtozott();
    return k;
}

// Nevek goes over every topic, since others may have shared the old name or share the new one.
// Ellenoriz then renews this topic's other items, such as an empty or too long name.
std::string Dokumentum::TemaNev(std::size_t t, std::string nev) {
    std::string regi(bank_.temak[t].nev);
    bank_.temak.SetNev(t, nev);
    ellenorzes_.Nevek(bank_);  // before the signals: the views read the checks
    emit TemaAdat(int(t));
    Ellenoriz(t);
    return regi;
}

void Dokumentum::TemaMozgat(std::size_t from, std::size_t to) {
    emit SzerkezetElott();
    bank_.MozgatTema(from, to);
    Indexel();
    // The results travel with their topic, so no question is checked again; only which topic is
    // the first of a name can change.
    ellenorzes_.TemaMozgat(from, to);
    ellenorzes_.Nevek(bank_);
    emit Szerkezet();
    emit EllenorzesValtozott();
}

void Dokumentum::KerdesBeszur(std::size_t at, ForrasKerdes q) {
    emit SzerkezetElott();
    const auto t = std::size_t(q.tema);
    at = bank_.UjKerdes(at, std::move(q));
    Indexel();
    emit Szerkezet();
    // A topic of 200 000 questions is not checked again for one more.
    if (const int pos = Pozicio(at); pos >= 0 && t < index_.size()) {
        ellenorzes_.KerdesBe(bank_, Kerdesei(t), t, std::size_t(pos));
        ellenorzes_.Uressege(t, false);
        emit EllenorzesValtozott();
    } else {
        Ellenoriz(t);
    }
}

ForrasKerdes Dokumentum::KerdesKivesz(std::size_t at) {
    emit SzerkezetElott();
    // Taken while the question is still there: KerdesKi wants its old position together with the
    // list without it.
    const int pos = Pozicio(at);
    ForrasKerdes q = bank_.kerdesek[at];
    bank_.TorolKerdes(at);
    Indexel();
    emit Szerkezet();
    const auto t = std::size_t(q.tema);
    if (pos >= 0 && t < index_.size()) {
        ellenorzes_.KerdesKi(bank_, Kerdesei(t), t, std::size_t(pos));
        ellenorzes_.Uressege(t, Kerdesei(t).empty());
        emit EllenorzesValtozott();
    } else {
        Ellenoriz(t);
    }
    return q;
}

void Dokumentum::KerdesCsere(std::size_t a, std::size_t b) {
    // Two questions of one topic trade places: the index holds bank positions, which stay.
    bank_.kerdesek.swap(a, b);
    emit KerdesAdat(a);
    emit KerdesAdat(b);
    Ellenoriz(TemaOf(a));
}

// The two topics are corrected one after the other: KerdesKi gets the old topic's list without the
// question, KerdesBe the new one's list with it. If both are the same topic, neither size fits and
// the checks fall back to the whole topic.
std::int32_t Dokumentum::KerdesTema(std::size_t q, std::int32_t tema) {
    emit SzerkezetElott();
    const auto old = bank_.kerdesek.Temak()[q];
    const int from = Pozicio(q);
    bank_.kerdesek.SetTema(q, tema);
    Indexel();
    emit Szerkezet();
    const int to = Pozicio(q);
    if (from >= 0 && to >= 0) {
        ellenorzes_.KerdesKi(bank_, Kerdesei(std::size_t(old)), std::size_t(old),
                             std::size_t(from));
        ellenorzes_.KerdesBe(bank_, Kerdesei(std::size_t(tema)), std::size_t(tema),
                             std::size_t(to));
        ellenorzes_.Uressege(std::size_t(old), Kerdesei(std::size_t(old)).empty());
        ellenorzes_.Uressege(std::size_t(tema), false);
        emit EllenorzesValtozott();
    } else {
        ellenorzes_.Tema(bank_, Kerdesei(std::size_t(old)), std::size_t(old));
        Ellenoriz(std::size_t(tema));
    }
    return old;
}

std::string Dokumentum::KerdesSzoveg(std::size_t q, std::string szoveg) {
    // The swap leaves the old text in szoveg, which then serves twice: Ellenoriz finds the
    // questions that repeated it, and the caller gets it back for undo.
    Atir(bank_.kerdesek, q, [&szoveg](ForrasKerdes& k) { std::swap(k.szoveg, szoveg); });
    emit KerdesAdat(q);
    Ellenoriz(q, &szoveg);
    return szoveg;
}

void Dokumentum::ValaszBeszur(std::size_t q, std::size_t i, ForrasValasz v) {
    Atir(bank_.kerdesek, q, [&](ForrasKerdes& k) {
        auto& vs = k.valaszok;
        vs.insert(vs.begin() + std::ptrdiff_t(std::min(i, vs.size())), std::move(v));
    });
    emit KerdesAdat(q);
    // The null tells that the question's text is unchanged, so the repeats of it elsewhere in the
    // topic stay as they are.
    Ellenoriz(q, nullptr);
}

ForrasValasz Dokumentum::ValaszKivesz(std::size_t q, std::size_t i) {
    ForrasValasz v;
    Atir(bank_.kerdesek, q, [&](ForrasKerdes& k) {
        auto& vs = k.valaszok;
        v = std::move(vs[i]);
        vs.erase(vs.begin() + std::ptrdiff_t(i));
    });
    emit KerdesAdat(q);
    Ellenoriz(q, nullptr);
    return v;
}

void Dokumentum::ValaszCsere(std::size_t q, std::size_t a, std::size_t b) {
    Atir(bank_.kerdesek, q, [&](ForrasKerdes& k) { std::swap(k.valaszok[a], k.valaszok[b]); });
    emit KerdesAdat(q);
    Ellenoriz(q, nullptr);
}

std::int32_t Dokumentum::ValaszJelzo(std::size_t q, std::size_t i, std::int32_t jelzo) {
    // The swap makes the call its own inverse: passing the returned value back restores the
    // earlier one.
    Atir(bank_.kerdesek, q, [&](ForrasKerdes& k) { std::swap(k.valaszok[i].jelzo, jelzo); });
    emit KerdesAdat(q);
    Ellenoriz(q, nullptr);
    return jelzo;
}

std::string Dokumentum::ValaszSzoveg(std::size_t q, std::size_t i, std::string szoveg) {
    Atir(bank_.kerdesek, q, [&](ForrasKerdes& k) { std::swap(k.valaszok[i].szoveg, szoveg); });
    emit KerdesAdat(q);
    Ellenoriz(q, nullptr);
    return szoveg;
}

}  // namespace vemsa::editor
