#include "bank/gyanus.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "bank/codepage.h"
#include "bank/limits.h"

namespace vemsa::gyanus {

namespace {

struct Karakter {
    char32_t cp = 0;
    std::size_t length = 1;
};

// The character at `at`: a reference as what it stands for, an invalid UTF-8 byte as itself.
Karakter At(std::string_view s, std::size_t at, bool utf8) {
    if (s[at] == '&')
        if (const auto ref = cp1250::ReferenceAt(s, at); ref.length) return {ref.cp, ref.length};
    if (!utf8) return {cp1250::CodePoint(std::uint8_t(s[at])), 1};
    const auto ch = cp1250::DecodeUtf8(s, at);
    return {ch.valid ? ch.cp : char32_t(std::uint8_t(s[at])), ch.length};
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Whether a text needs a look at its characters: ASCII without "&" has none of the kinds.
bool Plain(std::string_view s) {
    std::uint8_t high = 0;
    for (char c : s) high |= std::uint8_t(c);
    return high < 0x80 && s.find('&') == std::string_view::npos;
}

// Whether a bank text is its own look (Alak) byte for byte, in the code page: printable
// characters that look like no other, single blanks between them.
bool OwnLook(std::string_view s) {
    static const auto kStays = [] {
        std::array<bool, 256> t{};
        for (int b = 0x21; b < 0x100; ++b) t[std::size_t(b)] = true;
        // A reference; characters read as others ('‘’“”–´); no-break space, soft hyphen.
        for (int b : {0x26, 0x7F, 0x91, 0x92, 0x93, 0x94, 0x96, 0xA0, 0xAD, 0xB4})
            t[std::size_t(b)] = false;
        for (int b = 0x80; b < 0xA0; ++b)
            if (!cp1250::Defined(std::uint8_t(b))) t[std::size_t(b)] = false;
        return t;
    }();
    bool blank = true;  // no blank at the start, none after another
    for (const char c : s) {
        if (c == ' ') {
            if (blank) return false;
            blank = true;
        } else if (!kStays[std::uint8_t(c)]) {
            return false;
        } else {
            blank = false;
        }
    }
    return s.empty() || !blank;
}

std::string Hex(char32_t cp) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
    return code;
}

bool Bidi(char32_t cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// Dropped from a text's look, besides the invisible characters: variation selectors.
bool Selector(char32_t cp) {
    return (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

bool Space(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\r' || cp == '\n' || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Letters of other scripts that look like Latin ones in the fonts a test is shown in, and
// punctuation that looks like ASCII: after the confusables of Unicode's security mechanisms.
// clang-format off
constexpr std::pair<char32_t, char> kLatin[] = {
    {0x00B4, '\''}, {0x0131, 'i'}, {0x01C0, 'l'}, {0x0251, 'a'}, {0x0261, 'g'}, {0x0269, 'i'},
    {0x02B9, '\''}, {0x02BC, '\''}, {0x02D7, '-'}, {0x037E, ';'},
    {0x0391, 'A'}, {0x0392, 'B'}, {0x0395, 'E'}, {0x0396, 'Z'}, {0x0397, 'H'}, {0x0399, 'I'},
    {0x039A, 'K'}, {0x039C, 'M'}, {0x039D, 'N'}, {0x039F, 'O'}, {0x03A1, 'P'}, {0x03A4, 'T'},
    {0x03A5, 'Y'}, {0x03A7, 'X'}, {0x03B1, 'a'}, {0x03B9, 'i'}, {0x03BD, 'v'}, {0x03BF, 'o'},
    {0x03C1, 'p'}, {0x03C5, 'u'}, {0x03F2, 'c'}, {0x03F3, 'j'},
    {0x0405, 'S'}, {0x0406, 'I'}, {0x0408, 'J'}, {0x0410, 'A'}, {0x0412, 'B'}, {0x0415, 'E'},
    {0x041A, 'K'}, {0x041C, 'M'}, {0x041D, 'H'}, {0x041E, 'O'}, {0x0420, 'P'}, {0x0421, 'C'},
    {0x0422, 'T'}, {0x0423, 'Y'}, {0x0425, 'X'}, {0x0430, 'a'}, {0x0433, 'r'}, {0x0435, 'e'},
    {0x043E, 'o'}, {0x043F, 'n'}, {0x0440, 'p'}, {0x0441, 'c'}, {0x0443, 'y'}, {0x0445, 'x'},
    {0x0455, 's'}, {0x0456, 'i'}, {0x0458, 'j'}, {0x04AE, 'Y'}, {0x04BB, 'h'}, {0x04C0, 'l'},
    {0x04CF, 'l'}, {0x0501, 'd'}, {0x051B, 'q'}, {0x051D, 'w'},
    {0x2010, '-'}, {0x2011, '-'}, {0x2012, '-'}, {0x2013, '-'}, {0x2018, '\''}, {0x2019, '\''},
    {0x201B, '\''}, {0x201C, '"'}, {0x201D, '"'}, {0x201F, '"'}, {0x2032, '\''}, {0x2033, '"'},
    {0x2043, '-'}, {0x2212, '-'}, {0xFE58, '-'},
};
// clang-format on

// A letter and a combining accent as the one character Hungarian writes: acute, diaeresis
// and double acute.
char32_t Compose(char32_t base, char32_t mark) {
    static constexpr std::u32string_view kBase = U"aeiouAEIOU";
    const std::size_t i = kBase.find(base);
    if (i == std::u32string_view::npos) return 0;
    switch (mark) {
        case 0x0301:
            return U"áéíóúÁÉÍÓÚ"[i];
        case 0x0308:
            return U"\0\0\0öü\0\0\0ÖÜ"[i];
        case 0x030B:
            return U"\0\0\0őű\0\0\0ŐŰ"[i];
        default:
            return 0;
    }
}

// The ASCII form of a compatibility character, or empty.
std::string_view Folded(char32_t cp) {
    switch (cp) {
        case 0xFB00:
            return "ff";
        case 0xFB01:
            return "fi";
        case 0xFB02:
            return "fl";
        case 0xFB03:
            return "ffi";
        case 0xFB04:
            return "ffl";
        case 0xFB05:
        case 0xFB06:
            return "st";
        default:
            return {};
    }
}

char32_t Latin(char32_t cp) {
    if (cp >= 0xFF01 && cp <= 0xFF5E) return cp - 0xFEE0;  // full-width ASCII
    // Mathematical letters and digits: bold, italic and the like of the plain ones.
    if (cp >= 0x1D400 && cp <= 0x1D6A3) {
        const char32_t k = (cp - 0x1D400) % 52;
        return k < 26 ? U'A' + k : U'a' + (k - 26);
    }
    if (cp >= 0x1D7CE && cp <= 0x1D7FF) return U'0' + (cp - 0x1D7CE) % 10;
    const auto* it = std::lower_bound(std::begin(kLatin), std::end(kLatin), cp,
                                      [](const auto& e, char32_t c) { return e.first < c; });
    if (it != std::end(kLatin) && it->first == cp) return char32_t(std::uint8_t(it->second));
    return cp;
}

std::string N(std::size_t n) {
    return std::to_string(n);
}

}  // namespace

namespace {

// The marker a word processor's character most likely was, or 0.
char Marker(char32_t cp) {
    switch (cp) {
        case 0x2013:  // en dash
        case 0x2014:  // em dash
        case 0x2212:  // minus sign
        case 0x2010:  // hyphen
        case 0x2011:  // non-breaking hyphen
        case 0xFF0D:  // full-width hyphen-minus
        case 0x2022:  // bullet
        case 0x00B7:  // middle dot
            return '-';
        case 0xFF0B:  // full-width plus
            return '+';
        default:
            return 0;
    }
}

}  // namespace

std::optional<Jel> JelAzElejen(std::string_view sor, bool utf8) {
    if (sor.empty() || (std::uint8_t(sor[0]) < 0x80 && sor[0] != '&')) return std::nullopt;
    const Karakter k = At(sor, 0, utf8);
    if (k.length >= sor.size() || !Blank(sor[k.length])) return std::nullopt;
    if (const char m = Marker(k.cp)) return Jel{k.cp, m};
    return std::nullopt;
}

std::string JelUzenet(const Jel& j) {
    std::string c;
    cp1250::AppendUtf8(c, j.cp);
    return std::string("Ez a sor valószínűleg ") + (j.helyett == '+' ? "helyes" : "hibás") +
           " válasz: „" + c + "” helyett „" + j.helyett + "” kell";
}

std::string JelUzenet(char32_t cp) {
    return JelUzenet(Jel{cp, Marker(cp) ? Marker(cp) : '-'});
}

std::vector<SorJel> ElgepeltSorok(std::string_view text) {
    std::vector<SorJel> out;
    std::size_t sor = 1;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
        ++sor;
        std::size_t b = at + 1;
        while (b < text.size() && Blank(text[b])) ++b;
        if (const auto j = JelAzElejen(text.substr(b), false)) out.push_back({sor, *j});
    }
    return out;
}

bool Lathatatlan(char32_t cp) {
    return cp == 0x00AD || cp == 0x034F || cp == 0x061C || cp == 0x115F || cp == 0x1160 ||
           cp == 0x17B4 || cp == 0x17B5 || (cp >= 0x180B && cp <= 0x180F) ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x206F) || cp == 0x3164 ||
           cp == 0xFEFF || cp == 0xFFA0 || (cp >= 0xFFF9 && cp <= 0xFFFB) ||
           (cp >= 0x1BCA0 && cp <= 0x1BCA3) || (cp >= 0x1D173 && cp <= 0x1D17A) || cp == 0xE0001 ||
           (cp >= 0xE0020 && cp <= 0xE007F);
}

std::optional<Talalat> ElsoLathatatlan(std::string_view text, bool utf8) {
    if (!utf8) {
        // In the code page only the soft hyphen is one, and a reference may stand for one:
        // both found by memchr, as every text of a bank is looked at.
        std::optional<Talalat> found;
        if (const std::size_t at = text.find('\xAD'); at != std::string_view::npos)
            found = Talalat{at, 0xAD};
        const std::size_t end = found ? found->offset : text.size();
        for (std::size_t at = text.find('&'); at < end; at = text.find('&', at + 1))
            if (const auto ref = cp1250::ReferenceAt(text, at); ref.length && Lathatatlan(ref.cp))
                return Talalat{at, ref.cp};
        return found;
    }
    for (std::size_t i = 0; i < text.size();) {
        const auto b = std::uint8_t(text[i]);
        // Only a reference, the soft hyphen of the code page or a UTF-8 sequence can be one.
        if (b < 0x80 && b != '&') {
            ++i;
            continue;
        }
        const Karakter k = At(text, i, utf8);
        if (Lathatatlan(k.cp)) return Talalat{i, k.cp};
        i += k.length;
    }
    return std::nullopt;
}

std::string LathatatlanUzenet(char32_t cp) {
    const char* nev = cp == 0x200B                   ? ", nulla szélességű szóköz"
                      : cp == 0x2060                 ? ", szókötő"
                      : cp == 0xFEFF                 ? ", nulla szélességű nem törő szóköz"
                      : cp == 0x00AD                 ? ", feltételes elválasztójel"
                      : cp == 0x200C || cp == 0x200D ? ", nulla szélességű kötő"
                                                     : "";
    if (Bidi(cp))
        return "írásirány-vezérlő karakter a szövegben (" + Hex(cp) +
               "): nem látszik, de megváltoztathatja, milyen sorrendben látja a vizsgázó a "
               "szöveget; törölje, ha nem szándékos";
    return "láthatatlan karakter a szövegben (" + Hex(cp) + nev +
           "): nem látszik, de a szöveg más lesz tőle, mint aminek látszik; törölje, ha nem "
           "szándékos";
}

std::string Alak(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool space = false;
    const auto put = [&](char32_t cp) {
        if (Space(cp)) {
            space = !out.empty();
            return;
        }
        if (space) out += ' ';
        space = false;
        cp1250::AppendUtf8(out, cp);
    };
    if (Plain(text)) {
        for (char c : text) put(char32_t(std::uint8_t(c)));
        return out;
    }
    char32_t last = 0;       // the last character put, for a combining accent after it
    std::size_t lastAt = 0;  // where it begins in out
    for (std::size_t i = 0; i < text.size();) {
        const Karakter k = At(text, i, false);
        i += k.length;
        if (Lathatatlan(k.cp) || Selector(k.cp)) continue;
        if (const char32_t c = last ? Compose(last, k.cp) : 0) {
            out.resize(lastAt);
            cp1250::AppendUtf8(out, c);
            last = 0;
            continue;
        }
        if (const std::string_view f = Folded(k.cp); !f.empty()) {
            for (char c : f) put(char32_t(c));
            last = 0;
            continue;
        }
        const char32_t cp = Latin(k.cp);
        lastAt = out.size() + (space && !Space(cp) ? 1 : 0);
        put(cp);
        last = Space(cp) ? 0 : cp;
    }
    return out;
}

namespace {

// Each of the first n that equals an earlier one, with the first such.
template <class Equal>
std::vector<std::pair<std::size_t, std::size_t>> Pairs(std::size_t n, Equal equal) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t j = 1; j < n; ++j)
        for (std::size_t i = 0; i < j; ++i)
            if (equal(i, j)) {
                out.emplace_back(j, i);
                break;
            }
    return out;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> Hasonlok(const std::vector<std::string_view>& v) {
    const std::size_t n = std::min(v.size(), korlat::kValaszDb);
    // Most texts are their own look: then only equal ones look the same, and nothing is made.
    if (std::all_of(v.begin(), v.begin() + std::ptrdiff_t(n), OwnLook))
        return Pairs(n,
                     [&](std::size_t i, std::size_t j) { return !v[i].empty() && v[i] == v[j]; });
    std::vector<std::string> alak(n);
    for (std::size_t i = 0; i < n; ++i) alak[i] = Alak(v[i]);
    // Empty texts are warned of as such, not as alike.
    return Pairs(
        n, [&](std::size_t i, std::size_t j) { return !alak[i].empty() && alak[i] == alak[j]; });
}

std::string HasonloUzenet(std::size_t masik, std::string_view szoveg, bool egyforma) {
    std::string shown = cp1250::Decode(szoveg);
    // What the candidate sees: the characters that do not show left out.
    for (std::size_t i = 0; i < shown.size();) {
        const auto ch = cp1250::DecodeUtf8(shown, i);
        if (ch.valid && (Lathatatlan(ch.cp) || ch.cp < 0x20))
            shown.erase(i, ch.length);
        else
            i += ch.length;
    }
    if (shown.size() > 60) {
        std::size_t cut = 60;
        while (cut > 0 && (std::uint8_t(shown[cut]) & 0xC0) == 0x80) --cut;
        shown = shown.substr(0, cut) + "…";
    }
    return std::string(egyforma ? "ugyanaz, mint" : "ugyanúgy néz ki, mint") + " a(z) " +
           N(masik + 1) + ". válasz („" + shown + "”)" +
           (egyforma ? std::string()
                     : ", csak láthatatlan vagy hasonló alakú karakterekben különbözik tőle") +
           ": a vizsgázó nem tudja megkülönböztetni őket";
}

namespace {

void Warn(Diagnostics& d, const char* code, std::string message) {
    d.Warning(code, std::move(message));
}

std::string Lower(std::string s) {
    if (s.rfind("Ez ", 0) == 0) s[0] = 'e';
    return s;
}

// The warnings of one text; `hely()` names it ("A(z) 3. kérdés szövege"), `birtokos()` as
// the owner of its lines ("A(z) 3. kérdés szövegének"). Names are made only for a warning.
template <class Hely, class Birtokos>
void Szoveg(Diagnostics& d, std::string_view text, Hely hely, Birtokos birtokos, bool sorok) {
    // Each looks for its bytes by memchr: most texts have none of them.
    if (const auto t = ElsoLathatatlan(text, false))
        Warn(d, "text.invisible", hely() + ": " + LathatatlanUzenet(t->cp));
    if (!sorok) return;
    for (const auto& s : ElgepeltSorok(text))
        Warn(d, "text.mistyped-marker",
             birtokos() + " " + N(s.sor) + ". sora: " + Lower(JelUzenet(s.jel)));
}

template <class Valaszok>
void Kerdes(Diagnostics& d, std::size_t k, std::string_view szoveg, const Valaszok& valaszok,
            std::vector<std::string_view>& v) {
    const auto q = [k] { return "A(z) " + N(k + 1) + ". kérdés"; };
    Szoveg(
        d, szoveg, [&] { return q() + " szövege"; }, [&] { return q() + " szövegének"; }, true);
    v.clear();
    const std::size_t shown = std::min(valaszok.size(), korlat::kValaszDb);
    for (std::size_t a = 0; a < shown; ++a) {
        v.push_back(valaszok[a]);
        const auto hely = [&] { return q() + " " + N(a + 1) + ". válaszának"; };
        Szoveg(
            d, v.back(), [&] { return hely() + " szövege"; }, hely, true);
    }
    for (const auto& [j, i] : Hasonlok(v))
        Warn(d, "text.lookalike",
             q() + " " + N(j + 1) + ". válasza " + HasonloUzenet(i, v[i], v[i] == v[j]));
}

}  // namespace

namespace {

template <class Nev>
void Temak(Diagnostics& d, std::size_t n, Nev nev) {
    for (std::size_t t = 0; t < n; ++t)
        Szoveg(
            d, nev(t), [t] { return "A(z) " + N(t + 1) + ". témakör neve"; },
            [] { return std::string(); }, false);
}

}  // namespace

void Figyelmeztet(const Bank& bank, Diagnostics& d) {
    Temak(d, bank.Temak.size(), [&](std::size_t t) { return bank.Temak[t]; });
    std::vector<std::string_view> v;
    for (std::size_t k = 0; k < bank.Kerdesek.size(); ++k) {
        const TKerdesek q = bank.Kerdesek[k];
        Kerdes(d, k, q.Szoveg, q.ValaszLista, v);
    }
}

}  // namespace vemsa::gyanus
