// The import formats on their fixtures, the round trips of export and import, and the
// import and export commands as a teacher runs them.
#include "formats/formats.h"

#include <cmark.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "bank/codepage.h"
#include "bank/writer.h"
#include "formats/internal.h"
#include "formats/text_form.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;
using namespace vemsa;
using formats::Format;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(VEMSA_FORMATS_FIXTURES) + "/" + name;
}

using vemsa::test::Slurp;

// "Topic | question | +right | -wrong", one question a line, a line break shown as "¶".
std::string Show(const Forras& b) {
    auto text = [](std::string_view s) {
        std::string u = cp1250::Decode(s), out;
        for (std::size_t i = 0; i < u.size(); ++i) {
            if (u[i] == '\r' && i + 1 < u.size() && u[i + 1] == '\n') {
                out += "¶";
                ++i;
            } else {
                out += u[i];
            }
        }
        return out;
    };
    std::string out;
    for (const auto& q : b.kerdesek) {
        out += text(b.temak[std::size_t(q.tema)].nev) + " | " + text(q.szoveg);
        for (const auto& a : q.valaszok)
            out += std::string(" | ") + (a.helyes() ? "+" : "-") + text(a.szoveg);
        out += "\n";
    }
    return out;
}

// "W gift.skipped 2:1" a line; a sheet as "[name]".
std::string Codes(const Diagnostics& d) {
    std::string out;
    for (const auto& item : d.items()) {
        out += item.error() ? "E " : "W ";
        out += item.code;
        if (!item.sheet.empty()) out += " [" + item.sheet + "]";
        if (item.line > 0)
            out += " " + std::to_string(item.line) + ":" + std::to_string(item.column);
        out += "\n";
    }
    return out;
}

struct FixtureCase {
    const char* file;
    Format format;
    std::size_t read, skipped;
    const char* bank;
    const char* diagnostics;
};

// The fixture's name, not its bytes, in the test's listing.
void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.file;
}

class FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, ReadsAsDocumented) {
    const auto& c = GetParam();
    const auto r = formats::Import(Fixture(c.file), c.format, {"Alap"});
    EXPECT_EQ(Codes(r.diagnostics), c.diagnostics);
    EXPECT_EQ(Show(r.bank), c.bank);
    EXPECT_EQ(r.read, c.read);
    EXPECT_EQ(r.skipped, c.skipped);
    for (const auto& d : r.diagnostics.items()) {
        EXPECT_EQ(d.file, Fixture(c.file));
        EXPECT_FALSE(d.message.empty());
    }
}

const FixtureCase kFixtures[] = {
    {"basic.gift", Format::Gift, 8, 0,
     "Alap | Egy kérdés kategória előtt: a --topic témakörébe kerül. | +igen | -nem\n"
     "Földrajz/Folyók | Melyik két folyó¶folyik át Szegeden? | +Tisza | -Duna | -Maros | -Rajna\n"
     "Földrajz/Folyók | Magyarország fővárosa _____ és legnagyobb városa. | +Budapest | -Bécs\n"
     "Fizika | A Föld lapos. | -Igaz | +Hamis\n"
     "Fizika | A víz 100 °C-on forr. | +Igaz | -Hamis\n"
     "Fizika | Mi a víz képlete?¶Írja le! | +H2O | -CO2\n"
     "Fizika | Kapcsos {zárójel}, = egyenlő, ~ hullám, # kettőskereszt, : kettőspont, \\ és újsor"
     " | +egy | +kettő | +három | -négy\n"
     "Földrajz/Folyók | Vissza az első kategóriába. | -a | -b\n",
     "W import.regraded 7:12\nW import.no-correct 35:1\nW gift.not-kept\n"},
    // One warning for each kind the bank has no place for, at the question's line.
    {"skipped.gift", Format::Gift, 1, 5, "Alap | Ez megmarad. | +igen | -nem\n",
     "W gift.skipped 2:1\nW gift.skipped 4:1\nW gift.skipped 6:1\nW gift.skipped 8:1\n"
     "W gift.skipped 10:1\n"},
    {"unclosed.gift", Format::Gift, 0, 0, "", "E gift.unclosed 3:12\n"},
    // What the code page lacks is kept, as references in the bank.
    {"unmappable.gift", Format::Gift, 1, 0, "Matek | Mennyi a π értéke? | +3,14 | -2,71\n", ""},
    {"invalid.gift", Format::Gift, 0, 0, "", "E text.invalid-utf8 1:13\n"},
    {"basic.aiken.txt", Format::Aiken, 2, 0,
     "Alap | Melyik a legnagyobb magyar tó? | +Balaton | -Velencei-tó | -Fertő\n"
     "Alap | Melyik két folyó¶folyik át Szegeden? | +Tisza | -Duna | +Maros\n",
     ""},
    {"errors.aiken.txt", Format::Aiken, 0, 0, "",
     "E aiken.no-answer-line 1:1\nE aiken.unknown-letter 8:9\nE aiken.duplicate-letter 12:1\n"},
    {"basic.xml", Format::MoodleXml, 4, 2,
     "Alap | Kategória előtti kérdés | +igen | -nem\n"
     "Földrajz/Folyók | Melyik két folyó folyik át Szegeden?¶Válasszon kettőt! | +Tisza | +Maros"
     " | -Duna | -  Rajna & Majna  \n"
     "Földrajz/Folyók | A Föld lapos.¶Igaz vagy hamis? | -Igaz | +Hamis\n"
     "Földrajz/Folyók | Első sor¶második sor & őő | +a < b | -b < a\n",
     "W import.dropped 17:8\nW xml.feedback-dropped 14:4\nW xml.skipped 40:4\nW xml.skipped "
     "45:4\n"},
    // An external entity is never loaded: it stays as written.
    {"entity.xml", Format::MoodleXml, 1, 0, "Alap | Külső: &kulso; belső: &belso; | +a\n", ""},
    {"broken.xml", Format::MoodleXml, 0, 0, "", "E xml.syntax 4:40\n"},
    {"others.xml", Format::MoodleXml, 0, 5, "",
     "W xml.skipped 3:4\nW xml.skipped 4:4\nW xml.skipped 5:4\nW xml.skipped 6:4\n"
     "W xml.skipped 7:4\n"},
    {"hu.csv", Format::Csv, 4, 0,
     "Földrajz | Melyik két folyó folyik át Szegeden? | +Tisza | -Duna | +Maros\n"
     "Földrajz | Idézőjel \"így\", pontosvessző; és¶sortörés | -egy | +három\n"
     "Alap | Téma nélkül: a fájl nevét kapja | -x | +y\n"
     "Fizika | a szóközök az idézőjel nélküli mező szélén elmaradnak | + megmarad  | +b\n",
     ""},
    {"en.csv", Format::Csv, 2, 0,
     "Alap | Which two rivers, of these, flow through Szeged? | +Tisza | -Danube | +Maros\n"
     "Alap | Is this second? | +yes | -no\n",
     ""},
    {"cp1250.csv", Format::Csv, 1, 0, "Alap | Melyik betű hosszú: ő vagy ö? | +ő | -ö\n", ""},
    {"tabs.tsv", Format::Csv, 1, 0, "Alap | Tabulátorral; vesszővel, elválasztva? | +igen | -nem\n",
     ""},
    {"errors.csv", Format::Csv, 0, 0, "",
     "W table.unknown-column 1:5\nE table.bad-correct 3:4\nE table.correct-missing 4:4\n"
     "W import.empty-question 5:1\n"},
    {"noheader.csv", Format::Csv, 0, 0, "",
     "E table.no-question-column 1:1\nE table.no-correct-column 1:1\n"},
    {"unclosed.csv", Format::Csv, 0, 0, "", "E csv.unclosed-quote 2:1\n"},
    {"basic.xlsx", Format::Xlsx, 2, 0,
     "Földrajz | Melyik folyó?¶Kettő | +Tisza | -Duna\nAlap | Mennyi 6 * 7? | +42 | -3.5\n", ""},
    {"errors.xlsx", Format::Xlsx, 0, 0, "",
     "E xlsx.shared-string [1] 5:1\nW import.empty-question [1] 5:1\n"},
    {"bomb.xlsx", Format::Xlsx, 0, 0, "", "E zip.too-large\n"},
    // A part unpacks by its own packed size, whatever padding lies beside it.
    {"dense.xlsx", Format::Xlsx, 0, 0, "", "E zip.too-large\n"},
    {"notzip.xlsx", Format::Xlsx, 0, 0, "", "E zip.open\n"},
    {"basic.ods", Format::Ods, 1, 0,
     "Alap | Két   szóköz,\ttab,¶sortörés¶és második bekezdés | -7 | +7\n",
     "W text.lookalike [Kérdések] 4:3\n"},
    {"repeat.ods", Format::Ods, 0, 0, "", "E ods.too-large [Lap1] 1:1\n"},
    // Nesting deeper than a call stack goes.
    {"deep.ods", Format::Ods, 1, 0, "Alap | Mély? | +igen\n", ""},
    // A few KiB that name one long text often enough to ask for 600 MiB.
    {"copies.xlsx", Format::Xlsx, 0, 0, "", "E sheet.too-large [1] 8:3\n"},
    {"copies.ods", Format::Ods, 0, 0, "", "E sheet.too-large [Lap1] 1:1\n"},
    // Shared strings found by their tags, past comments, CDATA, prefixes and unnamed ones.
    {"shared.xlsx", Format::Xlsx, 1, 0, "Alap | Mi </si> & <b>? | + a & b \n", ""},
    {"shared_broken.xlsx", Format::Xlsx, 0, 0, "", "E xml.syntax\n"},
};

INSTANTIATE_TEST_SUITE_P(Formats, FixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const auto& param) {
                             std::string n = param.param.file;
                             for (char& ch : n)
                                 if (!std::isalnum(std::uint8_t(ch))) ch = '_';
                             return n;
                         });

