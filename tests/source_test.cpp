#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "bank/codepage.h"
#include "bank/file_format.h"
#include "bank/gyanus.h"
#include "formats/text_form.h"
#include "tests/bank_fixture.h"

using namespace vemsa;
using namespace vemsa::test;

namespace {

// Parses source text into the bytes of a bank file; fails the test on a source error. The
// model's way and the build's streaming way must give the same bytes.
std::string Build(const std::string& text) {
    const auto r = formats::text_form::Parse(text);
    for (const auto& d : r.diagnostics.items())
        if (d.error()) ADD_FAILURE() << d.Format();
    const std::string bytes = Kodol(r.forras);
    EXPECT_EQ(formats::text_form::Build(text).bytes.view(), bytes);
    return bytes;
}

std::string DumpBytes(const std::string& bytes) {
    Forras bank;
    const auto r = BeolvasForras(bank, Bytes(bytes));
    EXPECT_TRUE(r.ok()) << r.message;
    return formats::text_form::Dump(bank);
}

std::string Awkward(std::mt19937& gen) {
    static const std::vector<std::string> pieces = {
        "a", "Árvíztűrő tükörfúrógép", " ", "  ", "\t", "\r\n", "\n", "\r", "\\", "\\n", "#", "=",
        "?", "+", "-", "=#1", "\x81", "\x83", "\x88", "\x90", "\x98", "\x80", "\xA0", "\x7F",
        std::string(1, '\0'), "\x01", "\xFF", "\xF5\xFB", "{", "x",
        // References, and what looks like one.
        "&#960;", "&#38;", "&", "#65;", "&#65;", "&#0960;", "&#13;&#10;", "&#8238;", "9;"};
    std::uniform_int_distribution<std::size_t> count(0, 6), pick(0, pieces.size() - 1);
    std::string s;
    for (std::size_t n = count(gen); n > 0; --n) s += pieces[pick(gen)];
    return s;
}

// The bank as `build` writes it: a reference written otherwise ("&#65;" for "A") as the
// builder writes it, with the same text.
void Canonical(Forras& f) {
    auto canonical = [](std::string& s) { s = cp1250::Encode(cp1250::Decode(s)).bytes; };
    for (std::size_t t = 0; t < f.temak.size(); ++t) {
        std::string nev(f.temak[t].nev);
        canonical(nev);
        f.temak.SetNev(t, nev);
    }
    for (std::size_t i = 0; i < f.kerdesek.size(); ++i)
        Edit(f, i, [&](ForrasKerdes& q) {
            canonical(q.szoveg);
            for (auto& a : q.valaszok) canonical(a.szoveg);
        });
}

}  // namespace

TEST(Source, RoundTripsAwkwardBanks) {
    std::mt19937 gen(2026);
    for (int round = 0; round < 300; ++round) {
        Forras f;
        std::uniform_int_distribution<int> topics(1, 4), questions(0, 8), answers(0, 6), bit(0, 1);
        const int T = topics(gen);
        for (int t = 0; t < T; ++t)  // names repeat often, to exercise duplicates
            f.temak.push_back({bit(gen) ? Awkward(gen) : "Ismétlődő", 0});
        std::uniform_int_distribution<int> which(0, T - 1);
        for (int q = questions(gen); q > 0; --q) {
            ForrasKerdes k{which(gen), Awkward(gen), {}};
            for (int a = answers(gen); a > 0; --a) k.valaszok.push_back({bit(gen), Awkward(gen)});
            f.kerdesek.push_back(std::move(k));
        }
        f.SzamolDb();
        const std::string text = DumpBytes(Kodol(f));
        // Every text reads back the same; a reference written otherwise than the builder
        // writes it ("&#65;" for "A") comes back as the builder writes it.
        Canonical(f);
        ASSERT_EQ(Build(text), Kodol(f)) << "round " << round << ", source:\n" << text;
    }
}

