// The first sheet of an XLSX or ODS workbook as a table: libzip opens the container,
// pugixml reads its XML parts. What a container may unpack is bounded, so that a small file
// that inflates to gigabytes is refused rather than followed.
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <pugixml.hpp>

#include "bank/codepage.h"
#include "formats/internal.h"

namespace vemsa::formats::detail {

namespace {

// Unpacked bytes allowed for packed ones: generous for text, which packs about tenfold, and
// far below what a zip bomb asks for. Applied to the workbook and to each part by its own
// packed size, so that a part of dense XML cannot borrow the allowance of incompressible
// padding beside it: its parsed form takes some twenty times its size.
std::uint64_t UnpackBudget(std::uint64_t packed) {
    return std::min<std::uint64_t>(2ull << 30, (16ull << 20) + 32ull * packed);
}

// Text the cells of a sheet may add up to, and cells with text an ODS sheet may expand to:
// a shared string or a repeated cell names one text many times, so a small file could ask
// for gigabytes of copies. Both grow with the unpacked XML, so that reading a workbook costs
// a small multiple of what it unpacks to, and are checked before anything is copied.
constexpr std::uint64_t kMaxSheetText = 512ull << 20;
struct SheetBudget {
    std::uint64_t text, cells;
};
SheetBudget BudgetFor(std::uint64_t unpacked) {
    return {std::min<std::uint64_t>(kMaxSheetText, (16ull << 20) + 4 * unpacked),
            (1ull << 20) + unpacked / 16};
}

// "12 345 678": a limit a teacher reads in a message.
std::string Grouped(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

void SheetTooLarge(Diagnostics& d, const SheetBudget& b, std::int64_t row, std::int64_t col) {
    d.Error("sheet.too-large",
            "a munkalap cellái itt már " + Grouped(b.text >> 20) +
                " MiB-nál több szöveget adnának (egy közös vagy ismétlődő szöveg sokszor "
                "szerepel; ebből a munkafüzetből legfeljebb 16 MiB és a kibontott XML "
                "négyszerese olvasható): ez nem kérdéstáblázat",
            row, col);
}

class Zip {
  public:
    Zip(std::string_view data, Diagnostics& d) : d_(d), budget_(UnpackBudget(data.size())) {
        // The zip library takes an empty file for an empty archive, and would name a missing part.
        if (data.empty()) {
            d_.Error("zip.open", "a fájl üres: nem munkafüzet");
            return;
        }
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* src = zip_source_buffer_create(data.data(), data.size(), 0, &error);
        if (src) {
            zip_ = zip_open_from_source(src, ZIP_RDONLY, &error);
            if (!zip_) zip_source_free(src);
        }
        // The library's own words for why (in English), after ours.
        const std::string why = zip_ ? std::string() : zip_error_strerror(&error);
        zip_error_fini(&error);
        if (!zip_)
            d_.Error("zip.open",
                     "a fájl nem munkafüzet: nem olvasható zip tárolóként (" + why + ")");
    }
    ~Zip() {
        if (zip_) zip_discard(zip_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool ok() const { return zip_ != nullptr; }
    bool Has(const std::string& name) const {
        return zip_ && zip_name_locate(zip_, name.c_str(), 0) >= 0;
    }

    // The whole entry, or false with an error (missing, damaged, or over the budget).
    bool Read(const std::string& name, std::string& out) {
        out.clear();
        const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
        if (index < 0) {
            d_.Error("zip.missing", "a munkafüzetből hiányzik a(z) " + name + " rész");
            return false;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        std::uint64_t allowed = budget_;
        if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) == 0 &&
            (st.valid & ZIP_STAT_COMP_SIZE))
            allowed = std::min(allowed, UnpackBudget(st.comp_size));
        // Room for the size the archive gives, within what it may unpack to: a part grown
        // by doubling would take twice its size at its peak.
        if (st.valid & ZIP_STAT_SIZE)
            out.reserve(std::size_t(std::min<std::uint64_t>(st.size, allowed)));
        zip_file_t* f = zip_fopen_index(zip_, zip_uint64_t(index), 0);
        if (!f) {
            d_.Error("zip.damaged", "a munkafüzet " + name + " része nem bontható ki");
            return false;
        }
        char buf[65536];
        bool ok = true;
        std::uint64_t read = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(f, buf, sizeof buf);
            if (n < 0) {
                d_.Error("zip.damaged", "a munkafüzet " + name + " része sérült");
                ok = false;
                break;
            }
            if (n == 0) break;
            if (std::uint64_t(n) > budget_ || read + std::uint64_t(n) > allowed) {
                const std::uint64_t limit = std::min(used_ + budget_, used_ - read + allowed);
                d_.Error("zip.too-large", "a munkafüzet kibontva " + std::to_string(limit >> 20) +
                                              " MiB-nál többre nőne (zip-bomba?): ennyi szöveg nem "
                                              "kérdésbank, a fájlt nem "
                                              "bontom ki tovább");
                ok = false;
                break;
            }
            budget_ -= std::uint64_t(n);
            used_ += std::uint64_t(n);
            read += std::uint64_t(n);
            out.append(buf, std::size_t(n));
        }
        zip_fclose(f);
        return ok;
    }

  private:
    Diagnostics& d_;
    zip_t* zip_ = nullptr;
    std::uint64_t budget_;
    std::uint64_t used_ = 0;
};

std::string_view Local(const char* name) {
    const std::string_view s = name;
    const std::size_t colon = s.find(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

pugi::xml_node Child(pugi::xml_node n, std::string_view local) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && Local(c.name()) == local) return c;
    return {};
}

pugi::xml_node Next(pugi::xml_node n, std::string_view local) {
    for (pugi::xml_node c = n.next_sibling(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && Local(c.name()) == local) return c;
    return {};
}

const char* Attr(pugi::xml_node n, std::string_view local) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (Local(a.name()) == local) return a.value();
    return "";
}

bool Parse(pugi::xml_document& doc, std::string_view xml, const std::string& part, Diagnostics& d) {
    const auto r =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                        pugi::encoding_utf8);
    if (!r) {
        d.Error("xml.syntax", "a munkafüzet " + part + " része hibás XML: " + XmlProblem(r.status));
        return false;
    }
    return true;
}

// "_x000D_" and the like: how the spreadsheet format writes characters XML cannot carry.
std::string DecodeX(std::string s) {
    if (s.find("_x") == std::string::npos) return s;
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            char32_t cp = 0;
            bool hex = true;
            for (std::size_t k = 2; k < 6 && hex; ++k) {
                const char c = s[i + k];
                hex = std::isxdigit(std::uint8_t(c)) != 0;
                cp = cp * 16 + char32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            }
            if (hex && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0) {
                cp1250::AppendUtf8(out, cp);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The text of a shared or inline string: its <t>, or the <t>s of its runs.
std::string StringItem(pugi::xml_node si) {
    std::string out;
    for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const auto name = Local(c.name());
        if (name == "t")
            out += c.text().get();
        else if (name == "r")
            out += Child(c, "t").text().get();
    }
    return DecodeX(std::move(out));
}

// "BC12" -> 55; 0 when there are no letters.
std::int64_t ColumnOf(std::string_view ref) {
    std::int64_t col = 0;
    for (char c : ref) {
        if (c >= 'A' && c <= 'Z')
            col = col * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            col = col * 26 + (c - 'a' + 1);
        else
            break;
        if (col > 1'000'000) return 0;
    }
    return col;
}

std::int64_t Number(const char* s, std::int64_t fallback) {
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    return end == s || v <= 0 || v > 100'000'000 ? fallback : std::int64_t(v);
}

std::string Dir(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// "../x" and "./x" out of a relationship's target.
std::string Resolve(const std::string& base, std::string target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    std::string dir = base;
    while (target.substr(0, 3) == "../") {
        target.erase(0, 3);
        if (!dir.empty()) dir.pop_back();
        dir = Dir(dir);
    }
    while (target.substr(0, 2) == "./") target.erase(0, 2);
    return dir + target;
}

void SetSheet(Diagnostics& d, const std::string& sheet) {
    for (auto& item : d.items())
        if (item.sheet.empty() && item.line > 0) item.sheet = sheet;
}

}  // namespace

namespace {

// The shared strings a sheet names, each kept once, by their index in the workbook's list.
struct SharedStrings {
    std::vector<std::uint64_t> index;  // ascending
    std::vector<std::string> text;
    const std::string* Find(std::uint64_t i) const {
        const auto it = std::lower_bound(index.begin(), index.end(), i);
        return it == index.end() || *it != i ? nullptr : &text[std::size_t(it - index.begin())];
    }
};

pugi::xml_node SheetRows(const pugi::xml_document& ws) {
    return Child(Child(Child(ws, "worksheet"), "sheetData"), "row");
}

// A cell's shared string index, or false where its value is none.
bool SharedIndex(pugi::xml_node cell, std::uint64_t& i) {
    const char* v = Child(cell, "v").text().get();
    char* end = nullptr;
    i = std::strtoull(v, &end, 10);
    return end != v && i < std::numeric_limits<std::uint64_t>::max();
}

// The shared strings the sheet's cells name, in ascending order.
std::vector<std::uint64_t> Named(const pugi::xml_document& ws) {
    std::vector<std::uint64_t> out;
    for (pugi::xml_node r = SheetRows(ws); r; r = Next(r, "row"))
        for (pugi::xml_node cell = Child(r, "c"); cell; cell = Next(cell, "c")) {
            std::uint64_t i = 0;
            if (std::string_view(Attr(cell, "t")) == "s" && SharedIndex(cell, i)) out.push_back(i);
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Calls item(span) for each <si> directly inside the root <sst>, from a scan of the tags
// rather than a tree: a list may hold millions of strings the sheet never names, and the
// tree of an empty one takes ten times its text. item returns false to stop. False where
// the tags do not nest.
template <class Fn>
bool SharedItems(std::string_view x, Fn&& item) {
    constexpr auto npos = std::string_view::npos;
    std::size_t depth = 0, start = 0;
    bool root = false, sst = false, si = false;
    // Past a quoted attribute value or a bracketed declaration, to the '>' that ends a markup.
    auto close = [&x](std::size_t j) {
        char quote = 0;
        int brackets = 0;
        for (; j < x.size(); ++j) {
            const char ch = x[j];
            if (quote) {
                if (ch == quote) quote = 0;
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
            } else if (ch == '[') {
                ++brackets;
            } else if (ch == ']') {
                --brackets;
            } else if (ch == '>' && brackets <= 0) {
                return j;
            }
        }
        return std::string_view::npos;
    };
    for (std::size_t i = x.find('<'); i != npos; i = x.find('<', i)) {
        const std::size_t at = i;
        const std::string_view rest = x.substr(i);
        std::string_view until;
        if (rest.starts_with("<?"))
            until = "?>";
        else if (rest.starts_with("<!--"))
            until = "-->";
        else if (rest.starts_with("<![CDATA["))
            until = "]]>";
        if (!until.empty()) {
            const std::size_t e = x.find(until, i);
            if (e == npos) return false;
            i = e + until.size();
            continue;
        }
        const std::size_t j = close(i + 1);
        if (j == npos) return false;
        i = j + 1;
        if (rest.starts_with("<!")) continue;  // a document type
        const bool end = rest.size() > 1 && rest[1] == '/';
        const bool empty = !end && x[j - 1] == '/';
        std::string_view name = x.substr(at + (end ? 2 : 1), j - at - (end ? 2 : 1));
        name = name.substr(0, name.find_first_of(" \t\r\n/"));
        if (const auto colon = name.find(':'); colon != npos) name.remove_prefix(colon + 1);
        if (end) {
            if (depth == 0) return false;
            if (--depth == 1 && si) {
                si = false;
                if (!item(x.substr(start, i - start))) return true;
            }
            continue;
        }
        if (depth == 0) {
            if (root) return false;
            root = true;
            sst = name == "sst";
        } else if (depth == 1 && sst && name == "si") {
            start = at;
            si = true;
            if (empty) {
                si = false;
                if (!item(x.substr(start, i - start))) return true;
            }
        }
        if (!empty) ++depth;
    }
    return depth == 0;
}

// The named strings of the list, read a run of items at a time, so that only a bounded tree
// is ever built.
bool ReadShared(std::string_view xml, const std::vector<std::uint64_t>& named, SharedStrings& out,
                Diagnostics& d) {
    const std::string part = "xl/sharedStrings.xml";
    std::uint64_t next = 0;  // index of the next item
    std::size_t want = 0;    // in named
    std::size_t runStart = 0, runEnd = 0;
    std::uint64_t runFirst = 0;  // index of the run's first item
    bool failed = false;
    auto flush = [&] {
        if (runEnd == runStart) return true;
        const std::uint64_t first = runFirst;
        const std::string_view run = xml.substr(runStart, runEnd - runStart);
        runStart = runEnd;
        if (want == named.size() || named[want] >= next) return true;  // none of it named
        pugi::xml_document doc;
        const auto r = doc.load_buffer(
            run.data(), run.size(),
            pugi::parse_default | pugi::parse_fragment | pugi::parse_ws_pcdata_single,
            pugi::encoding_utf8);
        if (!r) {
            d.Error("xml.syntax",
                    "a munkafüzet " + part + " része hibás XML: " + XmlProblem(r.status));
            return false;
        }
        std::uint64_t k = first;
        for (pugi::xml_node si = doc.first_child(); si; si = si.next_sibling()) {
            if (si.type() != pugi::node_element || Local(si.name()) != "si") continue;
            while (want < named.size() && named[want] < k) ++want;
            if (want < named.size() && named[want] == k) {
                out.index.push_back(k);
                out.text.push_back(StringItem(si));
                ++want;
            }
            ++k;
        }
        return true;
    };
    const bool nested = SharedItems(xml, [&](std::string_view span) {
        const std::size_t at = std::size_t(span.data() - xml.data());
        if (runEnd == runStart) {
            runStart = at;
            runFirst = next;
        }
        runEnd = at + span.size();
        ++next;
        if (runEnd - runStart >= (1u << 20) && !flush()) return !(failed = true);
        return !named.empty() && named.back() >= next;
    });
    if (failed || !flush()) return false;
    if (!nested) {
        d.Error("xml.syntax",
                "a munkafüzet " + part + " része hibás XML: a címkék nem zárulnak rendben");
        return false;
    }
    return true;
}

void SheetToBank(const pugi::xml_document& ws, const SharedStrings& shared, SheetBudget budget,
                 const std::string& sheetName, Collector& c) {
    auto& d = c.diag();
    Table table;
    table.sheet = sheetName;
    std::int64_t rowNo = 0;
    std::uint64_t bytes = 0;
    for (pugi::xml_node r = SheetRows(ws); r; r = Next(r, "row")) {
        rowNo = Number(Attr(r, "r"), rowNo + 1);
        Row row;
        row.line = rowNo;
        std::int64_t col = 0;
        for (pugi::xml_node cell = Child(r, "c"); cell; cell = Next(cell, "c")) {
            const std::int64_t ref = ColumnOf(Attr(cell, "r"));
            col = ref > 0 ? ref : col + 1;
            const std::string_view type = Attr(cell, "t");
            std::string text;
            std::uint64_t i = 0;
            const std::string* named = nullptr;
            if (type == "inlineStr") {
                text = StringItem(Child(cell, "is"));
            } else if (type == "s") {
                if (!SharedIndex(cell, i) || !(named = shared.Find(i))) {
                    d.Error("xlsx.shared-string",
                            "a cella egy nem létező közös szövegre hivatkozik", rowNo, col);
                    continue;
                }
            } else {
                text = DecodeX(Child(cell, "v").text().get());
            }
            // Counted before a shared string is copied into its cell.
            bytes += named ? named->size() : text.size();
            if (bytes > budget.text) {
                SheetTooLarge(d, budget, rowNo, col);
                SetSheet(d, table.sheet);
                return;
            }
            if (named) text = *named;
            if (!text.empty()) row.cells.push_back({std::move(text), col});
        }
        if (!row.cells.empty()) table.rows.push_back(std::move(row));
    }
    TableToBank(table, c);
    SetSheet(d, table.sheet);
}

// The sheet's cells with the strings it names from the shared strings' XML.
void SheetWithShared(const pugi::xml_document& ws, std::uint64_t sheetSize,
                     std::string_view sharedXml, const std::string& sheetName, Collector& c) {
    SharedStrings shared;
    const auto named = Named(ws);
    if (!named.empty() && !sharedXml.empty() && !ReadShared(sharedXml, named, shared, c.diag()))
        return;
    SheetToBank(ws, shared, BudgetFor(sheetSize + sharedXml.size()), sheetName, c);
}

}  // namespace

void ReadXlsx(std::string_view data, Collector& c) {
    auto& d = c.diag();
    Zip zip(data, d);
    if (!zip.ok()) return;
    std::string xml;
    std::string sheetPath = "xl/worksheets/sheet1.xml", sheetName;
    // The first sheet is the workbook's first <sheet>, found through its relationship.
    if (zip.Has("xl/workbook.xml")) {
        pugi::xml_document wb;
        if (!zip.Read("xl/workbook.xml", xml) || !Parse(wb, xml, "xl/workbook.xml", d)) return;
        const pugi::xml_node sheet = Child(Child(Child(wb, "workbook"), "sheets"), "sheet");
        sheetName = Attr(sheet, "name");
        const std::string id = Attr(sheet, "id");
        if (!id.empty() && zip.Has("xl/_rels/workbook.xml.rels")) {
            pugi::xml_document rels;
            if (!zip.Read("xl/_rels/workbook.xml.rels", xml) ||
                !Parse(rels, xml, "xl/_rels/workbook.xml.rels", d))
                return;
            for (pugi::xml_node r = Child(Child(rels, "Relationships"), "Relationship"); r;
                 r = Next(r, "Relationship"))
                if (id == Attr(r, "Id")) sheetPath = Resolve("xl/", Attr(r, "Target"));
        }
    }
    // The sheet first: of the shared strings, only those it names are read.
    pugi::xml_document ws;
    if (!zip.Read(sheetPath, xml) || !Parse(ws, xml, sheetPath, d)) return;
    const std::uint64_t sheetSize = xml.size();
    xml = {};
    if (!Named(ws).empty() && zip.Has("xl/sharedStrings.xml") &&
        !zip.Read("xl/sharedStrings.xml", xml))
        return;
    SheetWithShared(ws, sheetSize, xml, sheetName.empty() ? "1" : sheetName, c);
}

void ReadXlsxSheet(std::string_view xml, std::string_view sharedXml, const std::string& sheetName,
                   const std::string& part, Collector& c) {
    pugi::xml_document ws;
    if (!Parse(ws, xml, part, c.diag())) return;
    SheetWithShared(ws, xml.size(), sharedXml, sheetName, c);
}

namespace {

// The node after `c` in document order within `root`, not entering c's children.
pugi::xml_node After(pugi::xml_node c, pugi::xml_node root) {
    while (c != root && !c.next_sibling()) c = c.parent();
    return c == root ? pugi::xml_node() : c.next_sibling();
}

// An ODS cell's text: its paragraphs on separate lines, with the format's spaces, tabs and
// line breaks. A loop, not recursion: spans may nest as deep as a file likes. Stops once past
// `limit` bytes: a run of <text:s text:c="1000"/> makes a thousand blanks of 22 bytes.
void OdsText(pugi::xml_node n, std::string& out, std::size_t limit) {
    for (pugi::xml_node c = n.first_child(); c && out.size() <= limit;) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        } else if (c.type() == pugi::node_element) {
            const auto name = Local(c.name());
            if (name == "s") {
                const std::int64_t count = std::min<std::int64_t>(Number(Attr(c, "c"), 1), 1000);
                out.append(std::size_t(count), ' ');
            } else if (name == "tab") {
                out += '\t';
            } else if (name == "line-break") {
                out += '\n';
            } else if (name == "annotation" || name == "note") {
                // A comment on the cell is not its text.
            } else if (c.first_child()) {
                c = c.first_child();
                continue;
            }
        }
        c = After(c, n);
    }
}

std::string OdsCell(pugi::xml_node cell, std::size_t limit) {
    std::string out;
    bool first = true;
    for (pugi::xml_node p = cell.first_child(); p && out.size() <= limit; p = p.next_sibling()) {
        if (p.type() != pugi::node_element || Local(p.name()) != "p") continue;
        if (!first) out += '\n';
        first = false;
        OdsText(p, out, limit);
    }
    if (first) out = Attr(cell, "value");
    return out;
}

// The largest repeat a sheet can have: no spreadsheet has rows or columns beyond it.
constexpr std::int64_t kMaxRepeat = 100'000'000;

class OdsRows {
  public:
    OdsRows(Table& t, Diagnostics& d, SheetBudget budget) : t_(t), d_(d), budget_(budget) {}

    // Rows inside row groups, however deeply nested, without recursion.
    bool Walk(pugi::xml_node n) {
        for (pugi::xml_node c = n.first_child(); c;) {
            if (c.type() == pugi::node_element) {
                const auto name = Local(c.name());
                if (name == "table-row") {
                    if (!RowOf(c)) return false;
                } else if ((name == "table-header-rows" || name == "table-row-group" ||
                            name == "table-rows") &&
                           c.first_child()) {
                    c = c.first_child();
                    continue;
                }
            }
            c = After(c, n);
        }
        return true;
    }

  private:
    // How many times a row or cell stands, or 0 with an error where no sheet could have it.
    std::int64_t Repeat(pugi::xml_node n, const char* attr, std::int64_t col) {
        const char* s = Attr(n, attr);
        char* end = nullptr;
        const long long v = std::strtoll(s, &end, 10);
        if (end == s || v <= 0) return 1;
        if (v <= kMaxRepeat) return v;
        d_.Error("ods.repeat",
                 std::string("a(z) table:") + attr + " értéke " + Quoted(s, 20) + ", több mint " +
                     Grouped(kMaxRepeat) + ": ekkora munkalap nincs, a fájl sérült",
                 next_, col);
        return 0;
    }

    // Every bound is checked with the row's repeat before a cell is copied: an 892-byte
    // file can name half a billion cells.
    bool RowOf(pugi::xml_node r) {
        const std::int64_t repeat = Repeat(r, "number-rows-repeated", 1);
        if (repeat == 0) return false;
        Row row;
        row.line = next_;
        std::int64_t col = 1;
        std::uint64_t rowBytes = 0;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const auto name = Local(c.name());
            if (name != "table-cell" && name != "covered-table-cell") continue;
            const std::int64_t times = Repeat(c, "number-columns-repeated", col);
            if (times == 0) return false;
            // Empty cells repeat to the sheet's edge and cost nothing.
            std::string text = OdsCell(c, std::size_t(budget_.text - bytes_ - rowBytes));
            if (!text.empty()) {
                // Text repeated that far is no table.
                if (times > 1024 || col + times > 1'000'000)
                    return Limit(col, "1024 cellánál többször");
                if (repeat > 1024) return Limit(col, "1024 sornál többször");
                const std::uint64_t cells = row.cells.size() + std::uint64_t(times);
                const std::uint64_t bytes = rowBytes + text.size() * std::uint64_t(times);
                if (cells_ + cells * std::uint64_t(repeat) > budget_.cells) return TooMany(col);
                if (bytes_ + bytes * std::uint64_t(repeat) > budget_.text) return TooLarge(col);
                rowBytes = bytes;
                for (std::int64_t k = 0; k < times; ++k) row.cells.push_back({text, col + k});
            }
            col += times;
        }
        if (row.cells.empty()) {
            next_ += repeat;
            return true;
        }
        bytes_ += rowBytes * std::uint64_t(repeat);
        cells_ += row.cells.size() * std::uint64_t(repeat);
        for (std::int64_t k = 0; k < repeat; ++k) {
            row.line = next_++;
            t_.rows.push_back(row);
        }
        return true;
    }

    bool Limit(std::int64_t col, const char* how) {
        d_.Error("ods.too-large",
                 std::string("a munkalap egy szöveges cellát vagy sort ") + how +
                     " ismétel: ez nem kérdéstáblázat",
                 next_, col);
        return false;
    }

    bool TooMany(std::int64_t col) {
        d_.Error("ods.too-large",
                 "a munkalap ismétlődő cellái itt már több mint " + Grouped(budget_.cells) +
                     " szöveges cellát adnának (ennyi olvasható ebből a munkafüzetből): ez nem "
                     "kérdéstáblázat",
                 next_, col);
        return false;
    }

    bool TooLarge(std::int64_t col) {
        SheetTooLarge(d_, budget_, next_, col);
        return false;
    }

    Table& t_;
    Diagnostics& d_;
    SheetBudget budget_;
    std::int64_t next_ = 1;
    std::uint64_t cells_ = 0;
    std::uint64_t bytes_ = 0;  // text of the cells taken so far
};

}  // namespace

void ReadOds(std::string_view data, Collector& c) {
    Zip zip(data, c.diag());
    if (!zip.ok()) return;
    std::string xml;
    if (!zip.Read("content.xml", xml)) return;
    ReadOdsContent(xml, c);
}

void ReadOdsContent(std::string_view xml, Collector& c) {
    auto& d = c.diag();
    pugi::xml_document doc;
    if (!Parse(doc, xml, "content.xml", d)) return;
    const pugi::xml_node sheet =
        Child(Child(Child(Child(doc, "document-content"), "body"), "spreadsheet"), "table");
    if (!sheet) {
        d.Error("ods.no-sheet", "a munkafüzetben nincs munkalap");
        return;
    }
    Table table;
    table.sheet = Attr(sheet, "name");
    if (table.sheet.empty()) table.sheet = "1";
    if (!OdsRows(table, d, BudgetFor(xml.size())).Walk(sheet)) {
        SetSheet(d, table.sheet);
        return;
    }
    TableToBank(table, c);
    SetSheet(d, table.sheet);
}

}  // namespace vemsa::formats::detail