namespace ods {

std::string Content(const std::string& rows) {
    return "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" "
           "xmlns:text=\"x\"><office:body>"
           "<office:spreadsheet><table:table table:name=\"Lap1\">" +
           rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
}

std::string Cell(const std::string& text, const std::string& repeat = "") {
    return "<table:table-cell" +
           (repeat.empty() ? "" : " table:number-columns-repeated=\"" + repeat + "\"") +
           (text.empty() ? "/>" : "><text:p>" + text + "</text:p></table:table-cell>");
}

std::string Row(const std::string& cells, const std::string& repeat = "") {
    return "<table:table-row" +
           (repeat.empty() ? "" : " table:number-rows-repeated=\"" + repeat + "\"") + ">" + cells +
           "</table:table-row>";
}

std::string Repeated(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace ods

// Repeats are bounded before they are expanded: cells with text by the cell and the row they
// would make, empty ones not at all; a repeat no sheet can have is refused, not taken as 1.
TEST(Formats, OdsRepeatsBoundedBeforeTheyExpand) {
    using namespace ods;
    const std::string header = Row(Cell("Kérdés") + Cell("Válasz 1") + Cell("Helyes"));
    const std::string question = Row(Cell("Mi?") + Cell("a") + Cell("1"));
    const struct {
        const char* name;
        std::string rows;
        const char* codes;
    } cases[] = {
        // 999 cells of 1000 copies, the row 537 times: half a billion cells from 892 bytes.
        {"halfBillion", Row(Repeated(Cell("x", "1000"), 999), "537"),
         "E ods.too-large [Lap1] 1:1001\n"},
        {"threeRows", Row(Repeated(Cell("x", "1000"), 999), "3"),
         "E ods.too-large [Lap1] 1:351001\n"},
        {"rowOver1e8", header + Row(Cell(""), "100000001") + question, "E ods.repeat [Lap1] 2:1\n"},
        {"cellOver1e8", header + Row(Cell("Mi?") + Cell("", "18446744073709551617")),
         "E ods.repeat [Lap1] 2:2\n"},
        // Spreadsheets write empty cells and rows to the sheet's edge: free, up to 10^8.
        {"emptyEdges",
         header + Row(Cell("", "100000000"), "100000000") + question +
             Row(Cell("", "16384"), "1048576"),
         ""},
        // A cell of blanks written as <text:s text:c="1000"/>: 20 MB from 440 KB.
        {"blanks",
         header + Row(Cell("Mi?" + Repeated("<text:s text:c=\"1000\"/>", 20000)) + Cell("a") +
                      Cell("1")),
         "E sheet.too-large [Lap1] 2:1\n"},
    };
    for (const auto& c : cases) {
        formats::ImportResult r;
        formats::detail::Collector col(r, "Alap");
        formats::detail::ReadOdsContent(Content(c.rows), col);
        EXPECT_EQ(Codes(r.diagnostics), c.codes) << c.name;
        if (std::string(c.codes).empty()) {
            EXPECT_EQ(Show(r.bank), "Alap | Mi? | +a\n") << c.name;
        }
        for (const auto& d : r.diagnostics.items()) EXPECT_LT(d.message.size(), 400u) << c.name;
    }
}

// A message quotes the head of a text, however long the text: a 500 KB cell named in a
// thousand messages once wrote 25 MB of them.
TEST(Formats, MessagesQuoteOnlyAHead) {
    const std::string longText(100000, 'y');
    const struct {
        Format format;
        std::string data;
        const char* codes;
    } cases[] = {
        {Format::Csv,
         "Kérdés;Helyes;Válasz 1;" + longText + ";Kérdés" + std::string(100000, '_') + "\nMi?;" +
             longText + ";a;;\n",
         "W table.unknown-column 1:4\nE table.duplicate-column 1:5\nE table.bad-correct 2:2\n"},
        {Format::MoodleXml,
         "<quiz><question type=\"" + longText + "\"><name><text>" + longText +
             "</text></name></question></quiz>",
         "W xml.skipped 1:8\n"},
    };
    for (const auto& c : cases) {
        const auto r = formats::ImportData(c.data, c.format, "T");
        EXPECT_EQ(Codes(r.diagnostics), c.codes);
        for (const auto& d : r.diagnostics.items()) {
            EXPECT_LT(d.message.size(), 300u) << d.code;
            EXPECT_NE(d.message.find("…"), std::string::npos) << d.message;
        }
    }
}

TEST(Formats, NamesAndExtensions) {
    for (auto f : {Format::Gift, Format::Aiken, Format::MoodleXml, Format::Csv, Format::Xlsx,
                   Format::Ods, Format::Vemsa, Format::Dat})
        EXPECT_EQ(formats::ByName(formats::Name(f)), f);
    EXPECT_EQ(formats::ByExtension("a/b.GIFT"), Format::Gift);
    EXPECT_EQ(formats::ByExtension("x.xml"), Format::MoodleXml);
    EXPECT_EQ(formats::ByExtension("x.tsv"), Format::Csv);
    EXPECT_EQ(formats::ByExtension("x.ods"), Format::Ods);
    EXPECT_EQ(formats::ByExtension("Vemsa.dat"), Format::Dat);
    EXPECT_EQ(formats::ByExtension("kerdesek.txt"), std::nullopt);  // GIFT, Aiken or ours
    EXPECT_EQ(formats::ByExtension("noext"), std::nullopt);
    // The table says what Export does.
    for (const auto& info : formats::Formats())
        EXPECT_EQ(formats::Export(Forras{}, info.format).diagnostics.HasErrors(), !info.writable)
            << info.name;
}

// A .txt opened without a chosen format is read in the format its content shows.
TEST(Formats, TextFormatFromContent) {
    const std::optional<Format> cannotTell;
    const std::pair<std::string_view, std::optional<Format>> cases[] = {
        {"Mi?\nA) egy\nB. kettő\nANSWER: B\n", Format::Aiken},
        {"\xEF\xBB\xBFMi?\r\nA) egy\r\nB) kettő\r\nANSWER: A\r\n", Format::Aiken},
        {"// megjegyzés\n::Cím:: Mi? {=a ~b}\n", Format::Gift},
        {"Mi?\n{\n=a\n~b\n}\n", Format::Gift},
        {"# megjegyzés\n= Téma\n? Mi?\n+ a\n- b\n", Format::Vemsa},
        {"= Téma\n? Mi a {x}?\n+ a\n", cannotTell},
        {"csak egy mondat\n", cannotTell},
    };
    for (const auto& [text, format] : cases) EXPECT_EQ(formats::TextFormatOf(text), format) << text;
}

// A Windows-1252 ("ANSI" of western Europe) file read as Windows-1250 is warned of at the
// first letter that gives it away; Hungarian letters alone say nothing.
TEST(Formats, WesternAnsiIsWarnedOf) {
    const auto gift = formats::ImportData(
        "Hol van Espa\xF1"
        "a? {=Eur\xF3p\xE1"
        "ban ~\xC1zsi\xE1"
        "ban}\n",
        Format::Gift, "T.gift");
    EXPECT_EQ(Codes(gift.diagnostics), "W text.maybe-windows-1252 1:13\n");
    EXPECT_NE(gift.diagnostics.items()[0].message.find("„ñ”"), std::string::npos);
    const auto csv = formats::ImportData("K\xE9rd\xE9s;V\xE1lasz 1;Helyes\nO\xF9?;l\xE0;1\n",
                                         Format::Csv, "T.csv");
    EXPECT_EQ(Codes(csv.diagnostics), "W text.maybe-windows-1252 2:2\n");
    const auto hu = formats::ImportData(
        "\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p? {=a ~b}\n", Format::Gift, "T.gift");
    EXPECT_EQ(Codes(hu.diagnostics), "");
    // Said outright, it is read so, without a warning; a byte it lacks is an error.
    formats::ImportOptions western;
    western.encoding = "WINDOWS-1252";
    const auto said = formats::ImportData(
        "Espa\xF1"
        "a? {=a ~b}\n",
        Format::Gift, "T.gift", western);
    EXPECT_EQ(Codes(said.diagnostics), "");
    EXPECT_EQ(Show(said.bank), "T | España? | +a | -b\n");
    formats::ImportOptions ascii;
    ascii.encoding = "ASCII";
    EXPECT_EQ(
        Codes(formats::ImportData("Mi? {=\xF1 ~b}\n", Format::Gift, "T.gift", ascii).diagnostics),
        "E file.encoding\n");
}

// A category holding only kinds a bank cannot hold makes no topic.
TEST(Formats, CategoryOfSkippedKindsMakesNoTopic) {
    const auto r =
        formats::ImportData("$CATEGORY: Esszék\n\nÍrjon!{}\n\n$CATEGORY: Fizika\n\nMi? {=a ~b}\n",
                            Format::Gift, "T.gift");
    EXPECT_EQ(r.bank.temak.size(), 1u);
    EXPECT_EQ(Show(r.bank), "Fizika | Mi? | +a | -b\n");
}

// Aiken as the platform reads it: "A)x" is an answer; a faulty ANSWER line is one error and
// the next question is read as such.
TEST(Formats, AikenAsThePlatformReadsIt) {
    const auto tight =
        formats::ImportData("Mi?\nA)x\nB) y\nC.z\nANSWER: A\n", Format::Aiken, "T.txt");
    EXPECT_EQ(Codes(tight.diagnostics), "E aiken.stray-line 4:1\n");
    const auto ok = formats::ImportData("Mi?\nA)x\nB)y\nANSWER: B\n", Format::Aiken, "T.txt");
    EXPECT_EQ(Show(ok.bank), "T | Mi? | -x | +y\n");
    const auto bad = formats::ImportData(
        "Egy?\nA. a\nB. b\nANSWER B\nKettő?\nA. c\nB. d\nANSWER: A\n", Format::Aiken, "T.txt");
    EXPECT_EQ(Codes(bad.diagnostics), "E aiken.bad-answer-line 4:1\n");
    // Under the text form, an Aiken file says what it is first.
    const auto asText = formats::ImportData("Mi?\nA. x\nB. y\nANSWER: B\n", Format::Vemsa, "T.txt");
    ASSERT_FALSE(asText.ok());
    EXPECT_EQ(asText.diagnostics.items()[0].code, "file.maybe-aiken");
    EXPECT_NE(asText.diagnostics.items()[0].message.find("--format aiken"), std::string::npos);
}

TEST(Formats, TopicFromFileStemWithoutOption) {
    const auto r =
        formats::ImportData("Kérdés?\nA. a\nB. b\nANSWER: B\n", Format::Aiken, "mappa/Kémia 9.txt");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(Show(r.bank), "Kémia 9 | Kérdés? | -a | +b\n");
}

// Files saved on Windows end their lines with CR LF; nothing of the CR may reach a text.
// UTF-16 as Windows programs save "Unicode" text: little- or big-endian, with a byte order
// mark or without one.
std::string Utf16(std::string_view utf8, bool big, bool bom) {
    std::string out;
    auto unit = [&](char16_t u) {
        out += char(big ? u >> 8 : u & 0xFF);
        out += char(big ? u & 0xFF : u >> 8);
    };
    if (bom) unit(0xFEFF);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto ch = cp1250::DecodeUtf8(utf8, i);
        i += ch.length;
        if (ch.cp < 0x10000) {
            unit(char16_t(ch.cp));
        } else {
            unit(char16_t(0xD800 + ((ch.cp - 0x10000) >> 10)));
            unit(char16_t(0xDC00 + ((ch.cp - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

// CR LF or lone CR line ends, a UTF-8 byte order mark, UTF-16 in any of its forms: what
// editors and spreadsheet programs on Windows (and older Macs) save reads as the plain UTF-8
// file does.
TEST(Formats, WhatWindowsProgramsSave) {
    const std::pair<Format, const char*> cases[] = {
        {Format::Vemsa, "= T\r\n? Egy\r\n  két sor\r\n+ a\r\n- b\r\n"},
        {Format::Gift,
         "// megjegyzés\r\n$CATEGORY: $course$/top/T\r\n\r\nEgy\r\nkét sor {\r\n=a\r\n~b\r\n}\r\n"},
        {Format::Aiken, "Egy\r\nkét sor\r\nA. a\r\nB. b\r\nANSWER: A\r\n"},
        {Format::Csv, "Téma;Kérdés;Válasz 1;Válasz 2;Helyes\r\nT;\"Egy\r\nkét sor\";a;b;1\r\n"},
        {Format::MoodleXml,
         "<quiz>\r\n<question type=\"category\"><category><text>T</text></category></question>\r\n"
         "<question type=\"multichoice\"><questiontext format=\"plain_text\"><text>Egy\r\nkét "
         "sor</text></questiontext>\r\n<answer fraction=\"100\"><text>a</text></answer><answer "
         "fraction=\"0\"><text>b</text></answer></question></quiz>\r\n"},
    };
    const auto loneCr = [](std::string s) {
        for (std::size_t at; (at = s.find("\r\n")) != std::string::npos;) s.erase(at + 1, 1);
        return s;
    };
    for (const auto& [format, data] : cases) {
        std::vector<std::string> forms = {std::string(data),
                                          "\xEF\xBB\xBF" + std::string(data),
                                          Utf16(data, false, true),
                                          Utf16(data, true, true),
                                          Utf16(data, false, false),
                                          Utf16(data, true, false),
                                          loneCr(data),
                                          Utf16(loneCr(data), false, true)};
        // Windows-1250 ("ANSI"), where no declaration says otherwise.
        if (format != Format::MoodleXml) forms.push_back(cp1250::FromUtf8(data).bytes);
        for (const std::string& saved : forms) {
            const auto r = formats::ImportData(saved, format, "T.txt");
            EXPECT_EQ(Codes(r.diagnostics), "") << formats::Name(format) << ": " << saved;
            EXPECT_EQ(Show(r.bank), "T | Egy¶két sor | +a | -b\n") << formats::Name(format);
        }
    }
    // UTF-8 with a fault is no Windows-1250 file: the fault is named.
    const auto mixed = formats::ImportData("Mi? {=á ~\xE1}\n", Format::Gift, "T.gift");
    EXPECT_EQ(Codes(mixed.diagnostics), "E text.invalid-utf8 1:10\n");
    // Lines that end in a lone CR are counted as lines.
    const auto cr =
        formats::ImportData("Kérdés;Válasz 1;Helyes\rq;a;1\rr;b;X\r", Format::Csv, "T.csv");
    EXPECT_EQ(Codes(cr.diagnostics), "E table.correct-missing 3:3\n");
    // A character beyond the basic plane comes as a pair, and is kept.
    const auto pair = formats::ImportData(Utf16("Mi? {=a ~\xF0\x9F\x98\x80}\n", false, true),
                                          Format::Gift, "T.gift");
    EXPECT_EQ(Codes(pair.diagnostics), "");
    EXPECT_EQ(Show(pair.bank), "T | Mi? | +a | -\xF0\x9F\x98\x80\n");
    // An odd byte out, or half a pair: the file is refused with what it is.
    for (const std::string& bad :
         {Utf16("Mi? {=a ~b}", false, true) + "x",
          Utf16("Mi? {=a ~b}", false, true) + std::string("\x00\xD8", 2)}) {
        const auto r = formats::ImportData(bad, Format::Gift, "T.gift");
        EXPECT_EQ(Codes(r.diagnostics), "E file.utf16\n");
    }
}

// A binary file under a text format: a bank file is named as one (its first bytes would read
// as UTF-16), any other NUL byte is named where it is, and neither is called UTF-16.
TEST(Formats, BinaryFilesUnderTextFormatsAreNamed) {
    const auto bank = formats::ImportData("Mi? {=a ~b}\n", Format::Gift, "T.gift").bank;
    const std::string dat = Kodol(bank);
    for (const Format f : {Format::Vemsa, Format::Gift, Format::Aiken, Format::Csv}) {
        const auto r = formats::ImportData(dat, f, "Vemsa.dat");
        EXPECT_EQ(Codes(r.diagnostics), "E file.bank\n");
        EXPECT_NE(r.diagnostics.items()[0].message.find("--format dat"), std::string::npos);
    }
    const auto nul =
        formats::ImportData(std::string("A\0 Mi?\n{=a ~b}\n", 16), Format::Gift, "T.gift");
    EXPECT_EQ(Codes(nul.diagnostics), "E text.nul 1:2\n");
    const auto later = formats::ImportData(std::string("Mi? {=a ~b}\nMa?\0 {=c ~d}\n", 26),
                                           Format::Gift, "T.gift");
    EXPECT_EQ(Codes(later.diagnostics), "E text.nul 2:4\n");
    // UTF-16 without its mark is still read as such.
    const auto utf16 =
        formats::ImportData(Utf16("Mi? {=a ~b}\n", false, false), Format::Gift, "T.gift");
    EXPECT_EQ(Codes(utf16.diagnostics), "");
}

// A fault is named where it lies, in Hungarian, not where the reader gave up.
TEST(Formats, FaultsNamedAtTheirPlace) {
    const struct {
        Format format;
        const char* data;
        const char* codes;
        const char* message;
    } cases[] = {
        {Format::Csv, "Kérdés;Válasz 1;Helyes\n\"abc;d;1\nq;x;1\n", "E csv.unclosed-quote 2:1\n",
         "az itt nyitott idézőjeles mező a fájl végéig nincs lezárva"},
        {Format::Csv, "Kérdés;Válasz 1;Helyes\nq; \"a\"\"b\nc;1\n", "E csv.unclosed-quote 2:2\n",
         nullptr},
        {Format::Csv, "sep=;\nKérdés;Válasz 1;Helyes\nq;x;\"1\n", "E csv.unclosed-quote 3:3\n",
         nullptr},
        {Format::MoodleXml, "<quiz>\n<question>\n</quiz>\n", "E xml.syntax 3:3\n",
         "hibás XML: a záró elem nem a legutóbb nyitott elemet zárja, vagy hiányzik"},
        {Format::MoodleXml, "<quiz>\n<question <\n", "E xml.syntax 2:11\n",
         "hibás XML: hibás nyitó elem"},
        // A workbook under a text format's name is named as what it is.
        {Format::Csv, "PK\x03\x04\x14\x00", "E file.workbook\n", formats::kWorkbookNotText},
        {Format::Gift, "PK\x03\x04\x14\x00", "E file.workbook\n", formats::kWorkbookNotText},
        // An empty file is no workbook, rather than one without its sheet.
        {Format::Xlsx, "", "E zip.open\n", "a fájl üres: nem munkafüzet"},
        {Format::Ods, "", "E zip.open\n", "a fájl üres: nem munkafüzet"},
    };
    for (const auto& c : cases) {
        const auto r = formats::ImportData(c.data, c.format, "T.txt");
        EXPECT_EQ(Codes(r.diagnostics), c.codes) << c.data;
        if (c.message && !r.diagnostics.items().empty()) {
            EXPECT_EQ(r.diagnostics.items()[0].message, c.message);
        }
    }
}

// Places asked for in any order on one long line: each as counted from the line's start.
TEST(Formats, PlacesOnALongLineInAnyOrder) {
    std::string text = "első\n";
    for (int i = 0; i < 300; ++i) text += i % 3 ? "ab" : "őé";
    text += "\nutolsó";
    const formats::detail::LineIndex index(text);
    std::mt19937 gen(7);
    for (int k = 0; k < 400; ++k) {
        std::size_t offset = gen() % text.size();
        while (offset > 0 && (std::uint8_t(text[offset]) & 0xC0) == 0x80) --offset;
        const std::size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
        const std::size_t from = offset == 0 || start == std::string::npos ? 0 : start + 1;
        std::int64_t column = 1;
        for (std::size_t i = from; i < offset; ++i)
            column += (std::uint8_t(text[i]) & 0xC0) != 0x80;
        const auto p = index.At(offset);
        EXPECT_EQ(p.column, column) << offset;
        EXPECT_EQ(p.line, 1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(from), '\n'))
            << offset;
    }
}

// Moodle XML is read an element of <quiz> at a time where the file allows it: the same
// questions and messages, at the same places, as from the whole file parsed at once (which a
// DOCTYPE makes it).
TEST(Formats, MoodleXmlInPartsAsWhole) {
    const char* lines[] = {
        "<question type=\"multichoice\"><name><text>N</text></name><questiontext format=\"html\">"
        "<text><![CDATA[<p>Q<b>i</b><img "
        "src=\"a.png\"></p>]]></text></questiontext><single>true</single>"
        "<answer fraction=\"100\"><text>a</text><feedback><text>fb</text></feedback></answer>"
        "<answer fraction=\"0\"><text>b</text></answer></question>",
        "<question type=\"multichoice\">\n  <questiontext><text>két\nsor &amp; "
        "&#337;</text></questiontext>\n"
        "  <answer fraction=\"50\"><text>a</text></answer><answer "
        "fraction=\"25\"><text>b</text></answer>\n"
        "</question>",
        "<question type=\"category\"><category><text>$course$/top/T1</text></category></question>",
        "<question type=\"essay\"><name><text>E</text></name></question>",
        "<question type=\"truefalse\"><questiontext><text>S</text></questiontext><answer "
        "fraction=\"100\">"
        "<text>Igaz</text></answer><answer fraction=\"0\"><text>Hamis</text></answer></question>",
        "<!-- </question> <question> -->", "<?pi x > y?>", "<other a='>' b=\"/>\"/>",
        "<other></other>", "szöveg & > ]]>", "<![CDATA[</quiz><question>]]>",
        "<question type=\"multichoice\"/>",
        // Faults, each in a part or between them.
        "<question type=\"multichoice\"><questiontext><text>x</questiontext></question>",
        "</extra>", "<question", "<!DOCTYPE x>", "<?xml version=\"1.0\"?>", "<question a=\"1>",
        "<question><text>&#0;</text></question>", "<question>\xC3</question>",
        "<question type=\"multichoice\"><questiontext><text>x</texx></questiontext></question>",
        "<question type=\"multichoice\"><other a=b></other></question>"};
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        std::string body;
        for (std::size_t n = rng() % 6; n > 0; --n)
            body += std::string(lines[rng() % std::size(lines)]) + "\n";
        const std::string head = rng() % 2 ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
        const std::string tail = rng() % 8 ? "</quiz>\n<!-- vége -->\n" : "";
        const auto parts =
            formats::ImportData(head + "<quiz>\n" + body + tail, Format::MoodleXml, "a.xml");
        const auto whole = formats::ImportData(head + "<!DOCTYPE quiz><quiz>\n" + body + tail,
                                               Format::MoodleXml, "a.xml");
        const std::string lineOne = head.empty() ? "1:" : "2:";
        auto places = [&](const Diagnostics& d) {
            // The quiz line itself is longer by the DOCTYPE.
            return std::regex_replace(Codes(d), std::regex(" " + lineOne + "[0-9]+"), " L");
        };
        ASSERT_EQ(Show(parts.bank), Show(whole.bank)) << body;
        ASSERT_EQ(places(parts.diagnostics), places(whole.diagnostics)) << body;
        ASSERT_EQ(parts.read, whole.read);
        ASSERT_EQ(parts.skipped, whole.skipped);
    }
}

TEST(Formats, CsvSeparatorNoteOfSpreadsheets) {
    const auto r = formats::ImportData("sep=,\r\nKérdés;x;y,Válasz 1,Helyes\r\nEgy;kettő?,a,1\r\n",
                                       Format::Csv, "T.csv");
    EXPECT_EQ(Codes(r.diagnostics), "W table.unknown-column 2:1\nE table.no-question-column 2:1\n");
    const auto ok = formats::ImportData("sep=,\nKérdés,Válasz 1,Helyes\nEgy; kettő?,a,1\n",
                                        Format::Csv, "T.csv");
    EXPECT_EQ(Show(ok.bank), "T | Egy; kettő? | +a\n");
}

// A row is gone over once however many columns its header names: 990 000 empty columns
// before 9 999 answers took 18 s a row when each answer's cell was searched for (a size
// ctest would not wait for again).
TEST(Formats, WideTableInTimeLinearInItsCells) {
    constexpr int kEmpty = 990000, kAnswers = 9999;
    std::string csv = "Kérdés;Helyes" + std::string(kEmpty, ';');
    for (int a = 1; a <= kAnswers; ++a) csv += ";Válasz " + std::to_string(a);
    csv += "\n";
    for (int q = 0; q < 2; ++q) {
        csv += "Kérdés " + std::to_string(q) + ";";
        for (int a = 1 + q; a <= kAnswers; a += 2) csv += std::to_string(a) + " ";
        csv += std::string(kEmpty, ';');
        for (int a = 1; a <= kAnswers; ++a) csv += ";v" + std::to_string(a);
        csv += "\n";
    }
    const auto r = formats::ImportData(csv, Format::Csv, "T.csv");
    ASSERT_EQ(Codes(r.diagnostics), "");
    ASSERT_EQ(r.bank.kerdesek.size(), 2u);
    for (int q = 0; q < 2; ++q) {
        const auto& answers = r.bank.kerdesek[std::size_t(q)].valaszok;
        ASSERT_EQ(answers.size(), std::size_t(kAnswers));
        for (int a = 1; a <= kAnswers; ++a) {
            EXPECT_EQ(answers[std::size_t(a - 1)].szoveg, "v" + std::to_string(a));
            EXPECT_EQ(answers[std::size_t(a - 1)].helyes(), (a - 1) % 2 == q) << q << " " << a;
        }
    }
}

// A question without text, without answers or without a right answer is taken, with the
// warning the editor's checks give, in every reader that can hold one.
TEST(Formats, QuestionsACandidateCannotAnswerAreWarnedOf) {
    struct Case {
        Format format;
        const char* name;
        std::string data;
        const char* codes;
    };
    const auto xml = [](const char* text, const char* answers) {
        return std::string("<quiz><question type=\"multichoice\">\n<questiontext><text>") + text +
               "</text></questiontext>\n" + answers + "</question></quiz>\n";
    };
    const Case cases[] = {
        {Format::Gift, "a.gift",
         "{=a ~b}\n\nMind hibás? {~a ~b}\n\nSúllyal? {~%0%a ~%-50%b}\n\nJó? {~%100%a ~b}\n",
         "W import.empty-question 1:1\nW import.no-correct 3:1\nW import.no-correct 5:1\n"},
        {Format::MoodleXml, "a.xml",
         xml("<p> </p>", "<answer fraction=\"100\"><text>a</text></answer>\n"),
         "W import.empty-question 2:16\n"},
        {Format::MoodleXml, "a.xml",
         xml("Mind hibás?", "<answer fraction=\"0\"><text>a</text></answer>\n"),
         "W import.no-correct 2:16\n"},
        {Format::MoodleXml, "a.xml", xml("Válasz nélkül?", ""), "W import.no-answer 2:16\n"},
        // Ours: an empty question cell is warned of as GIFT's empty question is.
        {Format::Csv, "a.csv",
         "Kérdés;Válasz 1;Válasz 2;Helyes\nMind hibás?;a;b;\nVálasz nélkül?;;;\n;a;b;1\n",
         "W import.no-correct 2:1\nW import.no-answer 3:1\nW import.empty-question 4:1\n"},
    };
    for (const auto& c : cases) {
        const auto r = formats::ImportData(c.data, c.format, c.name);
        EXPECT_EQ(Codes(r.diagnostics), c.codes) << c.data;
        EXPECT_EQ(r.read, r.bank.kerdesek.size());
        EXPECT_GT(r.read, 0u) << c.data;
    }
    const auto r = formats::ImportData("{~a ~b}\n", Format::Gift, "a.gift");
    ASSERT_EQ(r.diagnostics.items().size(), 2u);
    EXPECT_EQ(r.diagnostics.items()[0].message, "a kérdésnek nincs szövege");
    EXPECT_EQ(r.diagnostics.items()[1].message,
              "nincs helyes válasz: a program akkor fogadja el, ha a vizsgázó egyik választ sem "
              "jelöli meg");
}

// What a browser hides is left out and warned of; characters that do not show, references
// to them included, and answers that look alike are warned of at their places.
TEST(Formats, TextsThatDeceiveAreWarnedOf) {
    const std::string xml =
        "<quiz><question type=\"multichoice\">\n"
        "<questiontext format=\"html\"><text><![CDATA[<p>Melyik folyó?</p>"
        "<p hidden>MEGOLDAS_A</p><div style=\"display: none\">MEGOLDAS_B</div>"
        "<template>MEGOLDAS_C</template><span style='VISIBILITY:hidden'>MEGOLDAS_D</span>"
        "]]></text></questiontext>\n"
        "<answer fraction=\"100\"><text>Tisza</text></answer>\n"
        "<answer fraction=\"0\"><text>Ti&amp;#x200B;sza</text></answer>\n"
        "<answer fraction=\"0\" format=\"html\"><text>Ti&amp;#x2060;sza</text></answer>\n"
        "<answer fraction=\"0\"><text>Tisz\u0430</text></answer>\n"
        "<answer fraction=\"0\" format=\"html\"><text>&amp;#x202E;azsiT</text></answer>\n"
        "<answer fraction=\"0\"><text>Maros</text></answer>\n"
        "</question></quiz>\n";
    const auto r = formats::ImportData(xml, Format::MoodleXml, "a.xml");
    EXPECT_EQ(Show(r.bank),
              "a | Melyik folyó? | +Tisza | -Ti\u200bsza | -Ti\u2060sza | -Tisz\u0430 | "
              "-\u202eazsiT | -Maros\n");
    EXPECT_EQ(Codes(r.diagnostics),
              "W import.hidden 2:30\nW import.hidden 2:30\nW import.hidden 2:30\n"
              "W import.hidden 2:30\nW text.invisible 4:23\nW text.invisible 5:37\n"
              "W text.invisible 7:37\nW text.lookalike 4:23\nW text.lookalike 5:37\n"
              "W text.lookalike 6:23\n");
    ASSERT_EQ(r.diagnostics.items().size(), 10u);
    EXPECT_EQ(r.diagnostics.items()[1].message,
              "kimaradt a rejtett tartalom, amelyet a böngésző sem mutat: „MEGOLDAS_B”");
    EXPECT_NE(r.diagnostics.items()[6].message.find("(U+202E)"), std::string::npos);
    // GIFT alike, and its [html] keeps the lines of <pre> as written.
    const auto gift = formats::ImportData(
        "[html]<p>Mit ír ki?</p><pre>x \\= 1\n    print(x)</pre><span hidden>2</span>\n"
        "{=1 ~2 ~[html]Ti&\\#8203;sza ~Tisza}\n",
        Format::Gift, "a.gift");
    EXPECT_EQ(Show(gift.bank),
              "a | Mit ír ki?¶x = 1¶    print(x) | +1 | -2 | -Ti\u200bsza | -Tisza\n");
    EXPECT_EQ(Codes(gift.diagnostics),
              "W import.hidden 1:7\nW text.invisible 3:15\nW text.lookalike 3:30\n");
    const auto moodle = formats::ImportData(
        "<quiz><question type=\"multichoice\"><questiontext format=\"html\"><text><![CDATA["
        "<p>Mit ír ki?</p><pre>x = 1\n    print(x)</pre>]]></text></questiontext>"
        "<answer fraction=\"100\"><text>1</text></answer></question></quiz>",
        Format::MoodleXml, "a.xml");
    EXPECT_EQ(Show(moodle.bank), "a | Mit ír ki?¶x = 1¶    print(x) | +1\n");
}

// The answer key: right exactly where the source grades full marks. "Platform" marks what the
// learning platform's own importer and grading do; "ours" what the bank does where it cannot.
TEST(Formats, AnswerKeyAsTheSourceGradesIt) {
    struct Case {
        const char* source;
        Format format;
        std::string data;
        const char* answers;  // "+" right, "-" wrong, in order
        const char* codes;
    };
    const auto mc = [](const char* single, const char* fractions) {
        std::string out =
            "<quiz><question type=\"multichoice\"><name><text>Név</text></name>"
            "<questiontext><text>Q</text></questiontext>" +
            std::string(single) + "\n";
        char name = 'a';
        for (const char* f = fractions; *f;) {
            const char* end = std::strchr(f, ' ');
            const std::string w(f, end ? end : f + std::strlen(f));
            out += "<answer fraction=\"" + w + "\"><text>" + name++ + "</text></answer>";
            f = end ? end + 1 : f + w.size();
        }
        return out + "</question></quiz>\n";
    };
    const auto tf = [](const char* answers) {
        return "<quiz><question type=\"truefalse\"><questiontext><text>Q</text></questiontext>\n" +
               std::string(answers) + "</question></quiz>\n";
    };
    const Case cases[] = {
        // Platform: "=" makes a one-answer question; partial credit is not full marks.
        {"platform", Format::Gift, "Q {~Jerusalem ~%25%Bethlehem ~%50%Galilee =Nazareth}\n", "---+",
         "W import.regraded 1:1\n"},
        // Platform: without "=" the shares of the ticked answers add up.
        {"platform", Format::Gift, "Q {~%50%a ~%50%b ~%-100%c}\n", "++-", ""},
        {"platform", Format::Gift, "Q {~%33.33333%a ~%33.33333%b ~%33.33333%c ~d}\n", "+++-", ""},
        // Ours: shares that do not add up keep every positive answer right, with a warning.
        {"ours", Format::Gift, "Q {~%50%a ~b}\n", "+-", "W import.regraded 1:1\n"},
        // Ours: weights past 100 % with one at full marks read as a one-answer question.
        {"ours", Format::Gift, "Q {~%100%a ~%50%b ~c}\n", "+--", "W import.regraded 1:1\n"},
        // Platform: either of two full-mark answers is enough; the bank asks for both.
        {"platform", Format::Gift, "Q {=a =b ~c}\n", "++-", "W import.regraded 1:1\n"},
        // Ours: a one-answer question without full marks: the best answer is right.
        {"ours", Format::Gift, "Q {=%50%a ~b}\n", "+-", "W import.regraded 1:1\n"},
        {"platform", Format::MoodleXml, mc("<single>true</single>", "100 50 0"), "+--",
         "W import.regraded 1:80\n"},
        {"platform", Format::MoodleXml, mc("<single>false</single>", "50 50 -100"), "++-", ""},
        // Platform: no <single> is a one-answer question.
        {"platform", Format::MoodleXml, mc("", "100 0"), "+-", ""},
        {"platform", Format::MoodleXml, mc("", "100 100 0"), "++-", "W import.regraded 1:80\n"},
        {"ours", Format::MoodleXml, mc("<single>false</single>", "50 0"), "+-",
         "W import.regraded 1:80\n"},
        // Platform: localised true/false answers are taken in the order true, false.
        {"platform", Format::MoodleXml,
         tf("<answer fraction=\"100\"><text>Igaz</text></answer>"
            "<answer fraction=\"0\"><text>Hamis</text></answer>"),
         "+-", "W xml.truefalse-names 1:8\n"},
        {"platform", Format::MoodleXml,
         tf("<answer fraction=\"0\"><text>Wahr</text></answer>"
            "<answer fraction=\"100\"><text>Falsch</text></answer>"),
         "-+", "W xml.truefalse-names 1:8\n"},
        {"platform", Format::MoodleXml,
         tf("<answer fraction=\"100\"><text>false</text></answer>"
            "<answer fraction=\"0\"><text>true</text></answer>"),
         "-+", ""},
    };
    for (const auto& c : cases) {
        const auto r = formats::ImportData(c.data, c.format, "a.txt");
        ASSERT_EQ(r.bank.kerdesek.size(), 1u) << c.data;
        std::string key;
        for (const auto& a : r.bank.kerdesek[0].valaszok) key += a.helyes() ? '+' : '-';
        EXPECT_EQ(key, c.answers) << c.source << ": " << c.data;
        EXPECT_EQ(Codes(r.diagnostics), c.codes) << c.source << ": " << c.data;
        EXPECT_EQ(r.regraded,
                  std::size_t(std::string(c.codes).find("regraded") != std::string::npos));
    }
    // The warning names the question, by its title where it has one.
    const auto named =
        formats::ImportData("::Betlehem:: Hol? {=a ~%50%b}\n", Format::Gift, "a.gift");
    EXPECT_EQ(Codes(named.diagnostics), "W import.regraded 1:14\nW gift.not-kept\n");
    EXPECT_NE(named.diagnostics.items()[0].message.find("„Betlehem”"), std::string::npos);
}

// "1,3" typed into a Hungarian spreadsheet is kept in a workbook as the number 1.3.
TEST(Formats, CorrectColumnAsSpreadsheetsKeepIt) {
    const auto r =
        formats::ImportData("Kérdés;Válasz 1;Válasz 2;Válasz 3;Helyes\nq;a;b;c;1.3\nr;a;b;c;B.\n",
                            Format::Csv, "T.csv");
    EXPECT_EQ(Codes(r.diagnostics), "");
    EXPECT_EQ(Show(r.bank), "T | q | +a | -b | +c\nT | r | -a | +b | -c\n");
}

TEST(Formats, CategoryPaths) {
    using formats::detail::CategoryTopic;
    EXPECT_EQ(CategoryTopic("$course$/top/Földrajz/Folyók"), "Földrajz/Folyók");
    EXPECT_EQ(CategoryTopic("$module$/top/A"), "A");
    EXPECT_EQ(CategoryTopic("$system$/B"), "B");
    EXPECT_EQ(CategoryTopic("$cat1$/top/Alapértelmezett/C"), "Alapértelmezett/C");
    EXPECT_EQ(CategoryTopic("top"), "");
    EXPECT_EQ(CategoryTopic("  Saját/top/Al  "), "Saját/top/Al");  // only leading ones go
    // "//" is a slash within a name (the platform's own writing), also in a dropped segment.
    EXPECT_EQ(CategoryTopic("$course$/top/Fizika//Kémia"), "Fizika/Kémia");
    EXPECT_EQ(CategoryTopic("$course$/top//x"), "top/x");
    // Export writes the slash doubled, and the platform reads back one category.
    Forras bank;
    bank.UjTema(cp1250::Encode("Fizika/Kémia").bytes);
    bank.kerdesek.push_back({0, "q", {{1, "a"}, {0, "b"}}});
    bank.SzamolDb();
    for (const Format f : {Format::Gift, Format::MoodleXml}) {
        const auto out = formats::Export(bank, f);
        EXPECT_NE(out.data.find("$course$/top/Fizika//Kémia"), std::string::npos) << out.data;
        EXPECT_EQ(Codes(out.diagnostics), "") << formats::Name(f);
        const auto back = formats::ImportData(out.data, f, "x");
        EXPECT_EQ(Show(back.bank), "Fizika/Kémia | q | +a | -b\n") << formats::Name(f);
    }
}

// The text the source shows, not its markup ("platform": as the learning platform shows it;
// "ours": where plain text needs a choice of its own).
TEST(Formats, TextsAsTheSourceShowsThem) {
    const auto xml = [](const char* format, const char* text, const char* more = "") {
        return std::string(
                   "<quiz><question type=\"multichoice\"><name><text>N</text></name>"
                   "<questiontext format=\"") +
               format + "\"><text><![CDATA[" + text + "]]></text></questiontext>" + more +
               "<answer fraction=\"100\"><text>a</text></answer></question></quiz>\n";
    };
    const std::tuple<const char*, Format, std::string, const char*, const char*> cases[] = {
        {"platform", Format::Gift, "Q {~[plain]<b>blue</b> =[html]<b>yes</b> ~%0%[moodle]no}\n",
         "a | Q | -<b>blue</b> | +yes | -no\n", ""},
        {"platform", Format::Gift, "Which is <b>bold</b>?<br>Pick one.\nNext line. {=a ~b}\n",
         "a | Which is bold?¶Pick one.¶Next line. | +a | -b\n", ""},
        {"platform", Format::Gift, "Is a < b? {=yes ~no}\n", "a | Is a < b? | +yes | -no\n", ""},
        {"platform", Format::Gift,
         "[html]Kép: <img src=\"a.png\"> <a href=\"b.html\">itt</a> {=a ~b}\n",
         "a | Kép: itt | +a | -b\n", "W import.dropped 1:7\nW import.dropped 1:7\n"},
        {"platform", Format::Gift, "[markdown]**Félkövér** és `kód` {=[markdown]*a* ~b}\n",
         "a | Félkövér és kód | +a | -b\n", ""},
        {"ours", Format::Gift, "[html]e<sup>x</sup> {=a ~b}\n", "a | e^(x) | +a | -b\n",
         "W import.script 1:7\n"},
        {"platform", Format::MoodleXml, xml("moodle_auto_format", "Egy\n<b>kettő</b>"),
         "a | Egy¶kettő | +a\n", ""},
        {"platform", Format::MoodleXml, xml("moodle_auto_format", "a < b\n&amp;"),
         "a | a < b¶&amp; | +a\n", ""},
        {"platform", Format::MoodleXml, xml("markdown", "**a** _b_"), "a | a b | +a\n", ""},
        {"platform", Format::MoodleXml, xml("html", "<pre>if x:\n    y</pre>"),
         "a | if x:¶    y | +a\n", ""},
        {"platform", Format::MoodleXml,
         xml("html", "Q",
             "<generalfeedback><text>ált</text></generalfeedback><hint><text>t</text></hint>"),
         "a | Q | +a\n", "W xml.feedback-dropped 1:8\n"},
    };
    for (const auto& [source, format, data, bank, codes] : cases) {
        const auto r = formats::ImportData(data, format, "a.txt");
        EXPECT_EQ(Show(r.bank), bank) << source << ": " << data;
        EXPECT_EQ(Codes(r.diagnostics), codes) << source << ": " << data;
    }
}

// HTML as the platform shows it ("browser": what an HTML parser and a browser do; "ours":
// where plain text needs a choice of its own).
TEST(Formats, HtmlToPlainText) {
    using formats::detail::HtmlToText;
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"browser", "<p>Egy</p><p>Kettő</p>", "Egy\nKettő"},
        {"browser", "a<br>b<br/>c<BR />d", "a\nb\nc\nd"},
        {"browser", "Which is <b>bold</b>?<br>Pick one.", "Which is bold?\nPick one."},
        {"browser", "<ul><li>egy</li><li>kettő</ul><ol><li>három", "egy\nkettő\nhárom"},
        {"browser", "<pre>int f() {\n    return  0;\n}</pre>után",
         "int f() {\n    return  0;\n}\nután"},
        {"browser", "  sok \n\t szóköz  ", "sok szóköz"},
        {"browser", "&lt;b&gt; &amp; &quot;x&quot; &#337;&#x171; &odblac; &hellip;",
         "<b> & \"x\" őű ő …"},
        {"browser", "a&nbsp;&nbsp;b", "a  b"},
        {"browser", "<script>alert(1)</script>x<style>p{}</style>", "x"},
        {"browser", "<!-- megjegyzés -->szöveg", "szöveg"},
        {"browser", "3 < 4 &unknown; &#0;", "3 < 4 &unknown; \xEF\xBF\xBD"},
        {"browser", "<a href=\"x>y\">link</a>", "link"},
        {"browser", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
        // Ours: raised and lowered text in the characters Unicode has for it, else marked.
        {"ours", "2<sup>10</sup> H<sub>2</sub>O x<sup>2</sup> x<sub>n-1</sub>", "2¹⁰ H₂O x² xₙ₋₁"},
        {"ours", "e<sup>x</sup> a<sub>k</sub>", "e^(x) a_(k)"},
    };
    for (const auto& [source, html, text] : cases)
        EXPECT_EQ(HtmlToText(html), text) << source << ": " << html;
    formats::detail::HtmlNotes notes;
    HtmlToText(
        "<img src=a.png><IMG alt='b'><a href='https://x.hu'>x</a><audio src=s.mp3></audio>"
        "e<sup>x</sup>",
        &notes);
    EXPECT_EQ(notes.dropped,
              (std::vector<std::string>{"kép: a.png", "kép: b", "hivatkozás célja: https://x.hu",
                                        "hang: s.mp3"}));
    EXPECT_EQ(notes.notation, std::vector<std::string>{"^(x)"});
    // Nesting or attributes an HTML parser spends quadratic time on are refused unparsed.
    for (const std::string& hostile : {std::string(100000 * 5, 'x')
                                           .replace(0, std::string::npos,
                                                    [] {
                                                        std::string d;
                                                        for (int i = 0; i < 100000; ++i)
                                                            d += "<div>";
                                                        return d;
                                                    }()),
                                       "<a" + [] {
                                           std::string d;
                                           for (int i = 0; i < 100000; ++i) d += " <a";
                                           return d;
                                       }()}) {
        formats::detail::HtmlNotes refused;
        EXPECT_EQ(HtmlToText(hostile, &refused), hostile);
        EXPECT_TRUE(refused.tooComplex);
    }
    // Runs of plain text are handed to the parser as stand-ins: the text comes out as it would
    // without them (a comment with a private use character before it keeps them off).
    const char* pieces[] = {"<p>",
                            "</p>",
                            "<b>",
                            "</b>",
                            "<br>",
                            "<pre>",
                            "</pre>",
                            "<table>",
                            "<td>",
                            "<tr>",
                            "<a href='x > y'>",
                            "</a>",
                            "&amp;",
                            "&",
                            "<",
                            ">",
                            " ",
                            "\n",
                            "\t",
                            "egy hosszú, sima szövegrész itt",
                            "<!-- c -->",
                            "<?x y?>",
                            "<script>",
                            "</script>",
                            "<sup>",
                            "</sup>",
                            "'",
                            "\"",
                            "<li>",
                            "<![CDATA[x>y]]>",
                            "<svg>",
                            "</svg>",
                            "<div title=\"a b",
                            "=",
                            "  még egy jó hosszú szövegrész  ",
                            "<img src='",
                            "&nbsp;",
                            "<br />",
                            "<p>",
                            "</p>",
                            "sima"};
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string html;
        for (std::size_t n = 1 + rng() % 12; n > 0; --n) html += pieces[rng() % std::size(pieces)];
        formats::detail::HtmlNotes a, b;
        const std::string fast = HtmlToText(html, &a);
        const std::string slow = HtmlToText("<!--\uE000-->" + html, &b);
        ASSERT_EQ(fast, slow) << html;
        ASSERT_EQ(a.dropped, b.dropped) << html;
    }
    // Markdown through a Markdown library, not kept as its source.
    EXPECT_EQ(formats::detail::MarkdownToText(
                  "**Félkövér** és *dőlt*\n\n- egy\n- kettő\n\n![ábra](a.png)"),
              "Félkövér és dőlt\negy\nkettő");
    // Texts read without the Markdown library (a line of plain words) come out as its HTML
    // read as HTML would.
    const char* words[] = {"szó", "ő",  " ", "  ", "    ",     "\t",    "\n", "\r", "\x0B", "1.",
                           "2)",  "12", "#", ">",  "-",        "+",     "*",  "_",  "=",    "`",
                           "[",   "]",  "!", "<",  "&",        "&amp;", "\\", "~",  "\"",   "'",
                           ":",   "|",  ".", ")",  "\xC2\xA0", "\xC3",  "a"};
    for (int round = 0; round < 5000; ++round) {
        std::string md;
        for (std::size_t n = 1 + rng() % 8; n > 0; --n) md += words[rng() % std::size(words)];
        char* html = cmark_markdown_to_html(md.data(), md.size(), CMARK_OPT_UNSAFE);
        const std::string expected = HtmlToText(html);
        std::free(html);
        ASSERT_EQ(formats::detail::MarkdownToText(md), expected) << md;
    }
}

// --- Round trips -------------------------------------------------------------------------

Forras SampleBank() {
    auto parsed = formats::text_form::Parse(Slurp(VEMSA_SAMPLE_SOURCE));
    EXPECT_TRUE(parsed.diagnostics.items().empty());
    return std::move(parsed.forras);
}

// Exports and imports again; the diagnostics of both ways are returned.
Forras Again(const Forras& bank, Format format, Diagnostics& exported, Diagnostics& imported) {
    auto out = formats::Export(bank, format);
    exported = out.diagnostics;
    const char* name = format == Format::Gift  ? "bank.gift"
                       : format == Format::Csv ? "bank.csv"
                                               : "bank.xml";
    auto in = formats::ImportData(out.data, format, name, {"Alap"});
    imported = in.diagnostics;
    return in.bank;
}

constexpr Format kExports[] = {Format::Gift, Format::MoodleXml, Format::Csv};

TEST(RoundTrip, SampleBankByteForByte) {
    const Forras bank = SampleBank();
    for (auto f : kExports) {
        Diagnostics e, i;
        const Forras back = Again(bank, f, e, i);
        EXPECT_EQ(Codes(e), "") << formats::Name(f);
        EXPECT_EQ(Codes(i), "") << formats::Name(f);
        EXPECT_EQ(Kodol(back), Kodol(bank)) << formats::Name(f);
    }
}

// Texts made of what each format treats specially, but nothing any format cannot hold.
std::string SafeText(std::mt19937& rng) {
    static const char* pieces[] = {
        "szó",  "Árvíztűrő", "tükörfúrógép", "~",       "=",          "#",     "{",
        "}",    ":",         "::",           "\\",      "\\n",        "<",     ">",
        "&",    "&amp;",     "\"",           "'",       ";",          ",",     "%",
        "%50%", "->",        "[html]",       "//",      "$CATEGORY:", "_____", "\t",
        "\r\n", "ő",         "\x81",         "„idéző”", "½",          "A.",    "ANSWER:",
        " ",    "  "};
    const std::size_t n = 1 + rng() % 6;
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        const auto utf8 = pieces[rng() % std::size(pieces)];
        s += cp1250::FromUtf8(utf8).bytes;
    }
    // No blank at either end, no line break at the ends.
    auto edge = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && edge(s.front())) s.erase(0, 1);
    while (!s.empty() && edge(s.back())) s.pop_back();
    return s.empty() ? "x" : s;
}

Forras Generated(unsigned seed, std::size_t questions) {
    std::mt19937 rng(seed);
    Forras b;
    const std::size_t topics = 1 + rng() % 5;
    for (std::size_t t = 0; t < topics; ++t)
        b.UjTema("Téma " + std::to_string(t) + " " + SafeText(rng));
    for (std::size_t t = 0; t < b.temak.size(); ++t) {  // a topic name is one line
        std::string nev(b.temak[t].nev);
        for (char& ch : nev)
            if (ch == '\r' || ch == '\n') ch = '.';
        b.temak.SetNev(t, cp1250::FromUtf8(std::string(cp1250::ToUtf8(nev))).bytes);
    }
    for (std::size_t i = 0; i < questions; ++i) {
        ForrasKerdes q;
        // Each topic first appears in its order, then questions interleave freely.
        q.tema = std::int32_t(i < topics ? i : rng() % topics);
        q.szoveg = SafeText(rng);
        const std::size_t answers = 1 + rng() % 6;
        // Numbered: answers that look the same are warned of.
        for (std::size_t a = 0; a < answers; ++a) {
            q.valaszok.push_back({rng() % 3 == 0 ? 1 : 0, SafeText(rng)});
            q.valaszok.back().szoveg += " " + std::to_string(a + 1);
        }
        // One right answer at least: a question without one is warned of on import.
        q.valaszok[rng() % answers].jelzo = 1;
        b.kerdesek.push_back(std::move(q));
    }
    b.SzamolDb();
    return b;
}

TEST(RoundTrip, GeneratedBanksByteForByteWithoutWarnings) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const Forras bank = Generated(seed, 30);
        for (auto f : kExports) {
            Diagnostics e, i;
            const Forras back = Again(bank, f, e, i);
            ASSERT_EQ(Codes(e), "") << formats::Name(f) << " seed " << seed;
            ASSERT_EQ(Codes(i), "") << formats::Name(f) << " seed " << seed;
            ASSERT_EQ(Kodol(back), Kodol(bank)) << formats::Name(f) << " seed " << seed << "\n"
                                                << Show(bank) << "---\n"
                                                << Show(back);
        }
    }
}