TEST(Source, SampleBankRoundTrips) {
    std::ifstream in(VEMSA_SAMPLE_SOURCE, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = Build(ss.str());
    Forras bank;
    ASSERT_TRUE(BeolvasForras(bank, Bytes(bytes)).ok());
    EXPECT_GE(bank.temak.size(), 6u);
    EXPECT_EQ(Build(formats::text_form::Dump(bank)), bytes);
}

TEST(Source, ReadsTheTeachersFormat) {
    const std::string text =
        "\xEF\xBB\xBF# megjegyzés\n"
        "= Földrajz\r\n"
        "? Melyik két folyó\n"
        "  folyik át Szegeden?\n"
        "\n"
        "+ Tisza\n"
        "- Duna\n"
        "+ Maros\n"
        "= Történelem\n"
        "?Mikor?\n"
        "+1526\n"
        "= Földrajz\n"
        "? \\+ jellel kezdődő kérdés \\x81\\\\\n";
    Bank bank;
    ASSERT_TRUE(BeolvasKep(bank, Bytes(Build(text))).ok());
    EXPECT_EQ(bank.Temak.size(), 2u);
    EXPECT_EQ(bank.TemaDb, (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(bank.Kerdesek[0].Szoveg, "Melyik k\xE9t foly\xF3\r\nfolyik \xE1t Szegeden?");
    EXPECT_EQ(bank.Kerdesek[0].ValaszLista.size(), 3u);
    EXPECT_EQ(bank.Kerdesek[0].Helyes[2], 1);
    EXPECT_EQ(bank.Kerdesek[1].Tema, 1);
    EXPECT_EQ(bank.Kerdesek[1].ValaszLista[0], "1526");
    EXPECT_EQ(bank.Kerdesek[2].Tema, 0);
    EXPECT_EQ(bank.Kerdesek[2].Szoveg, "+ jellel kezd\xF5\x64\xF5 k\xE9rd\xE9s \x81\\");
}

// Line ends of every editor, a "#" that begins a name, and texts only escapes can write.
TEST(Source, ReadsWhatEditorsWrite) {
    struct Case {
        std::string text;
        std::vector<std::string> topics;
        std::vector<std::string> questions;
    };
    const std::vector<Case> cases = {
        {"= T\r? q\r+ a\r- b\r", {"T"}, {"q"}},
        {"= T\r\r\n? q\r\r\n  tovabb\r\r\n+ a\r\r\n", {"T"}, {"q\r\ntovabb"}},
        {"= T\n? q\r\n\r\n  tovabb\n", {"T"}, {"q\r\ntovabb"}},
        {"= #1 Alapok\n? q\n=#1\n? r\n", {"#1 Alapok"}, {"q", "r"}},
        {"= A\n= B\n=#1\n? q\n= B\n? r\n=+ B\n? s\n", {"A", "B", "B"}, {"q", "r", "s"}},
        {"= T\n? \\r\\n\\x0d\n", {"T"}, {"\r\n\r"}},
    };
    for (const auto& c : cases) {
        const auto r = formats::text_form::Parse(c.text);
        EXPECT_FALSE(r.diagnostics.HasErrors()) << c.text << r.diagnostics.items()[0].Format();
        std::vector<std::string> topics, questions;
        for (const auto& t : r.forras.temak) topics.emplace_back(t.nev);
        for (const auto& q : r.forras.kerdesek) questions.emplace_back(q.szoveg);
        EXPECT_EQ(topics, c.topics) << c.text;
        EXPECT_EQ(questions, c.questions) << c.text;
    }
    EXPECT_EQ(formats::text_form::Parse("= A\n= B\n=#1\n? q\n").forras.kerdesek[0].tema, 0);
}

// A question the editor's checks would flag is warned of, at its line, in the editor's words;
// a source with errors gets only its errors.
TEST(Source, WarnsOfQuestionsACandidateCannotAnswer) {
    const std::string text = "= T\n?\n+ a\n? q\n- a\n? r\n= U\n? \\e\n  \n- x\n+ y\n? s\n+ z\n";
    std::string codes;
    const auto parsed = formats::text_form::Parse(text);
    for (const auto& d : parsed.diagnostics.items())
        codes += d.code + " " + std::to_string(d.line) + ":" + std::to_string(d.column) + "\n";
    EXPECT_EQ(codes,
              "text.empty-question 2:1\ntext.no-correct 4:1\ntext.no-answer 6:1\n"
              "text.empty-question 8:1\n");
    const auto built = formats::text_form::Build(text);
    EXPECT_FALSE(built.bytes.empty());
    EXPECT_EQ(built.diagnostics.WarningCount(), 4u);
    EXPECT_EQ(formats::text_form::Parse("= T\n? q\n- a\n").diagnostics.items().at(0).message,
              "nincs helyes válasz: a program akkor fogadja el, ha a vizsgázó egyik választ sem "
              "jelöli meg");
    const auto bad = formats::text_form::Parse(text + "? \\q\n+ a\n");
    ASSERT_EQ(bad.diagnostics.items().size(), 1u);
    EXPECT_EQ(bad.diagnostics.items()[0].code, "text.escape");
}

namespace {

// "code line:column" of each diagnostic, one a line.
std::string Codes(const Diagnostics& d) {
    std::string out;
    for (const auto& item : d.items())
        out +=
            item.code + " " + std::to_string(item.line) + ":" + std::to_string(item.column) + "\n";
    return out;
}

}  // namespace

// A word processor makes "- " a dash: the wrong answer runs on into the right one. It is read
// as it always was, with a warning at its line, in Parse and Build alike.
TEST(Source, WarnsOfAMarkerAWordProcessorChanged) {
    const auto szeged = [](const std::string& line) {
        return "= Földrajz\n? Melyik folyó folyik át Szegeden?\n+ Tisza\n" + line + "\n";
    };
    struct Case {
        std::string line, warning;  // no warning: empty
    };
    const std::vector<Case> cases = {
        {"– Duna", "Ez a sor valószínűleg hibás válasz: „–” helyett „-” kell"},
        {"  — Rába", "Ez a sor valószínűleg hibás válasz: „—” helyett „-” kell"},
        {"− Duna", "Ez a sor valószínűleg hibás válasz: „−” helyett „-” kell"},
        {"•\tDuna", "Ez a sor valószínűleg hibás válasz: „•” helyett „-” kell"},
        {"· Duna", "Ez a sor valószínűleg hibás válasz: „·” helyett „-” kell"},
        {"＋ Maros", "Ez a sor valószínűleg helyes válasz: „＋” helyett „+” kell"},
        {"\\x96 Duna", "Ez a sor valószínűleg hibás válasz: „–” helyett „-” kell"},
        // On purpose: a no-break space after the dash, or none at all.
        {"–\\xa0Duna", ""},
        {"–\u00a0Duna", ""},
        {"–Duna", ""},
        {"- Duna", ""},
        {"folyó – nem tó", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = formats::text_form::Parse(szeged(c.line));
        const auto built = formats::text_form::Build(szeged(c.line));
        EXPECT_FALSE(built.bytes.empty());
        const bool warned = !c.warning.empty();
        for (const auto* d : {&parsed.diagnostics, &built.diagnostics}) {
            ASSERT_EQ(d->items().size(), warned ? 1u : 0u) << Codes(*d);
            if (!warned) continue;
            EXPECT_EQ(d->items()[0].code, "text.mistyped-marker");
            EXPECT_EQ(d->items()[0].message, c.warning);
            EXPECT_EQ(d->items()[0].line, 4);
            EXPECT_EQ(d->items()[0].column, c.line[0] == ' ' ? 3 : 1);
        }
        if (c.line[0] != '-') {
            // Read as today: one answer, which the line continues.
            ASSERT_EQ(parsed.forras.kerdesek.size(), 1u);
            EXPECT_EQ(parsed.forras.kerdesek[0].valaszok.size(), 1u);
        }
    }
    // The first line of a text is no continuation: a dash there is meant.
    EXPECT_EQ(formats::text_form::Parse("= T\n? – mondta\n+ a\n").diagnostics.items().size(), 0u);
}

// Characters that do not show, and answers a candidate cannot tell apart, are warned of at
// their lines.
TEST(Source, WarnsOfTextsThatDeceive) {
    const std::string text =
        "= Földrajz\n"
        "? Melyik folyó folyik át Szegeden?\n"
        "+ Tisza\n"
        "- Ti\u200bsza\n"  // zero width space
        "- Ti\u2060sza\n"  // word joiner
        "- Tisz\u0430\n"   // Cyrillic a
        "- Tisza\n"        // the same bytes
        "- \u202eazsiT\n"  // right-to-left override
        "- Ｔisza\n"       // full-width T
        "- Maros\n"
        "? Pe\u0301cs vagy Pécs?\n"  // a combining accent
        "+ Pécs\n"
        "- Pe\u0301cs\n"
        "- Szeged\n";
    const auto parsed = formats::text_form::Parse(text);
    ASSERT_EQ(Codes(parsed.diagnostics),
              "text.invisible 4:5\n"
              "text.invisible 5:5\n"
              "text.invisible 8:3\n"
              "text.lookalike 4:1\n"
              "text.lookalike 5:1\n"
              "text.lookalike 6:1\n"
              "text.lookalike 7:1\n"
              "text.lookalike 9:1\n"
              "text.lookalike 13:1\n");
    const auto& items = parsed.diagnostics.items();
    EXPECT_EQ(items[0].message,
              "láthatatlan karakter a szövegben (U+200B, nulla szélességű szóköz): nem látszik, "
              "de a szöveg más lesz tőle, mint aminek látszik; törölje, ha nem szándékos");
    EXPECT_NE(items[2].message.find("írásirány-vezérlő karakter a szövegben (U+202E)"),
              std::string::npos);
    EXPECT_EQ(items[3].message,
              "ez a válasz ugyanúgy néz ki, mint a(z) 1. válasz („Tisza”), csak láthatatlan vagy "
              "hasonló alakú karakterekben különbözik tőle: a vizsgázó nem tudja "
              "megkülönböztetni őket");
    EXPECT_EQ(items[6].message,
              "ez a válasz ugyanaz, mint a(z) 1. válasz („Tisza”): a vizsgázó nem tudja "
              "megkülönböztetni őket");
    // Build says the same, and builds.
    const auto built = formats::text_form::Build(text);
    EXPECT_FALSE(built.bytes.empty());
    EXPECT_EQ(Codes(built.diagnostics), Codes(parsed.diagnostics));
    // Letters of other scripts alone, or answers that differ, are nothing to warn of.
    EXPECT_EQ(formats::text_form::Parse("= Orosz\n? Hogy írják?\n+ Москва\n- Moszkva\n- A\n- B\n")
                  .diagnostics.items()
                  .size(),
              0u);
}

// Which two texts a candidate cannot tell apart (UTF-8 here, bank texts in the check).
TEST(Source, AnswersThatLookTheSame) {
    const std::vector<std::pair<std::string, std::string>> alike = {
        {"Tisza", "Tisz\u0430"},                  // Cyrillic a
        {"Pécs", "Pe\u0301cs"},                   // combining acute
        {"Győr", "Gyo\u030Br"},                   // combining double acute
        {"Kossuth Lajos", "Kossuth\u00A0Lajos"},  // no-break space
        {"Kossuth Lajos", "Kossuth  Lajos"},
        {"a\r\nb", "a b"},
        {"ABC", "\u0391\u0392\u0421"},  // Greek and Cyrillic capitals
        {"file", "\uFB01le"},           // ligature
        {"H2O", "\uFF28\uFF12\uFF2F"},  // full width
        {"x", "\U0001D431"},            // mathematical bold
        {"it's", "it\u2019s"},
        {"Ti\u200Bsza", "Tisza\u2060"},
        {"same", "same"},
    };
    const std::vector<std::pair<std::string, std::string>> apart = {
        {"Tisza", "Tisa"}, {"Москва", "Moszkva"}, {"1", "l"},    {"O", "0"}, {"e", "é"},
        {"ő", "ö"},        {"I", "Ι\u0301"},      {"a-b", "a—b"}};
    const auto bank = [](const std::string& u) { return cp1250::Encode(u).bytes; };
    for (const auto& [a, b] : alike) {
        const std::string x = bank(a), y = bank(b);
        EXPECT_EQ(gyanus::Hasonlok({x, y}).size(), 1u) << a << " / " << b;
    }
    for (const auto& [a, b] : apart) {
        const std::string x = bank(a), y = bank(b);
        EXPECT_TRUE(gyanus::Hasonlok({x, y}).empty()) << a << " / " << b;
    }
    // Empty answers are warned of as empty, not as alike.
    EXPECT_TRUE(gyanus::Hasonlok({"", ""}).empty());
    EXPECT_TRUE(gyanus::Hasonlok({" ", "\r\n"}).empty());
    // Only the answers a candidate sees are compared.
    std::vector<std::string> many(30, "v");
    const std::vector<std::string_view> views(many.begin(), many.end());
    EXPECT_EQ(gyanus::Hasonlok(views).size(), 25u);
}

// Every error of a file is reported, each with its line and column.
TEST(Source, ReportsEveryErrorWithLineAndColumn) {
    struct Case {
        std::string text;
        int line, column;
        std::string words;
    };
    const std::vector<Case> cases = {
        {"? Kérdés témakör nélkül\n", 1, 1, "témakör nélkül"},
        {"= T\n+ válasz\n", 2, 1, "válasz kérdés nélkül"},
        {"folytatás\n", 1, 1, "mihez tartozik"},
        {"= T\n? \xC3\n", 2, 3, "UTF-8"},
        // A NUL byte is named where it stands; "\x00" writes one.
        {std::string("= T\n? a\0b\n", 10), 2, 4, "NUL bájt"},
        {std::string("= \0T\n", 5), 1, 3, "\\x00"},
        {"= T\n? rossz \\q jel\n", 2, 9, "ismeretlen jelölés"},
        {"= T\n? \\x4\n", 2, 3, "hexadecimális"},
        {"= T\n=#2\n", 2, 2, "sorszáma"},
        {"=   \n", 1, 1, "neve hiányzik"},
        {"= T\n? vége \\\n", 2, 8, "hiányzik a jel"},
        {"=#1 Alapok\n", 1, 2, "még nincs témakör"},
        // Overlong, surrogate, beyond U+10FFFF: malformed, each reported once.
        {"= T\n? \xC0\x80 x\n", 2, 3, "érvénytelen UTF-8"},
        {"= T\n? é\xED\xA0\x80\n", 2, 4, "érvénytelen UTF-8"},
        {"= T\n? \xF4\x90\x80\x80\n", 2, 3, "érvénytelen UTF-8"},
        // An escape before a letter of several bytes takes the whole letter.
        {"= T\n? á\\é ő\n", 2, 4, "„\\é”"},
    };
    std::string all;
    for (const auto& c : cases) {
        const auto r = formats::text_form::Parse(c.text);
        const auto& d = r.diagnostics.items();
        ASSERT_EQ(d.size(), 1u) << c.text;
        EXPECT_EQ(d[0].line, c.line) << c.text;
        EXPECT_EQ(d[0].column, c.column) << c.text;
        EXPECT_NE(d[0].message.find(c.words), std::string::npos) << d[0].message;
    }
    // Columns counted through escapes and characters of several bytes.
    const auto r =
        formats::text_form::Parse("? a\n= T\n? b ñ\n+ ok\n+ \\\\é\\n\xE2\x98\x83 \xC3\n");
    const auto& d = r.diagnostics.items();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].line, 5);
    EXPECT_EQ(d[1].column, 10);
}

TEST(Source, DiagnosticsCarryCodesAndAColumnPerError) {
    const auto r = formats::text_form::Parse("= T\n? \xC3\\q\\\n+ a\n");
    const auto& items = r.diagnostics.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].code, "text.escape");
    EXPECT_EQ(items[1].code, "text.escape");
    EXPECT_EQ(items[2].code, "text.invalid-utf8");
    EXPECT_EQ((std::vector<std::int64_t>{items[0].column, items[1].column, items[2].column}),
              (std::vector<std::int64_t>{4, 6, 3}));
    EXPECT_TRUE(formats::text_form::Build("= T\n? \xC3\n").bytes.empty());
    // Many errors on one line, each at its own column.
    std::string line = "= T\n? ";
    for (int i = 0; i < 1000; ++i) line += "é\\q";
    const auto many = formats::text_form::Parse(line);
    ASSERT_EQ(many.diagnostics.items().size(), 1000u);
    EXPECT_EQ(many.diagnostics.items()[999].column, 4 + 999 * 3);  // é, \ and q: three characters
}

