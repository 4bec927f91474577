#pragma once
// What the readers and writers share: a collector that turns UTF-8 texts with their places
// into the bank's Windows-1250, positions in a file, HTML to plain text, and the table reader
// behind CSV and the spreadsheets.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bank/diagnostic.h"
#include "bank/model.h"
#include "formats/formats.h"

namespace vemsa::formats::detail {

struct Pos {
    std::int64_t line = 0;
    std::int64_t column = 0;
};

// The editor's words for a question a candidate cannot answer as meant, which the readers
// and the text form warn of.
inline constexpr const char* kEmptyQuestion = "a kérdésnek nincs szövege";
inline constexpr const char* kNoAnswer = "a kérdésnek nincs válasza";
inline constexpr const char* kNoCorrect =
    "nincs helyes válasz: a program akkor fogadja el, ha a vizsgázó egyik választ sem jelöli meg";

// Line and column (in characters) of byte offsets in a UTF-8 text.
class LineIndex {
  public:
    explicit LineIndex(std::string_view text);
    Pos At(std::size_t offset) const;

  private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
    // The last place asked for: places come mostly in file order, and a file of one long
    // line must not be counted from the line's start for each.
    mutable std::size_t lastLine_ = std::size_t(-1), lastOffset_ = 0;
    mutable std::int64_t lastColumn_ = 1;
};

// Where `utf8` runs from `start`: the place of its byte `offset`, counting line breaks.
Pos Advance(Pos start, std::string_view utf8, std::size_t offset);

// A line without the blanks around it and the CR of a CR LF line end.
std::string_view TrimLine(std::string_view s);

class Collector;
// Whether a reader's text is UTF-8 throughout; if not, an error at its first malformed byte:
// "érvénytelen UTF-8 bájtsor: " and `advice`, what to do.
bool Utf8OrError(std::string_view data, Collector& c, const char* advice);

struct NewAnswer {
    std::string text;  // UTF-8, LF line breaks
    bool correct = false;
    Pos pos;
};

// Builds the bank from what a reader finds. Texts arrive as UTF-8 with LF line breaks; a
// character Windows-1250 cannot hold is an error at its place.
class Collector {
  public:
    Collector(ImportResult& result, std::string defaultTopic)
        : r_(result), default_(std::move(defaultTopic)) {}

    Diagnostics& diag() { return r_.diagnostics; }
    // Questions after this go to the named topic (created on first sight); an empty name
    // means the default topic.
    void Topic(std::string_view utf8, Pos pos);
    // Drops the topics no question was kept in (categories of skipped kinds only).
    void DropEmptyTopics();
    void Question(std::string_view text, Pos pos, const std::vector<NewAnswer>& answers);
    void Skipped() { ++r_.skipped; }
    // A question the bank grades otherwise than its source: one warning, counted.
    void Regraded(std::string_view name, const std::string& why, Pos pos);
    // Places are table cells: a fault inside a text is reported at its cell.
    void CellPlaces() { cells_ = true; }
    void Finish();

    // All that has been taken so far, to go back to when a reader starts over another way.
    struct Saved {
        ImportResult result;
        std::int32_t current;
        bool cells, full;
        std::uint64_t size;
        std::unordered_map<std::string, std::int32_t> byName;
    };
    Saved Save() const { return {r_, current_, cells_, full_, size_, byName_}; }
    void Restore(Saved s) {
        r_ = std::move(s.result);
        current_ = s.current;
        cells_ = s.cells;
        full_ = s.full;
        size_ = s.size;
        byName_ = std::move(s.byName);
    }

  private:
    bool Convert(std::string_view utf8, Pos pos, std::string& out);
    std::int32_t TopicIndex(std::string&& cp1250);

    // Counts n more bytes of the bank file; false once it is past the loader's limit.
    bool Grow(std::uint64_t n, Pos pos);