// Exports grade as the bank does (the platform adds the fractions of the ticked answers and
// keeps the total between 0 and 100 %): all right answers ticked score 100 %, everything
// ticked scores 0, and every fraction is one the platform's importer accepts.
TEST(RoundTrip, ExportsGradeAsTheBankDoes) {
    const std::set<std::string> valid = {
        "100",  "90",       "83.33333", "80", "75", "70",  "66.66667", "60",
        "50",   "40",       "33.33333", "30", "25", "20",  "16.66667", "14.28571",
        "12.5", "11.11111", "10",       "5",  "0",  "-100"};
    for (std::size_t right = 0; right <= 25; ++right) {
        Forras bank;
        bank.UjTema("T");
        ForrasKerdes q{0, "Kérdés", {}};
        for (std::size_t a = 0; a < right + 2; ++a)
            q.valaszok.push_back({a < right ? 1 : 0, "v" + std::to_string(a)});
        bank.kerdesek.push_back(q);
        bank.SzamolDb();
        for (auto f : {Format::MoodleXml, Format::Gift}) {
            const auto out = formats::Export(bank, f);
            const std::regex weight(f == Format::Gift ? "([=~])(%([-0-9.]+)%)?v"
                                                      : "fraction=\"([-0-9.]+)\"");
            double sumRight = 0, all = 0;
            std::size_t k = 0;
            for (std::sregex_iterator it(out.data.begin(), out.data.end(), weight), end; it != end;
                 ++it, ++k) {
                std::string w = f == Format::Gift ? (*it)[3].str() : (*it)[1].str();
                if (w.empty()) w = (*it)[1].str() == "=" ? "100" : "0";
                EXPECT_TRUE(valid.count(w)) << formats::Name(f) << " " << right << ": " << w;
                (k < right ? sumRight : all) += std::stod(w);
            }
            ASSERT_EQ(k, right + 2) << out.data;
            all += sumRight;
            if (right > 0 && right <= 20) {
                EXPECT_NEAR(sumRight, 100, 1e-3) << formats::Name(f) << " " << right;
            }
            if (right != 1) {  // one right: one answer to tick
                EXPECT_LE(all, 0) << formats::Name(f) << " " << right;
            }
            // A warning exactly where the shares cannot be equal.
            const bool equal = right <= 10 || right == 20;
            EXPECT_EQ(Codes(out.diagnostics), right == 0 ? "W export.no-correct\n"
                                              : equal    ? ""
                                                         : "W export.fraction\n")
                << right;
            Diagnostics e, i;
            EXPECT_EQ(Kodol(Again(bank, f, e, i)), Kodol(bank)) << formats::Name(f) << " " << right;
        }
    }
}

