// Tables of questions: a header row naming the columns, one question a row. CSV through
// libcsv; the spreadsheets hand their first sheet over as the same table.
#include <csv.h>

#include <algorithm>
#include <map>
#include <memory>

#include "bank/codepage.h"
#include "formats/internal.h"

namespace vemsa::formats::detail {

namespace {

// Cuts blanks and line breaks from both ends by narrowing the view, so nothing is copied and the
// result lives only as long as the text behind s.
std::string_view TrimView(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Lower case for header names: ASCII and the accented capitals of Hungarian.
std::string HeaderKey(std::string_view s) {
    // The accented letters take two bytes each in UTF-8, so they are matched as strings, not as
    // single chars. A new capital needs its own pair here.
    static const std::pair<std::string_view, std::string_view> kUpper[] = {
        {"Á", "á"}, {"É", "é"}, {"Í", "í"}, {"Ó", "ó"}, {"Ö", "ö"},
        {"Ő", "ő"}, {"Ú", "ú"}, {"Ü", "ü"}, {"Ű", "ű"}};
    s = TrimView(s);
    std::string out;
    // A blank or underscore is only remembered, and written once the next character arrives. So a
    // run of them gives one space, and those at the start or end give none.
    bool space = false;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '_') {
            space = true;
            ++i;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        bool done = false;
        for (const auto& [up, low] : kUpper)
            if (s.substr(i, up.size()) == up) {
                out += low;
                i += up.size();
                done = true;
                break;
            }
        // The accented letter has already moved i past both its bytes; falling through would copy
        // a byte of the next character unseen.
        if (done) continue;
        out += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        ++i;
    }
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

// Unknown comes first and is Column's default, so a plain {} from Classify means a header that
// matches nothing.
enum class Role { Unknown, Topic, Question, Answer, Correct };

struct Column {
    Role role = Role::Unknown;
    std::int64_t number = 0;  // an answer's number
};

// Expects a key from HeaderKey: the comparisons are exact and in lower case. Answers may be headed
// by a letter or by a word with a number, so "b", "válasz 2" and "answer2" all give answer 2.
Column Classify(const std::string& key) {
    if (key == "téma" || key == "témakör" || key == "topic" || key == "kategória" ||
        key == "category")
        return {Role::Topic};
    if (key == "kérdés" || key == "question") return {Role::Question};
    if (key == "helyes" || key == "helyes válasz" || key == "helyes válaszok" || key == "correct" ||
        key == "correct answer" || key == "correct answers")
        return {Role::Correct};
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return {Role::Answer, key[0] - 'a' + 1};
    for (std::string_view prefix : {"válasz", "answer"}) {
        if (key.substr(0, prefix.size()) != prefix) continue;
        // The number may follow the word directly or after a space. The word alone, as in
        // "válasz", leaves nothing here and ends up Unknown.
        std::string_view num = TrimView(std::string_view(key).substr(prefix.size()));
        // Four characters at most keep n small, so the sum below cannot overflow even when it runs
        // over characters that are not digits.
        if (num.empty() || num.size() > 4) continue;
        std::int64_t n = 0;
        bool digits = true;
        for (char c : num) {
            digits = digits && c >= '0' && c <= '9';
            n = n * 10 + (c - '0');
        }
        // Numbering starts at 1, so "válasz 0" is not an answer column.
        if (digits && n > 0) return {Role::Answer, n};
    }
    return {};
}

}  // namespace

namespace {

// A row with no cells counts as blank too, as does one whose cells hold nothing but spaces, tabs
// and line breaks.
bool Blank(const Row& r) {
    for (const auto& cell : r.cells)
        if (!TrimView(cell.text).empty()) return false;
    return true;
}

}  // namespace

TableReader::TableReader(Collector& c) : c_(c) {
    c_.CellPlaces();
}

// Takes the rows in file order. The first row that isn't blank is the header, wherever it stands;
// blank rows before or after it are passed over. If the header lacks a needed column, the later
// rows are dropped without further messages, as Header has already reported the cause.
void TableReader::Add(const Row& row) {
    if (Blank(row)) return;
    if (!header_) {
        header_ = true;
        usable_ = Header(row);
        return;
    }
    if (usable_) Question(row);
}

// Sorts the header cells into the member columns and returns whether questions can be read: the
// question and correct columns are both needed, the topic and answer columns are not. A column
// number of 0 means "not present", which works because columns count from 1.
bool TableReader::Header(const Row& header) {
    auto& d = c_.diag();
    // Answer number to column. The map keeps the numbers in order even if the header has "Válasz
    // 3" before "Válasz 1".
    std::map<std::int64_t, std::int64_t> answers;
    for (const auto& cell : header.cells) {
        if (TrimView(cell.text).empty()) continue;
        const Column col = Classify(HeaderKey(cell.text));
        std::int64_t* slot = nullptr;
        switch (col.role) {
            case Role::Topic:
                slot = &topic_;
                break;
            case Role::Question:
                slot = &question_;
                break;
            case Role::Correct:
                slot = &correct_;
                break;
            case Role::Answer:
                // Indexing creates a 0 entry for a new number, which the test below takes as free.
                // "A" and "Válasz 1" share number 1, so the second of them is a duplicate.
                slot = &answers[col.number];
                break;
            case Role::Unknown:
                d.Warning("table.unknown-column",
                          "ismeretlen oszlop: „" + Quoted(cell.text) + "”; kimarad", header.line,
                          cell.column);
                continue;
        }
        // The first column of a kind keeps its place; a repeated one is reported and ignored, and
        // does not by itself make the header unusable.
        if (*slot != 0) {
            d.Error("table.duplicate-column",
                    "a(z) „" + Quoted(cell.text) + "” oszlop kétszer szerepel", header.line,
                    cell.column);
            continue;
        }
        *slot = cell.column;
    }
    // Ascending by answer number, which the binary search in Question relies on.
    answers_.assign(answers.begin(), answers.end());
    // Columns that are read get consecutive slots, so a row's cells can be held in a small array
    // however far apart the columns lie. With question 2, correct 5 and no topic, they get slots 0
    // and 1, and the answers follow from 2.
    for (const std::int64_t col : {question_, correct_, topic_})
        if (col != 0) slotOf_.emplace(col, slotOf_.size());
    for (const auto& [number, col] : answers_) slotOf_.emplace(col, slotOf_.size());
    if (question_ == 0)
        d.Error("table.no-question-column", "hiányzik a „Kérdés” (Question) oszlop a fejlécből",
                header.line, 1);
    if (correct_ == 0)
        d.Error("table.no-correct-column", "hiányzik a „Helyes” (Correct) oszlop a fejlécből",
                header.line, 1);
    return question_ != 0 && correct_ != 0;
}

// Turns one row into a topic and a question for the collector. Needs a header that Header
// accepted. The whole row is checked first, and nothing is handed on if a mark in the correct
// column is bad.
void TableReader::Question(const Row& row) {
    auto& d = c_.diag();
    auto at = [&](std::int64_t col) { return Pos{row.line, col}; };
    // The first cell of each column read, as a search of the row would find it.
    cells_.assign(slotOf_.size(), nullptr);
    for (const auto& cell : row.cells)
        if (const auto it = slotOf_.find(cell.column); it != slotOf_.end() && !cells_[it->second])
            cells_[it->second] = &cell;
    // A column of 0 yields null, as does a column the row has no cell for. A column other than 0
    // must have a slot from Header, or at() throws.
    auto find = [&](std::int64_t col) { return col == 0 ? nullptr : cells_[slotOf_.at(col)]; };
    // An empty question cell is a question without text, warned of as in every format.
    const Cell* q = find(question_);
    static const Cell kEmpty;
    if (!q) q = &kEmpty;
    // list_ and numbers_ run in parallel: numbers_[i] is the header number of the answer list_[i].
    // Both are members reused from row to row, so they have to be emptied here.
    list_.clear();
    numbers_.clear();
    for (const auto& [number, col] : answers_) {
        const Cell* a = find(col);
        if (!a || a->text.empty()) continue;  // an empty cell is not an answer
        list_.push_back({a->text, false, at(col)});
        numbers_.push_back(number);
    }
    bool ok = true;
    const Cell* k = find(correct_);
    // Without a cell the view is empty, the loop below does not run, and the question goes on with
    // no answer marked.
    const std::string_view marks = k ? std::string_view(k->text) : std::string_view{};
    // A "1,3" typed into a Hungarian spreadsheet becomes the number 1.3, which a workbook
    // keeps with a decimal point: the point separates answers too.
    auto separator = [](char ch) {
        return ch == ',' || ch == ';' || ch == '.' || ch == ' ' || ch == '\t' || ch == '\r' ||
               ch == '\n';
    };
    // Splits the marks at separators and resolves them one by one: "1, C" marks answers 1 and 3. A
    // bad token clears ok but the loop goes on, so one pass reports the other bad tokens of the
    // row as well.
    for (std::size_t i = 0; i < marks.size();) {
        if (separator(marks[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < marks.size() && !separator(marks[j])) ++j;
        const std::string_view token = marks.substr(i, j - i);
        i = j;
        std::int64_t n = 0;
        // The cast comes first because isalpha and tolower are undefined for negative values,
        // which a char of a UTF-8 sequence can have.
        if (token.size() == 1 && std::isalpha(std::uint8_t(token[0]))) {
            n = std::tolower(std::uint8_t(token[0])) - 'a' + 1;
        } else if (token.size() <= 6 &&
                   token.find_first_not_of("0123456789") == std::string_view::npos) {
            // At most six digits get here, so n cannot overflow.
            for (char t : token) n = n * 10 + (t - '0');
        } else {
            d.Error("table.bad-correct",
                    "a „Helyes” oszlopban „" + Quoted(token) +
                        "” nem válasz sorszáma (1, 2…) és nem betűjele (A, B…)",
                    row.line, correct_);
            ok = false;
            continue;
        }
        // Marks name the header's numbers, not positions in list_. If answer 2 is empty, numbers_
        // is {1, 3} and the mark "3" finds index 1; the mark "2" finds 3 instead and is reported
        // as missing.
        const auto it = std::lower_bound(numbers_.begin(), numbers_.end(), n);
        const std::size_t found =
            it != numbers_.end() && *it == n ? std::size_t(it - numbers_.begin()) : numbers_.size();
        if (found == numbers_.size()) {
            d.Error("table.correct-missing",
                    "a „Helyes” oszlop a(z) " + std::string(token) +
                        ". választ jelöli, de ilyen válasz nincs a sorban",
                    row.line, correct_);
            ok = false;
            continue;
        }
        list_[found].correct = true;
    }
    // Leaves before the topic is announced, so a rejected row does not touch the collector's topic
    // either.
    if (!ok) return;
    // The topic goes to the collector ahead of its question. An empty or absent cell is passed on
    // as an empty name; with no topic column there is no call at all.
    if (topic_ != 0) {
        const Cell* t = find(topic_);
        c_.Topic(t ? std::string_view(t->text) : std::string_view{}, at(topic_));
    }
    c_.Question(q->text, at(question_), list_);
}

// Feeds a finished table through the same reader that CSV uses. The check for an empty table also
// covers one without rows, as all_of is true for an empty range.
void TableToBank(const Table& table, Collector& c) {
    TableReader reader(c);
    for (const auto& row : table.rows) reader.Add(row);
    if (std::all_of(table.rows.begin(), table.rows.end(), Blank))
        c.diag().Error("table.empty",
                       "üres táblázat: az első sor az oszlopok nevét adja (Kérdés, Válasz 1, "
                       "Válasz 2…, Helyes)",
                       1, 1);
}

namespace {

// What the libcsv callbacks share through their data pointer: the row being gathered, and the
// reader that takes it when it ends.
struct CsvState {
    explicit CsvState(Collector& c) : reader(c) {}
    TableReader reader;
    std::int64_t line = 1;  // the physical line being fed
    Row row;
    // Set once a field with visible text turns up; if it stays false, ReadCsv reports an empty
    // table.
    bool any = false;
};

// libcsv calls this when a field is complete. The text is copied, because the pointer belongs to
// the parser's buffer; a null pointer becomes empty text.
void OnField(void* s, std::size_t len, void* data) {
    auto& st = *static_cast<CsvState*>(data);
    std::string text(static_cast<const char*>(s), s ? len : 0);
    if (st.row.cells.empty()) {
        // The row starts where its first field did, however many lines that field spans.
        std::int64_t breaks = 0;
        for (char ch : text) breaks += ch == '\n';
        st.row.line = st.line - breaks;
    }
    // The size before the push plus one is the column, so columns count from 1 as Header expects.
    st.row.cells.push_back({std::move(text), std::int64_t(st.row.cells.size()) + 1});
    st.any = st.any || !TrimView(st.row.cells.back().text).empty();
}

void OnRow(int, void* data) {
    auto& st = *static_cast<CsvState*>(data);
    st.reader.Add(st.row);
    // Empty cells tell OnField that the next field starts a new row and must set its line.
    st.row.cells.clear();
}

// libcsv trims the characters this accepts around unquoted fields. Used when the tab is the
// separator, so that a tab is not counted as padding.
int IsSpaceNoTab(unsigned char c) {
    return c == ' ' ? 1 : 0;
}
int IsSpaceWithTab(unsigned char c) {
    return c == ' ' || c == '\t' ? 1 : 0;
}

// The separator of the header line: the most frequent of ; , and tab outside quotes.
char Separator(std::string_view text) {
    std::size_t semi = 0, comma = 0, tab = 0;
    bool quoted = false;
    for (char ch : text) {
        if (ch == '"') quoted = !quoted;
        if (quoted) continue;
        // Reached only outside quotes, so a line break inside a quoted header cell does not end
        // the count.
        if (ch == '\n') break;
        semi += ch == ';';
        comma += ch == ',';
        tab += ch == '\t';
    }
    if (tab > semi && tab > comma) return '\t';
    if (comma > semi) return ',';
    return ';';
}

// Where the quoted field that runs to the end of the file opens: its line and field.
std::pair<std::int64_t, std::int64_t> OpenQuote(std::string_view text, char sep) {
    std::int64_t line = 1, field = 1, openLine = 1, openField = 1;
    bool quoted = false, start = true;
    for (char ch : text) {
        if (quoted) {
            if (ch == '"') quoted = false;  // or the first of a doubled quote: it reopens next
            if (ch == '\n') ++line;
            continue;
        }
        if (ch == '"') {
            if (start) {
                openLine = line;
                openField = field;
            }
            // Cleared at the opening quote, so that when the second of a doubled quote reopens the
            // field, the recorded place stays that of the real opening.
            start = false;
            quoted = true;
        } else if (ch == sep) {
            ++field;
            start = true;
        } else if (ch == '\n') {
            ++line;
            field = 1;
            start = true;
        } else if (ch != ' ' && ch != '\t' && ch != '\r') {
            start = false;
        }
    }
    return {openLine, openField};
}

}  // namespace

// Settles the encoding, then the separator, then feeds libcsv, whose callbacks pass rows to the
// reader as they end. Rows ahead of a syntax error have therefore already been handled when the
// error is reported.
void ReadCsv(std::string_view data, Collector& c, bool tab) {
    data = cp1250::WithoutBom(data);
    // A Hungarian spreadsheet program saves CSV in Windows-1250 unless told otherwise.
    std::string converted;
    // One invalid sequence is enough to have the whole text converted. The converted string is
    // declared outside this block because data goes on pointing into it until the end of the
    // function.
    if (cp1250::FirstInvalidUtf8(data) != std::string_view::npos) {
        WarnIfWindows1252(data, c.diag());
        converted = cp1250::ToUtf8(data);
        data = converted;
    }
    char sep = tab ? '\t' : Separator(data);
    CsvState st(c);
    std::int64_t firstLine = 1;  // of what is left of data
    // "sep=;" on a line of its own: the spreadsheet program's own note of the separator.
    if (data.size() >= 5 && (data.substr(0, 4) == "sep=" || data.substr(0, 4) == "SEP=") &&
        (data.size() == 5 || data[5] == '\n' || data[5] == '\r')) {
        // The note outranks both the guess from the header and the tab argument.
        sep = data[4];
        data.remove_prefix(std::min(data.find('\n') + 1, data.size()));
        st.line = firstLine = 2;
    }
    csv_parser p;
    // Strict mode makes csv_parse stop at a misplaced quote, and the strict finish makes csv_fini
    // fail on a quoted field still open; both checks below depend on these flags.
    if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        c.diag().Error("csv.init", "a CSV-olvasó nem indítható");
        return;
    }
    // Frees the parser's buffers on every return from here on; p itself lives on the stack.
    std::unique_ptr<csv_parser, void (*)(csv_parser*)> guard(&p, csv_free);
    csv_set_delim(&p, static_cast<unsigned char>(sep));
    csv_set_space_func(&p, sep == '\t' ? IsSpaceNoTab : IsSpaceWithTab);
    // Fed a line at a time, so that every field and row knows its line.
    std::size_t i = 0;
    while (i < data.size()) {
        // The last line may lack a line break; find then gives npos, and min brings it back to the
        // last byte. In "a;b\nc" the pieces are four bytes and one byte long.
        const std::size_t nl = std::min(data.find('\n', i), data.size() - 1);
        const std::size_t len = nl - i + 1;
        // A count short of len means the parser stopped inside this line. The field at fault is
        // the one after those already gathered in the row.
        if (csv_parse(&p, data.data() + i, len, OnField, OnRow, &st) != len) {
            c.diag().Error("csv.syntax",
                           "hibás CSV: idézőjel egy idézőjel nélküli mezőben, vagy a záró "
                           "idézőjel után nem elválasztó áll",
                           st.line, std::int64_t(st.row.cells.size()) + 1);
            return;
        }
        // Raised after the line has been parsed, since OnField reads it during the call.
        ++st.line;
        i = nl + 1;
    }
    // Also delivers a last row that has no line break after it, which is why it takes the
    // callbacks.
    if (csv_fini(&p, OnField, OnRow, &st) != 0) {
        // Named where it opens: the end of the file may be far from it.
        const auto [line, field] = OpenQuote(data, sep);
        c.diag().Error("csv.unclosed-quote",
                       "az itt nyitott idézőjeles mező a fájl végéig nincs lezárva",
                       line + firstLine - 1, field);
        return;
    }
    if (!st.any)
        c.diag().Error("table.empty",
                       "üres táblázat: az első sor az oszlopok nevét adja (Kérdés, Válasz 1, "
                       "Válasz 2…, Helyes)",
                       1, 1);
}

namespace {

// Appends one field, quoted only where needed. Blanks at either end need quotes because libcsv
// would trim them from a bare field. Quotes inside are doubled: say "hi" is written as "say
// ""hi""".
void Field(std::string& out, std::string_view utf8, char sep) {
    bool quote = utf8.empty() ? false
                              : (utf8.front() == ' ' || utf8.front() == '\t' ||
                                 utf8.back() == ' ' || utf8.back() == '\t');
    for (char ch : utf8) quote = quote || ch == sep || ch == '"' || ch == '\r' || ch == '\n';
    if (!quote) {
        out += utf8;
        return;
    }
    out += '"';
    for (char ch : utf8) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
}

}  // namespace

// Writes the bank as UTF-8 CSV with the columns ReadCsv recognises. What would be lost or changed
// on reading back is warned of in d, and the text is returned regardless.
std::string WriteCsv(const Forras& bank, Diagnostics& d) {
    constexpr char sep = ';';
    std::size_t columns = 0, size = 0;
    for (const auto& q : bank.kerdesek) {
        // The question with the most answers sets the number of answer columns for the whole
        // table.
        columns = std::max(columns, q.valaszok.size());
        size += q.szoveg.size() + 16;
        for (const auto& a : q.valaszok) size += a.szoveg.size() + 4;
    }
    std::string out;
    // An estimate to spare reallocations, not a limit: the extra quarter leaves room for letters
    // that grow when decoded to UTF-8.
    out.reserve(size + size / 4 + 64);
    out += "\xEF\xBB\xBFTéma;Kérdés";
    for (std::size_t a = 0; a < columns; ++a) out += ";Válasz " + std::to_string(a + 1);
    out += ";Helyes\r\n";

    // The index of each topic's first question; the number of questions stands for "none".
    std::vector<std::size_t> first(bank.temak.size(), bank.kerdesek.size());
    for (std::size_t q = 0; q < bank.kerdesek.size(); ++q) {
        const auto t = bank.kerdesek[q].tema;
        if (t >= 0 && std::size_t(t) < first.size() &&
            first[std::size_t(t)] == bank.kerdesek.size())
            first[std::size_t(t)] = q;
    }
    // The keys are views of the names in bank, which stays unchanged during the call.
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t t = 0; t < bank.temak.size(); ++t) {
        if (first[t] == bank.kerdesek.size())
            d.Warning("export.empty-topic", TopicPlace(bank, t) +
                                                " kérdés nélküli: a CSV csak a kérdések sorain át "
                                                "ismeri a témaköröket, kimarad");
        else if (t > 0 && first[t] < first[t - 1])
            d.Warning("export.topic-order", TopicPlace(bank, t) +
                                                " kérdései egy korábbi témakör kérdései előtt "
                                                "kezdődnek: visszaolvasva más sorszámot kap");
        if (bank.temak[t].nev.empty())
            d.Warning("export.topic-name", TopicPlace(bank, t) +
                                               " neve üres: visszaolvasva az alapértelmezett "
                                               "témakörbe kerül");
        if (HasLoneBreak(bank.temak[t].nev))
            d.Warning("export.line-break", TopicPlace(bank, t) +
                                               " neve magányos CR vagy LF sortörést tartalmaz; a "
                                               "CSV CR LF-ként adja vissza");
        if (!seen.emplace(bank.temak[t].nev, t).second)
            d.Warning("export.duplicate-topic",
                      TopicPlace(bank, t) +
                          " neve egy korábbi témakörével azonos: visszaolvasva a kettő összeolvad");
    }
    // Decoded once here, as a topic's name is repeated on the row of every question it has.
    std::vector<std::string> topicNames(bank.temak.size());
    for (std::size_t t = 0; t < bank.temak.size(); ++t)
        topicNames[t] = cp1250::Decode(bank.temak[t].nev);

    for (std::size_t qi = 0; qi < bank.kerdesek.size(); ++qi) {
        const auto& q = bank.kerdesek[qi];
        // Keeps the index into topicNames within bounds.
        if (q.tema < 0 || std::size_t(q.tema) >= bank.temak.size()) continue;
        if (q.szoveg.empty()) {
            d.Warning("export.empty-text",
                      QuestionPlace(qi) + " szövege üres: a CSV-ben az üres kérdés hiba, kimarad");
            continue;
        }
        if (HasLoneBreak(q.szoveg))
            d.Warning("export.line-break",
                      QuestionPlace(qi) +
                          " magányos CR vagy LF sortörést tartalmaz; a CSV CR LF-ként "
                          "adja vissza");
        Field(out, topicNames[std::size_t(q.tema)], sep);
        out += sep;
        Field(out, cp1250::Decode(q.szoveg), sep);
        std::string right;
        for (std::size_t a = 0; a < columns; ++a) {
            out += sep;
            // The separator is already out, so a question with fewer answers gets empty cells and
            // its marks still land under "Helyes".
            if (a >= q.valaszok.size()) continue;
            const auto& v = q.valaszok[a];
            if (v.szoveg.empty())
                d.Warning("export.empty-answer",
                          AnswerPlace(qi, a) + " üres: a CSV-ben az üres cella nem válasz");
            if (HasLoneBreak(v.szoveg))
                d.Warning("export.line-break", AnswerPlace(qi, a) +
                                                   " magányos LF sortörést tartalmaz; a CSV CR "
                                                   "LF-ként adja vissza");
            Field(out, cp1250::Decode(v.szoveg), sep);
            // Marks are the header's answer numbers with a space between, as in "1 3". Question
            // splits at spaces, and digits and spaces need no quoting, so the cell is appended
            // without Field.
            if (v.helyes()) right += (right.empty() ? "" : " ") + std::to_string(a + 1);
        }
        out += sep;
        out += right;
        out += "\r\n";
    }
    return out;
}

}  // namespace vemsa::formats::detail