// A file of a million faults keeps the first ones and counts every one, in bounded memory.
TEST(Source, DiagnosticsKeepTheFirstAndCountTheRest) {
    std::string text = "= T\n? ";
    for (int i = 0; i < 3000; ++i) text += "\xC3";
    const auto r = formats::text_form::Parse(text);
    EXPECT_EQ(r.diagnostics.items().size(), Diagnostics::kKept);
    EXPECT_EQ(r.diagnostics.ErrorCount(), 3000u);
    EXPECT_EQ(r.diagnostics.Dropped(), 3000u - Diagnostics::kKept);
    EXPECT_EQ(r.diagnostics.items().back().column, 2 + std::int64_t(Diagnostics::kKept));

    Diagnostics w;
    for (int i = 0; i < 1500; ++i) w.Warning("x", "y");
    EXPECT_EQ(w.WarningCount(), 1500u);
    EXPECT_FALSE(w.HasErrors());
    Diagnostics all = r.diagnostics;
    all.Append(w);
    EXPECT_EQ(all.items().size(), Diagnostics::kKept);
    EXPECT_EQ(all.ErrorCount(), 3000u);
    EXPECT_EQ(all.WarningCount(), 1500u);
    w.Strict();
    EXPECT_EQ(w.ErrorCount(), 1500u);
    EXPECT_EQ(w.WarningCount(), 0u);
}