// A true/false question goes out as the format's true/false kind and comes back the same; one
// that only looks like it, and one without a right answer, are warned of by question.
TEST(RoundTrip, TrueFalseAsItsKindAndNoRightAnswerWarnedOf) {
    Forras bank;
    bank.UjTema("T");
    bank.kerdesek.push_back({0, "Igaz?", {{1, "Igaz"}, {0, "Hamis"}}});
    bank.kerdesek.push_back({0, "Hamis?", {{0, "Igaz"}, {1, "Hamis"}}});
    bank.kerdesek.push_back({0, "Fordítva?", {{1, "Hamis"}, {0, "Igaz"}}});
    bank.kerdesek.push_back({0, "Semmi?", {{0, "a"}, {0, "b"}}});
    bank.SzamolDb();
    const auto gift = formats::Export(bank, Format::Gift);
    EXPECT_NE(gift.data.find("Igaz? {T}\n"), std::string::npos) << gift.data;
    EXPECT_NE(gift.data.find("Hamis? {F}\n"), std::string::npos) << gift.data;
    const auto xml = formats::Export(bank, Format::MoodleXml);
    EXPECT_NE(xml.data.find("<question type=\"truefalse\">\n    <name><text>Igaz?</text></name>\n"
                            "    <questiontext format=\"plain_text\"><text>Igaz?</text>"
                            "</questiontext>\n    <answer fraction=\"100\"><text>true</text>"
                            "</answer>\n    <answer fraction=\"0\"><text>false</text></answer>"),
              std::string::npos)
        << xml.data;
    for (const auto* out : {&gift, &xml}) {
        ASSERT_EQ(Codes(out->diagnostics), "W export.truefalse\nW export.no-correct\n");
        EXPECT_EQ(out->diagnostics.items()[0].message.rfind(
                      "a(z) 3. kérdés igaz/hamis kérdésnek látszik", 0),
                  0u);
        EXPECT_NE(
            out->diagnostics.items()[1].message.find(
                "a(z) 4. kérdés egyik válasza sem helyes: minden válasza −100 %-kal kerül a(z) "),
            std::string::npos);
    }
    for (auto f : {Format::Gift, Format::MoodleXml}) {
        Diagnostics e, i;
        EXPECT_EQ(Kodol(Again(bank, f, e, i)), Kodol(bank)) << formats::Name(f);
    }
}