    ImportResult& r_;
    std::string default_;
    std::int32_t current_ = -1;  // -1: the default topic
    bool cells_ = false;
    std::uint64_t size_ = 8;  // of the bank file so far: the topic and question counts
    bool full_ = false;       // past the limit: nothing more is taken
    std::unordered_map<std::string, std::int32_t> byName_;
};

// Choice questions graded by weights in percent, as the learning platform grades them.
enum class Choice {
    Single,     // one answer to tick: right only at full marks
    Multi,      // several to tick: every positive weight right
    ByWeights,  // Multi where the positive weights add up to 100 %, else Single (GIFT without "=")
};
struct Graded {
    std::vector<bool> right;
    std::string differs;  // why the bank grades otherwise than the weights, in Hungarian; or empty
};
// The bank is all-or-nothing: a candidate must tick exactly the right answers.
Graded Grade(const std::vector<double>& weights, Choice kind);

// At most `chars` characters of a text on one line, cut at a word boundary where one is near,
// with "…" when cut: a question's name in messages and exports.
std::string Head(std::string_view utf8, std::size_t chars = 40);

// At most `chars` characters of a text as written, with "…" when cut: what a message quotes
// of a text, however long the text is.
std::string Quoted(std::string_view utf8, std::size_t chars = 60);

// What the XML library's parse status (pugi::xml_parse_status) means, in Hungarian.
std::string XmlProblem(int status);

// What turning markup into plain text left out or wrote otherwise.
struct HtmlNotes {
    std::vector<std::string> dropped;   // "kép: a.png", "hivatkozás célja: https://…"
    std::vector<std::string> notation;  // "2^(10)": raised or lowered text without characters
    std::vector<std::string> hidden;    // what a browser does not show (hidden, display:none)
    bool tooComplex = false;            // refused unparsed: the text comes back as it was
    bool empty() const {
        return dropped.empty() && notation.empty() && hidden.empty() && !tooComplex;
    }
};
// HTML to plain text, as a browser shows it: tags removed, entities decoded, whitespace
// collapsed, <br>, paragraphs and list items as line breaks, <pre> as written, <sup> and <sub>
// as raised and lowered characters; what a browser hides (a "hidden" attribute, a style of
// "display: none" or "visibility: hidden", a <template>) left out and noted.
std::string HtmlToText(std::string_view html, HtmlNotes* notes = nullptr);
// Markdown to plain text, through its HTML.
std::string MarkdownToText(std::string_view markdown, HtmlNotes* notes = nullptr);
// Whether a text holds something a browser reads as a tag.
bool HoldsTags(std::string_view text);
// The learning platform's default "auto-format": HTML when it holds tags (line breaks kept),
// else the text as written.
std::string AutoFormatToText(std::string_view text, HtmlNotes* notes = nullptr);
// A warning at the place for each thing left out or written otherwise; an error for a text
// refused as too complex.
void WarnOfNotes(Diagnostics& d, const HtmlNotes& notes, std::int64_t line, std::int64_t column);

// Warns, at the first place, of a text read as Windows-1250 that reads as letters rare in
// Hungarian where Windows-1252 has ordinary ones.
void WarnIfWindows1252(std::string_view bytes, Diagnostics& d);

// The topic a category path names: leading $course$-like and "top" segments dropped, the
// rest joined with "/".
std::string CategoryTopic(std::string_view path);
// A topic name as a category: each "/" of it written "//", so that it makes no nesting.
std::string CategoryName(std::string_view topic);
// Whether a topic name comes back unchanged from CategoryTopic("$course$/" + CategoryName(name)).
bool CategoryRoundTrips(std::string_view name);

// A table as CSV and the spreadsheets give it: rows of UTF-8 cells with their places.
struct Cell {
    std::string text;
    std::int64_t column = 0;  // from 1
};
struct Row {
    std::int64_t line = 0;  // line of a CSV file, row of a sheet; from 1
    std::vector<Cell> cells;
};
struct Table {
    std::string sheet;  // empty for CSV
    std::vector<Row> rows;
};
// Takes a table a row at a time: the first row that is not empty is the header.
class TableReader {
  public:
    explicit TableReader(Collector& c);
    void Add(const Row& row);

  private:
    bool Header(const Row& row);
    void Question(const Row& row);