TEST(Source, EscapedShowsNothingThatDrivesATerminal) {
    EXPECT_EQ(formats::text_form::Escaped("T\x1b]0;x\x07\x1b[2J\r\n\x81\xE1\\"),
              "T\\x1b]0;x\\x07\\x1b[2J\\r\\n\\x81á\\\\");
    // A reference shows its character, unless a terminal would not show that.
    EXPECT_EQ(formats::text_form::Escaped("&#960; &#38;#1; &#8238;&#27;"), "π &#1; &#8238;&#27;");
}

// Characters the code page lacks are stored as references and written back as themselves;
// an "&" the text goes on from as a reference is one itself.
TEST(Source, CharactersOutsideTheCodePage) {
    const std::string text =
        "= Fizika ≈ Δ\n? π ≈ 3,14; x², H₂O, ș, 🙂\n+ &#960; \\x26#38; & &amp;\n";
    const std::string bytes = Build(text);
    Forras bank;
    ASSERT_TRUE(BeolvasForras(bank, Bytes(bytes)).ok());
    EXPECT_EQ(bank.temak[0].nev, "Fizika &#8776; &#916;");
    EXPECT_EQ(bank.kerdesek[0].szoveg,
              "&#960; &#8776; 3,14; x&#178;, H&#8322;O, &#537;, &#128578;");
    EXPECT_EQ(bank.kerdesek[0].valaszok[0].szoveg, "&#38;#960; &#38;#38; & &amp;");
    const std::string dump = formats::text_form::Dump(bank);
    EXPECT_NE(
        dump.find("= Fizika ≈ Δ\n? π ≈ 3,14; x², H₂O, ș, 🙂\n+ &#960; &#38; & &amp;\n"),
        std::string::npos)
        << dump;
    EXPECT_EQ(Build(dump), bytes);
    // A reference meant literally in a bank written elsewhere reads as its character.
    Forras old;
    old.temak = {{"A", 0}, {"&#65;", 0}};
    old.kerdesek = {{0, "&#65;&#0960;", {}}, {1, "x", {}}};
    old.SzamolDb();
    Forras again;
    ASSERT_TRUE(BeolvasForras(again, Bytes(Build(formats::text_form::Dump(old)))).ok());
    ASSERT_EQ(again.temak.size(), 2u);  // still two topics, both called "A"
    EXPECT_EQ(again.temak[1].nev, "A");
    EXPECT_EQ(again.kerdesek[0].szoveg, "A&#960;");
}