// What the platform needs to show a question as the bank does, and texts that would read as
// something else in GIFT.
TEST(RoundTrip, ExportsSayWhatThePlatformWouldGuess) {
    Forras bank;
    bank.UjTema("T");
    const std::string text = "Melyik város volt a Római Birodalom fővárosa Róma előtt?";
    bank.kerdesek.push_back({0, cp1250::FromUtf8(text).bytes, {{1, "[html]"}, {0, "<b>x</b>"}}});
    bank.SzamolDb();
    const auto xml = formats::Export(bank, Format::MoodleXml).data;
    EXPECT_NE(xml.find("<name><text>Melyik város volt a Római Birodalom…</text></name>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<shuffleanswers>false</shuffleanswers>"), std::string::npos);
    EXPECT_NE(xml.find("<answernumbering>none</answernumbering>"), std::string::npos);
    const auto gift = formats::Export(bank, Format::Gift).data;
    EXPECT_NE(gift.find("[plain]" + text + " {\n\t=[plain][html]\n\t~<b>x</b>\n}"),
              std::string::npos)
        << gift;
    for (auto f : kExports) {
        Diagnostics e, i;
        EXPECT_EQ(Kodol(Again(bank, f, e, i)), Kodol(bank)) << formats::Name(f);
    }
}

