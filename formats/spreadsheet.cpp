// The first sheet of an XLSX or ODS workbook as a table: libzip opens the container,
// pugixml reads its XML parts. What a container may unpack is bounded, so that a small file
// that inflates to gigabytes is refused rather than followed.
#include <zip.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <limits>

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

// Text the cells of a sheet may add up to. A sheet can name one long text many times (a
// shared string, a repeated cell), so a small file could ask for terabytes of copies.
constexpr std::uint64_t kMaxSheetText = 512ull << 20;

void SheetTooLarge(Diagnostics& d, std::int64_t row, std::int64_t col) {
    d.Error("sheet.too-large",
            "a munkalap cellái együtt " + std::to_string(kMaxSheetText >> 20) +
                " MiB-nál több szöveget adnának: ez nem kérdéstáblázat",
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
            d_.Error("zip.open", "a fájl nem munkafüzet: nem olvasható zip tárolóként (" + why + ")");
    }
    ~Zip() {
        if (zip_) zip_discard(zip_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool ok() const { return zip_ != nullptr; }
    bool Has(const std::string& name) const { return zip_ && zip_name_locate(zip_, name.c_str(), 0) >= 0; }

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
        if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_SIZE))
            allowed = std::min(allowed, UnpackBudget(st.comp_size));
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
                d_.Error("zip.too-large",
                         "a munkafüzet kibontva " + std::to_string(limit >> 20) +
                             " MiB-nál többre nőne (zip-bomba?): ennyi szöveg nem kérdésbank, a fájlt nem "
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
    const auto r = doc.load_buffer(xml.data(), xml.size(),
                                   pugi::parse_default | pugi::parse_ws_pcdata_single,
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
        if (name == "t") out += c.text().get();
        else if (name == "r") out += Child(c, "t").text().get();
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
    std::vector<std::string> shared;
    if (zip.Has("xl/sharedStrings.xml")) {
        pugi::xml_document sst;
        if (!zip.Read("xl/sharedStrings.xml", xml) || !Parse(sst, xml, "xl/sharedStrings.xml", d))
            return;
        for (pugi::xml_node si = Child(Child(sst, "sst"), "si"); si; si = Next(si, "si"))
            shared.push_back(StringItem(si));
    }
    if (!zip.Read(sheetPath, xml)) return;
    ReadXlsxSheet(xml, shared, sheetName.empty() ? "1" : sheetName, sheetPath, c);
}

void ReadXlsxSheet(std::string_view xml, const std::vector<std::string>& shared,
                   const std::string& sheetName, const std::string& part, Collector& c) {
    auto& d = c.diag();
    pugi::xml_document ws;
    if (!Parse(ws, xml, part, d)) return;
    Table table;
    table.sheet = sheetName;
    std::int64_t rowNo = 0;
    std::uint64_t bytes = 0;
    for (pugi::xml_node r = Child(Child(Child(ws, "worksheet"), "sheetData"), "row"); r;
         r = Next(r, "row")) {
        rowNo = Number(Attr(r, "r"), rowNo + 1);
        Row row;
        row.line = rowNo;
        std::int64_t col = 0;
        for (pugi::xml_node cell = Child(r, "c"); cell; cell = Next(cell, "c")) {
            const std::int64_t ref = ColumnOf(Attr(cell, "r"));
            col = ref > 0 ? ref : col + 1;
            const std::string_view type = Attr(cell, "t");
            std::string text;
            if (type == "inlineStr") {
                text = StringItem(Child(cell, "is"));
            } else if (type == "s") {
                const char* v = Child(cell, "v").text().get();
                char* end = nullptr;
                const unsigned long long i = std::strtoull(v, &end, 10);
                if (end == v || i >= shared.size()) {
                    d.Error("xlsx.shared-string",
                            "a cella egy nem létező közös szövegre hivatkozik", rowNo, col);
                    continue;
                }
                text = shared[std::size_t(i)];
            } else {
                text = DecodeX(Child(cell, "v").text().get());
            }
            bytes += text.size();
            if (bytes > kMaxSheetText) {
                SheetTooLarge(d, rowNo, col);
                SetSheet(d, table.sheet);
                return;
            }
            if (!text.empty()) row.cells.push_back({std::move(text), col});
        }
        if (!row.cells.empty()) table.rows.push_back(std::move(row));
    }
    TableToBank(table, c);
    SetSheet(d, table.sheet);
}

namespace {

// The node after `c` in document order within `root`, not entering c's children.
pugi::xml_node After(pugi::xml_node c, pugi::xml_node root) {
    while (c != root && !c.next_sibling()) c = c.parent();
    return c == root ? pugi::xml_node() : c.next_sibling();
}

// An ODS cell's text: its paragraphs on separate lines, with the format's spaces, tabs and
// line breaks. A loop, not recursion: spans may nest as deep as a file likes.
void OdsText(pugi::xml_node n, std::string& out) {
    for (pugi::xml_node c = n.first_child(); c;) {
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

std::string OdsCell(pugi::xml_node cell) {
    std::string out;
    bool first = true;
    for (pugi::xml_node p = cell.first_child(); p; p = p.next_sibling()) {
        if (p.type() != pugi::node_element || Local(p.name()) != "p") continue;
        if (!first) out += '\n';
        first = false;
        OdsText(p, out);
    }
    if (first) out = Attr(cell, "value");
    return out;
}

class OdsRows {
  public:
    OdsRows(Table& t, Diagnostics& d) : t_(t), d_(d) {}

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
    bool RowOf(pugi::xml_node r) {
        const std::int64_t repeat = Number(Attr(r, "number-rows-repeated"), 1);
        Row row;
        row.line = next_;
        std::int64_t col = 1;
        std::uint64_t rowBytes = 0;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const auto name = Local(c.name());
            if (name != "table-cell" && name != "covered-table-cell") continue;
            const std::int64_t times = Number(Attr(c, "number-columns-repeated"), 1);
            std::string text = OdsCell(c);
            if (!text.empty()) {
                // Empty cells repeat to the sheet's edge; text repeated that far is no table.
                if (times > 1024 || col + times > 1'000'000) return Limit();
                rowBytes += text.size() * std::uint64_t(times);
                if (bytes_ + rowBytes > kMaxSheetText) return TooLarge(col);
                for (std::int64_t k = 0; k < times; ++k) row.cells.push_back({text, col + k});
                cells_ += std::uint64_t(times);
            }
            col += times;
        }
        if (row.cells.empty()) {
            next_ += repeat;
            return true;
        }
        if (repeat > 1024) return Limit();
        if (bytes_ + rowBytes * std::uint64_t(repeat) > kMaxSheetText) return TooLarge(1);
        bytes_ += rowBytes * std::uint64_t(repeat);
        for (std::int64_t k = 0; k < repeat; ++k) {
            row.line = next_++;
            t_.rows.push_back(row);
            cells_ += row.cells.size();
        }
        return cells_ < (1ull << 26) || Limit();
    }

    bool Limit() {
        d_.Error("ods.too-large",
                 "a munkalap ismétlődő cellái túl sok cellát adnának: ez nem kérdéstáblázat",
                 next_, 1);
        return false;
    }

    bool TooLarge(std::int64_t col) {
        SheetTooLarge(d_, next_, col);
        return false;
    }

    Table& t_;
    Diagnostics& d_;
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
    if (!OdsRows(table, d).Walk(sheet)) {
        SetSheet(d, table.sheet);
        return;
    }
    TableToBank(table, c);
    SetSheet(d, table.sheet);
}

}  // namespace vemsa::formats::detail