    Collector& c_;
    bool header_ = false, usable_ = false;
    std::int64_t topic_ = 0, question_ = 0, correct_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> answers_;  // answer number, column
    std::vector<NewAnswer> list_;
    std::vector<std::int64_t> numbers_;  // answer number of each entry of list_, ascending
    // The slot of each column read (question, correct, topic, then the answers in order), and
    // a row's cell in each slot: a row is gone over once, however wide.
    std::unordered_map<std::int64_t, std::size_t> slotOf_;
    std::vector<const Cell*> cells_;
};
// The whole table; a table without a header row is an error.
void TableToBank(const Table& table, Collector& c);

// Readers: each fills the collector from a whole file in memory.
void ReadGift(std::string_view data, Collector& c);
void ReadAiken(std::string_view data, Collector& c);
// `inplace`, when given, is a writable copy of data that the parser may take apart.
void ReadMoodleXml(std::string_view data, Collector& c, char* inplace = nullptr);
// `tab` when the file's name says tab-separated.
void ReadCsv(std::string_view data, Collector& c, bool tab);
void ReadXlsx(std::string_view data, Collector& c);
void ReadOds(std::string_view data, Collector& c);
// The parts of a workbook once unpacked: an XLSX worksheet with the shared strings' XML
// (empty when there are none), an ODS content.xml.
void ReadXlsxSheet(std::string_view xml, std::string_view sharedXml, const std::string& sheetName,
                   const std::string& part, Collector& c);
void ReadOdsContent(std::string_view xml, Collector& c);

// Writers. A text the format cannot hold is written as near as it can be, with a warning.
std::string WriteGift(const Forras& bank, Diagnostics& d);
std::string WriteMoodleXml(const Forras& bank, Diagnostics& d);
std::string WriteCsv(const Forras& bank, Diagnostics& d);

// Places for a writer's warnings: "a(z) 3. kérdés", "a(z) 3. kérdés 2. válasza",
// "a(z) „Név” témakör".
std::string QuestionPlace(std::size_t q);
std::string AnswerPlace(std::size_t q, std::size_t a);
std::string TopicPlace(const Forras& bank, std::size_t t);

// The weights in percent of n right answers of a several-answer question, from the grades the
// learning platform accepts (its importer refuses any other): 100/n each where that is one of
// them, else the nearest ones, adding up to 100 where two neighbouring grades can; with five
// decimals and no trailing zeros. A warning at `place` when they are not 100/n each.
std::vector<std::string> Shares(std::size_t n, Diagnostics& d, const std::string& place);
// A true/false question as the imports make it of one: the answers "Igaz" and "Hamis" in
// this order, one of them right. Its truth; nothing for any other question.
std::optional<bool> TrueFalse(const KerdesNezet& q);
// The warnings of a question that a format with a true/false kind writes as another kind than
// it looks, or that the platform scores otherwise than the bank: Igaz and Hamis that are no
// true/false question, a question without a right answer.
void WarnOfKind(Diagnostics& d, const KerdesNezet& q, std::size_t qi, std::string_view format);

// What a wrong answer of a several-answer question is worth: ticking one scores nothing, as in
// the bank.
inline constexpr const char* kWrongShare = "-100";

// Walks the bank in question order for a writer whose topics follow from category marks:
// `category(t)` whenever the topic changes, naming any earlier topic not yet named first so
// that topics keep their numbers on the way back, and every topic that has no questions at
// the end; `question(q)` for each question.
template <class OnCategory, class OnQuestion>
void Walk(const Forras& bank, OnCategory category, OnQuestion question) {
    std::size_t introduced = 0;
    std::int64_t current = -1;
    for (std::size_t q = 0; q < bank.kerdesek.size(); ++q) {
        const std::int32_t t = bank.kerdesek[q].tema;
        if (t < 0 || std::size_t(t) >= bank.temak.size()) continue;
        if (t != current) {
            for (; introduced < std::size_t(t); ++introduced) category(introduced);
            category(std::size_t(t));
            introduced = std::max(introduced, std::size_t(t) + 1);
            current = t;
        }
        question(q);
    }
    for (; introduced < bank.temak.size(); ++introduced) category(introduced);
}

// Warns of topic names that a category path does not give back, and of names that repeat
// (they merge on the way back).
void CheckCategoryNames(const Forras& bank, Diagnostics& d);

// A lone CR or LF, which every reader turns into CR LF.
bool HasLoneBreak(std::string_view cp1250);
// A LF without a CR before it, which every reader turns into CR LF.
bool HasLoneLf(std::string_view cp1250);
// Blanks or tabs at either end.
bool HasEdgeSpace(std::string_view cp1250);

}  // namespace vemsa::formats::detail