// Anything at all in a bank: what does not come back was warned about.
TEST(RoundTrip, NothingIsLostSilently) {
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        std::mt19937 rng(seed);
        auto bytes = [&] {
            static const char kinds[] = {' ',  '\t', '\r', '\n', 'a', '\0',   '\x01',
                                         '~',  '<',  '%',  ';',  '"', '\xF5', '\x81',
                                         '\\', '#',  '[',  '/',  '$'};
            std::string s;
            for (std::size_t n = rng() % 5; n > 0; --n) s += kinds[rng() % sizeof kinds];
            return s;
        };
        Forras bank;
        const std::size_t topics = 1 + rng() % 3;
        for (std::size_t t = 0; t < topics; ++t)
            bank.UjTema(rng() % 4 ? "T" + std::to_string(rng() % 3) : bytes());
        for (std::size_t i = rng() % 6; i > 0; --i) {
            ForrasKerdes q{std::int32_t(rng() % topics), bytes(), {}};
            for (std::size_t a = rng() % 4; a > 0; --a)
                q.valaszok.push_back({int(rng() % 2), bytes()});
            bank.kerdesek.push_back(std::move(q));
        }
        bank.SzamolDb();
        for (auto f : kExports) {
            Diagnostics e, i;
            const Forras back = Again(bank, f, e, i);
            if (Kodol(back) != Kodol(bank) || i.HasErrors()) {
                ASSERT_GT(e.WarningCount(), 0u) << formats::Name(f) << " seed " << seed << "\n"
                                                << Show(bank) << "---\n"
                                                << Show(back) << Codes(i);
            }
        }
    }
}