// A question of a topic the bank does not have (a damaged bank) is left out of the text
// form, as the other writers leave it out; the rest reads back whole.
TEST(Source, DumpSkipsAQuestionOfNoTopic) {
    Forras bank;
    bank.temak = {{"Egy", 0}};
    bank.kerdesek = {{0, "első", {{1, "a"}}},
                     {1, "nincs ilyen", {}},
                     {-1, "negatív", {}},
                     {0, "második", {{1, "b"}}}};
    const std::string dump = formats::text_form::Dump(bank);
    EXPECT_EQ(dump.find("nincs ilyen"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("negatív"), std::string::npos) << dump;
    Forras again;
    ASSERT_TRUE(BeolvasForras(again, Bytes(Build(dump))).ok()) << dump;
    ASSERT_EQ(again.kerdesek.size(), 2u);
    EXPECT_EQ(again.kerdesek[1].szoveg, "második");
}

namespace {

// A lower limit for the bank a source may give, for the length of one test.
struct BankLimit {
    explicit BankLimit(std::uint64_t bytes) { bankfile_testing::SetMaxSize(bytes); }
    ~BankLimit() { bankfile_testing::SetMaxSize(0); }
};

}  // namespace

// A source whose bank would be over the loader's limit is refused at the line that crosses
// it, before the output grows further: exactly at the limit it still builds.
TEST(Source, RefusesABankOverTheLimitAtTheLineThatCrossesIt) {
    std::mt19937 gen(7);
    for (int round = 0; round < 100; ++round) {
        Forras f;
        std::uniform_int_distribution<int> answers(0, 4), bit(0, 1);
        for (int t = 0; t < 3; ++t) f.temak.push_back({bit(gen) ? Awkward(gen) : "Ismétlődő", 0});
        for (int q = 0; q < 4; ++q) {
            ForrasKerdes k{q % 3, Awkward(gen) + "\r\nx", {}};
            for (int a = answers(gen); a > 0; --a) k.valaszok.push_back({bit(gen), Awkward(gen)});
            f.kerdesek.push_back(std::move(k));
        }
        f.SzamolDb();
        const std::string text = formats::text_form::Dump(f);
        Canonical(f);
        const std::string bytes = Kodol(f);
        {
            BankLimit limit(bytes.size());
            ASSERT_EQ(formats::text_form::Build(text).bytes.view(), bytes) << text;
        }
        BankLimit limit(bytes.size() - 1);
        for (const auto& d : {formats::text_form::Build(text).diagnostics,
                              formats::text_form::Parse(text).diagnostics}) {
            ASSERT_EQ(d.items().size(), 1u) << text;
            EXPECT_EQ(d.items()[0].code, "text.too-large");
        }
    }

    // 8 + 12 + 1 + 8 + 1 bytes, then a question of 100 bytes; the faults after it are not read.
    const std::string text = "= T\n? q\n+ a\n? " + std::string(100, 'x') + "\n- \xC3\n? \\q\n";
    BankLimit limit(60);
    const auto r = formats::text_form::Build(text);
    EXPECT_TRUE(r.bytes.empty());
    ASSERT_EQ(r.diagnostics.items().size(), 1u);
    EXPECT_EQ(r.diagnostics.items()[0].line, 4);
    EXPECT_EQ(r.diagnostics.items()[0].column, 3);
    EXPECT_NE(r.diagnostics.items()[0].message.find("legfeljebb 60 bájt"), std::string::npos);

    // A return to a topic by its name adds nothing to the file, however long the name.
    const std::string back =
        "= " + std::string(40, 'n') + "\n? q\n= B\n= " + std::string(40, 'n') + "\n";
    const std::size_t size = 8 + 48 + 13 + 9;
    BankLimit exact(size);
    EXPECT_EQ(formats::text_form::Build(back).bytes.size(), size);
}
