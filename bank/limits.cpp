/*
 * Walks a question bank, in its editable or its loaded form, and finds the texts and answer lists
 * that go beyond the display limits. One scanning template holds the rules; small adapters let it
 * read either form, and a callback receives each finding and decides whether the scan goes on. The
 * findings are either collected up to a maximum or turned straight into warnings that join a
 * place, a message and a code. Two further functions build the Windows-1250 marks put where a text
 * is cut or answers are left out. Nothing here changes the bank.
 */
#include "bank/limits.h"

#include <algorithm>
#include <utility>

namespace vemsa::korlat {

namespace {

std::string N(std::int64_t v) {
    return std::to_string(v);
}

// Calls `found` for each text and answer list beyond a limit, in bank order, until it
// returns false.
template <class Found>
void ScanAll(std::size_t topics, auto name, std::size_t questions, auto question, Found found) {
    // All topics come before the first question. The comparisons are strict, so a name of exactly
    // 200 characters passes and one of 201 is reported.
    for (std::size_t t = 0; t < topics; ++t) {
        const std::string_view nev = name(t);
        if (nev.size() > kTemaHossz && !found({Mi::TemaHossz, std::int64_t(t), -1, -1, nev.size()}))
            return;
    }
    for (std::size_t k = 0; k < questions; ++k) {
        const auto [szoveg, valaszok] = question(k);
        const auto q = std::int64_t(k);
        if (szoveg.size() > kKerdesHossz && !found({Mi::KerdesHossz, -1, q, -1, szoveg.size()}))
            return;
        // A question with 30 answers gives one finding with meret 30, and the loop below then
        // reads answers 0 to 25.
        if (valaszok.size() > kValaszDb && !found({Mi::ValaszDb, -1, q, -1, valaszok.size()}))
            return;
        // Only the answers shown are looked at: the rest are warned of as a count.
        const std::size_t shown = std::min(valaszok.size(), kValaszDb);
        for (std::size_t a = 0; a < shown; ++a) {
            const std::string_view v = valaszok.text(a);
            if (v.size() > kValaszHossz &&
                !found({Mi::ValaszHossz, -1, q, std::int64_t(a), v.size()}))
                return;
        }
    }
}

// Gives the editable model's answers the size() and text() that ScanAll calls; here the text is a
// field of the element.
struct ForrasValaszok {
    ValaszokNezet v;
    std::size_t size() const { return v.size(); }
    std::string_view text(std::size_t a) const { return v[a].szoveg; }
};
struct BankValaszok {
    SzovegNezet v;
    std::size_t size() const { return v.size(); }
    std::string_view text(std::size_t a) const { return v[a]; }
};

template <class Found>
void ScanForras(const Forras& f, Found found) {
    ScanAll(
        f.temak.size(), [&](std::size_t t) { return std::string_view(f.temak[t].nev); },
        f.kerdesek.size(),
        [&](std::size_t k) {
            // q ends with this lambda, but std::pair deduces value types, so the result holds
            // copies of its members and no reference to q.
            const auto q = f.kerdesek[k];
            return std::pair(q.szoveg, ForrasValaszok{q.valaszok});
        },
        found);
}

template <class Found>
void ScanBank(const Bank& b, Found found) {
    ScanAll(
        b.Temak.size(), [&](std::size_t t) { return b.Temak[t]; }, b.Kerdesek.size(),
        [&](std::size_t k) {
            const TKerdesek q = b.Kerdesek[k];
            return std::pair(q.Szoveg, BankValaszok{q.ValaszLista});
        },
        found);
}

// Indexes count from 0 and are shown from 1, so kerdes 2 reads "3. kérdés". substr(1) drops the
// small "a" of k so that a capital can open the sentence.
std::string Hely(const Tullepes& t) {
    const std::string k = "a(z) " + N(t.kerdes + 1) + ". kérdés";
    switch (t.mi) {
        case Mi::TemaHossz:
            return "A(z) " + N(t.tema + 1) + ". témakör neve";
        case Mi::KerdesHossz:
            return "A" + k.substr(1) + " szövege";
        case Mi::ValaszDb:
            return "A" + k.substr(1);
        case Mi::ValaszHossz:
            return "A" + k.substr(1) + " " + N(t.valasz + 1) + ". válaszának szövege";
    }
    return {};
}

const char* Kod(Mi mi) {
    switch (mi) {
        case Mi::ValaszDb:
            return "limit.answers";
        case Mi::KerdesHossz:
            return "limit.question-text";
        case Mi::ValaszHossz:
            return "limit.answer-text";
        case Mi::TemaHossz:
            return "limit.topic-name";
    }
    return "limit";
}

}  // namespace

// The scan stops at the first finding past max, not at the max-th itself; a max of 0 gives an
// empty list.
std::vector<Tullepes> Keres(const Forras& bank, std::size_t max) {
    std::vector<Tullepes> out;
    ScanForras(bank, [&](const Tullepes& t) {
        if (out.size() >= max) return false;
        out.push_back(t);
        return true;
    });
    return out;
}

std::vector<Tullepes> Keres(const Bank& bank, std::size_t max) {
    std::vector<Tullepes> out;
    ScanBank(bank, [&](const Tullepes& t) {
        if (out.size() >= max) return false;
        out.push_back(t);
        return true;
    });
    return out;
}

std::string Uzenet(Mi mi, std::size_t meret) {
    const std::string n = N(std::int64_t(meret));
    switch (mi) {
        case Mi::ValaszDb:
            return n + " válasza van; a program legfeljebb " + N(kValaszDb) +
                   " választ mutat, a többit a vizsgázó nem látja és nem jelölheti meg";
        case Mi::KerdesHossz:
            return n + " karakter hosszú; a program legfeljebb " + N(kKerdesHossz) +
                   " karaktert mutat belőle, a többit levágja";
        case Mi::ValaszHossz:
            return n + " karakter hosszú; a program legfeljebb " + N(kValaszHossz) +
                   " karaktert mutat belőle, a többit levágja";
        case Mi::TemaHossz:
            return n + " karakter hosszú; a program legfeljebb " + N(kTemaHossz) +
                   " karaktert mutat belőle, a többit levágja";
    }
    return {};
}

Diagnostic Figyelmeztetes(const Tullepes& t) {
    Diagnostic d;
    d.severity = Severity::Warning;
    d.code = Kod(t.mi);
    // The suffix completes the last word of the place, as in "A(z) 3. kérdésnek 30 válasza van";
    // the length messages follow after a space.
    d.message = Hely(t) + (t.mi == Mi::ValaszDb ? "nek " : " ") + Uzenet(t.mi, t.meret);
    return d;
}

// The callback never stops the scan, unlike the one in Keres, so d also receives the warnings it
// will only count.
void Figyelmeztet(const Bank& bank, Diagnostics& d) {
    ScanBank(bank, [&](const Tullepes& t) {
        d.Add(Figyelmeztetes(t));
        return true;
    });
}

void Figyelmeztet(const Forras& bank, Diagnostics& d) {
    ScanForras(bank, [&](const Tullepes& t) {
        d.Add(Figyelmeztetes(t));
        return true;
    });
}

std::string Rovid(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    std::size_t cut = max;
    // With max 4000, a '\r' at 3999 and '\n' at 4000, the cut moves to 3999. Reading text[cut] is
    // in range because the text is longer than max here.
    if (cut > 0 && text[cut - 1] == '\r' && text[cut] == '\n') --cut;  // a line break stays whole
    // "… [rövidítve, N karakterből]" in Windows-1250.
    return std::string(text.substr(0, cut)) + " \x85 [r\xF6vid\xEDtve, " +
           N(std::int64_t(text.size())) + " karakterb\xF5l]";
}

std::string ValaszokJelzes(std::size_t db) {
    // "[A kérdésnek N válasza van; csak az első 26 látható.]" in Windows-1250.
    return "[A k\xE9rd\xE9snek " + N(std::int64_t(db)) + " v\xE1lasza van; csak az els\xF5 " +
           N(kValaszDb) + " l\xE1that\xF3.]";
}

}  // namespace vemsa::korlat