// --- The commands ------------------------------------------------------------------------

struct ToolRun {
    int status = -1;
    std::string out, err;
};

ToolRun Tool(const std::string& args, const fs::path& dir) {
    const std::string err = (dir / "stderr.txt").string();
    const auto run = vemsa::test::RunShell(std::string(VEMSA_BANK_TOOL) + " " + args + " 2>" + err);
    return {run.status, run.out, Slurp(err)};
}

class ImportCommand : public vemsa::test::TempDirTest {
  protected:
    ImportCommand() : TempDirTest("vemsa_formats_") {}
    std::string Write(const std::string& name, const std::string& text) {
        return TempDirTest::Write(name, text).string();
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    Forras Load(const std::string& name) const {
        return formats::Import(Path(name), Format::Dat).bank;
    }
};

TEST_F(ImportCommand, SeveralFilesMergeTopicsInOrderOfFirstAppearance) {
    const auto gift = Write("a.gift",
                            "$CATEGORY: $course$/top/Kémia\n\nVíz? {=H2O ~CO2}\n\n"
                            "$CATEGORY: $course$/top/Fizika\n\nFény? {~lassú =gyors}\n");
    const auto csv = Write("b.csv",
                           "Téma;Kérdés;Válasz 1;Válasz 2;Helyes\n"
                           "Biológia;Sejt?;igen;nem;1\nKémia;Só?;NaCl;KCl;A\n");
    ToolRun r = Tool("import " + gift + " " + csv + " -o " + Path("out.dat"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("a.gift: 2 kérdés beolvasva, 0 kihagyva"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Kémia: 2 kérdés\n  Fizika: 1 kérdés\n  Biológia: 1 kérdés\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Show(Load("out.dat")),
              "Kémia | Víz? | +H2O | -CO2\nFizika | Fény? | -lassú | +gyors\n"
              "Biológia | Sejt? | +igen | -nem\nKémia | Só? | +NaCl | -KCl\n");
    // Adding to an existing bank: the bank is one of the inputs and the output.
    r = Tool("import " + Path("out.dat") + " " + gift + " -o " + Path("out.dat"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Load("out.dat").kerdesek.size(), 6u);
}

// Questions graded otherwise than in the source are each warned of and counted.
TEST_F(ImportCommand, TheSummaryCountsQuestionsGradedOtherwise) {
    const auto gift = Write("a.gift", "Hol? {=a ~%50%b}\n\nMi? {=a ~b}\n\nMelyik? {~%50%a ~b}\n");
    ToolRun r = Tool("import " + gift + " -o " + Path("out.dat"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("a.gift: 3 kérdés beolvasva, 0 kihagyva, 2 pontozása eltér a forrásétól"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("a(z) „Hol?” kérdés: egy választ fogad el"), std::string::npos) << r.err;
}

// Only a bank among the inputs may be the output: any other input is the teacher's source.
TEST_F(ImportCommand, TheOutputNeverReplacesASourceUnderAnyName) {
    const std::string text = "Jó? {=igen ~nem}\n";
    const auto gift = Write("a.gift", text);
    fs::create_directories(dir / "sub");
    fs::create_symlink(gift, dir / "link.gift");
    for (const std::string& out : {gift, Path("link.gift"), Path("sub/../a.gift")}) {
        const ToolRun r = Tool("import " + gift + " -o " + out, dir);
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_NE(r.err.find("ugyanaz a fájl"), std::string::npos) << r.err;
        EXPECT_EQ(Slurp(gift), text) << out;
    }
}

// A file that gives no question at all is said so: it is most likely the wrong file.
TEST_F(ImportCommand, AFileWithoutQuestionsIsNamed) {
    const auto xml = Write("ures.xml", "<?xml version=\"1.0\"?><quiz></quiz>\n");
    ToolRun r = Tool("import " + xml + " -o " + Path("o.dat"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(xml + ": figyelmeztetés: egyetlen kérdés sincs benne"), std::string::npos)
        << r.err;
    r = Tool("import --strict " + xml + " -o " + Path("p.dat"), dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_FALSE(fs::exists(Path("p.dat")));
}

// The file is made, so the status stays 0; the summary that could not be shown is named.
TEST_F(ImportCommand, ASummaryThatCannotBeShownIsNamed) {
    const auto gift = Write("a.gift", "Jó? {=igen ~nem}\n");
    for (const std::string& args :
         {"import " + gift + " -o " + Path("o.dat"),
          "export --format csv " + Path("o.dat") + " -o " + Path("o.csv")}) {
        const ToolRun r = Tool(args + " >/dev/full", dir);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_NE(r.err.find("az összefoglaló nem írható ki: megtelt a lemez"), std::string::npos)
            << r.err;
    }
    EXPECT_TRUE(fs::exists(Path("o.csv")));
}

TEST_F(ImportCommand, ManyMessagesArePrintedUpToACap) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += "Rövid? {=igen}\n\n";
    const auto gift = Write("sok.gift", text);
    const ToolRun r = Tool("import " + gift + " -o " + Path("o.dat"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(gift + ":99:1: figyelmeztetés"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(gift + ":101:1:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("… és még 30 üzenet."), std::string::npos) << r.err;
}

TEST_F(ImportCommand, AnErrorWritesNothingAndKeepsTheOldOutput) {
    const auto good = Write("good.gift", "Jó? {=igen ~nem}\n");
    const auto bad = Write("bad.gift", "Rossz {=a ~b\n\nMennyi a π? {=3,14 ~3}\n");
    const std::string old = "régi tartalom";
    Write("out.dat", old);
    ToolRun r = Tool("import " + good + " " + bad + " -o " + Path("out.dat"), dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(bad + ":1:7: hiba: "), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(Path("out.dat")), old);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".out.dat"), std::string::npos);
}

TEST_F(ImportCommand, StrictTurnsWarningsIntoErrors) {
    const auto nocorrect = Write("n.gift", "Jó? {~igen ~nem}\n");
    ToolRun n = Tool("import " + nocorrect + " -o " + Path("n.dat"), dir);
    EXPECT_EQ(n.status, 0) << n.err;
    EXPECT_NE(n.err.find("n.gift:1:1: figyelmeztetés: nincs helyes válasz"), std::string::npos)
        << n.err;
    n = Tool("import --strict " + nocorrect + " -o " + Path("n2.dat"), dir);
    EXPECT_EQ(n.status, 1) << n.err;
    EXPECT_NE(n.err.find("n.gift:1:1: hiba: nincs helyes válasz"), std::string::npos) << n.err;
    EXPECT_FALSE(fs::exists(Path("n2.dat")));

    const auto gift = Write("w.gift", "Rövid? {=igen}\n\nJó? {=igen ~nem}\n");
    ToolRun r = Tool("import " + gift + " -o " + Path("w.dat"), dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("w.gift:1:1: figyelmeztetés: kimaradt"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 kérdés beolvasva, 1 kihagyva"), std::string::npos) << r.out;
    fs::remove(Path("w.dat"));
    r = Tool("import --strict " + gift + " -o " + Path("w.dat"), dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("w.gift:1:1: hiba: kimaradt"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("w.dat")));
}

TEST_F(ImportCommand, WrongCommandLines) {
    const auto txt = Write("k.txt", "x");
    const auto gift = Write("k.gift", "Jó? {=igen ~nem}\n");
    const std::string out = " -o " + Path("o.dat");
    for (const std::string& args : std::vector<std::string>{
             "import " + txt + out,  // .txt is ambiguous
             "import " + gift, "import -o " + Path("o.dat"), "import --format docx " + gift + out,
             "import --bogus " + gift + out, "import " + gift + out + " -o " + Path("p.dat"),
             "export " + gift + out, "export --format aiken " + gift + out,
             "export --format gift" + out}) {
        const ToolRun r = Tool(args, dir);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("Használat"), std::string::npos) << args;
    }
    EXPECT_FALSE(fs::exists(Path("o.dat")));
    EXPECT_EQ(Tool("import " + Path("nincs.gift") + out, dir).status, 1);
}

TEST_F(ImportCommand, NothingFromAFileReachesTheTerminalRaw) {
    const auto csv = Write("esc.csv",
                           "Téma;Kérdés;Válasz 1;Helyes;\x1b[31mX\xc2\x9b\n"
                           "\x1b]2:cím\x07;Mi?;a;1;\n");
    const ToolRun r = Tool("import " + csv + " -o " + Path("o.dat"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("„\\x1b[31mX\\xc2\\x9b”"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("  \\x1b]2:cím\\x07: 1 kérdés"), std::string::npos) << r.out;
}

TEST_F(ImportCommand, SpreadsheetPlacesNameSheetRowAndColumn) {
    const ToolRun r = Tool("import " + Fixture("errors.xlsx") + " -o " + Path("o.dat"), dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("errors.xlsx:'1'!A5: hiba: "), std::string::npos) << r.err;
}

// A spreadsheet's place as the spreadsheet program shows the cell.
TEST(Formats, SpreadsheetPlaceIsTheCell) {
    struct Case {
        std::string sheet;
        std::int64_t line, column;
        std::string place;
    } cases[] = {
        {"Kérdések", 10, 2, "f.xlsx:Kérdések!B10: "}, {"Lap1", 3, 28, "f.xlsx:Lap1!AB3: "},
        {"Lap1", 3, 703, "f.xlsx:Lap1!AAA3: "},       {"Kérdések", 7, 0, "f.xlsx:Kérdések!7:7: "},
        {"Első lap", 1, 1, "f.xlsx:'Első lap'!A1: "}, {"O'Neil", 2, 26, "f.xlsx:'O''Neil'!Z2: "},
    };
    for (const auto& c : cases) {
        Diagnostic d{Severity::Error, "x", "f.xlsx", c.sheet, c.line, c.column, -1, "baj"};
        EXPECT_EQ(d.Format(), c.place + "hiba: baj") << c.place;
    }
}

TEST_F(ImportCommand, ExportAndImportGiveTheBankBack) {
    const auto bank = Path("bank.dat");
    std::ofstream(bank, std::ios::binary) << Kodol(SampleBank());
    for (const std::string f : {"gift", "moodle-xml", "csv"}) {
        const std::string ext = f == "moodle-xml" ? "xml" : f;
        ToolRun r = Tool("export --format " + f + " " + bank + " -o " + Path("k." + ext), dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("6 témakör, 211 kérdés kiírva"), std::string::npos) << r.out;
        r = Tool("import " + Path("k." + ext) + " -o " + Path("back.dat"), dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Slurp(Path("back.dat")), Slurp(bank)) << f;
    }
}

// Characters the code page lacks go out as themselves and come back as the same references.
TEST_F(ImportCommand, CharactersOutsideTheCodePageGoOutAsThemselves) {
    Forras b;
    b.UjTema(cp1250::Encode("Fizika ≈ Δ").bytes);
    b.kerdesek.push_back({0,
                          cp1250::Encode("Mennyi π? x² & &#960;").bytes,
                          {{1, cp1250::Encode("≈ 3,14 🙂").bytes}, {0, "3"}}});
    b.SzamolDb();
    const auto bank = Path("pi.dat");
    std::ofstream(bank, std::ios::binary) << Kodol(b);
    for (const std::string f : {"gift", "moodle-xml", "csv"}) {
        const std::string ext = f == "moodle-xml" ? "xml" : f;
        ToolRun r = Tool("export --format " + f + " " + bank + " -o " + Path("pi." + ext), dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string out = Slurp(Path("pi." + ext));
        EXPECT_NE(out.find("Mennyi π? x²"), std::string::npos) << out;
        EXPECT_NE(out.find("≈ 3,14 🙂"), std::string::npos) << out;
        r = Tool("import " + Path("pi." + ext) + " -o " + Path("back.dat"), dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Slurp(Path("back.dat")), Slurp(bank)) << f;
    }
    const auto gift = Write("t.gift", "Mi? {=a ~b}\n");
    ASSERT_EQ(Tool("import --topic π " + gift + " -o " + Path("t.dat"), dir).status, 0);
    const ToolRun dump = Tool("dump " + Path("t.dat"), dir);
    EXPECT_NE(dump.out.find("= π\n? Mi?"), std::string::npos) << dump.out;
}

TEST_F(ImportCommand, ExportWarnsOfWhatTheFormatCannotHold) {
    Forras b;
    b.UjTema("Téma");
    b.kerdesek.push_back({0, " szóközzel ", {{1, "a"}, {0, "b"}}});
    b.kerdesek.push_back({0, "Válasz nélkül", {}});
    b.SzamolDb();
    std::ofstream(Path("w.dat"), std::ios::binary) << Kodol(b);
    const ToolRun r = Tool("export --format gift " + Path("w.dat") + " -o " + Path("w.gift"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("figyelmeztetés: a(z) 1. kérdés szélein"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("figyelmeztetés: a(z) 2. kérdés válasz nélküli"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("2 figyelmeztetéssel"), std::string::npos) << r.out;
}

}  // namespace

TEST_F(ImportCommand, EncodingSaidOutright) {
    const auto gift = Write("es.gift",
                            "Espa\xF1"
                            "a? {=a ~b}\n");
    const ToolRun r = Tool("import --encoding windows-1252 " + gift + " -o " + Path("o.dat"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const ToolRun bad = Tool("import --encoding nincs-ilyen " + gift + " -o " + Path("o.dat"), dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("ismeretlen kódolás: nincs-ilyen"), std::string::npos) << bad.err;
}
