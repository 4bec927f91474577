/*
 * Turns a problem found in some input into one line of Hungarian text, and collects such problems
 * up to a limit. Past the limit Add drops the problem itself but still counts it by severity. The
 * totals are made from the kept and the dropped together, so they do not stop at the limit.
 */
#include "bank/diagnostic.h"

#include <cctype>

namespace vemsa {

namespace {

// "B", "AA": a column as a spreadsheet heads it.
std::string ColumnLetters(std::int64_t column) {
    std::string letters;
    // These numerals have no zero, hence column - 1: for 28, 27 % 26 = 1 gives "B", then column
    // becomes 1 and gives "A", so "AB".
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), char('A' + (column - 1) % 26));
    return letters;
}

// A sheet name as a spreadsheet writes it in a reference: quoted when it holds anything
// but letters, digits and "_" or when it begins with a digit, with its quotes doubled.
std::string SheetRef(const std::string& sheet) {
    bool plain = !std::isdigit(static_cast<unsigned char>(sheet[0]));
    // Bytes beyond ASCII do not force quotes, so "Kérdések" stays plain.
    for (const unsigned char ch : sheet)
        if (ch < 0x80 && !std::isalnum(ch) && ch != '_') plain = false;
    if (plain) return sheet;
    std::string out = "'";
    for (const char ch : sheet) {
        if (ch == '\'') out += '\'';
        out += ch;
    }
    return out + "'";
}

}  // namespace

// A sheet decides the form first, then a line, then an offset. Lines and columns count from 1, so
// 0 means none, while offset 0 is a real place and only a negative one means none.
std::string Diagnostic::Format() const {
    std::string out = file;
    if (!sheet.empty()) {
        // The cell as the spreadsheet shows it: "Kérdések!B10"; a whole row "Kérdések!10:10".
        if (!out.empty()) out += ":";
        out += SheetRef(sheet) + "!";
        if (line > 0) {
            const std::string row = std::to_string(line);
            out += column > 0 ? ColumnLetters(column) + row : row + ":" + row;
        }
    } else if (line > 0) {
        out += ":" + std::to_string(line);
        if (column > 0) out += ":" + std::to_string(column);
    } else if (offset >= 0) {
        out += ":" + std::to_string(offset) + ". bájt";
    }
    if (!out.empty()) out += ": ";
    out += error() ? "hiba: " : "figyelmeztetés: ";
    out += message;
    return out;
}

void Diagnostics::Add(Diagnostic d) {
    if (items_.size() < kKept)
        items_.push_back(std::move(d));
    else
        ++(d.error() ? droppedErrors_ : droppedWarnings_);
}

void Diagnostics::Error(std::string code, std::string message, std::int64_t line,
                        std::int64_t column) {
    Add({Severity::Error, std::move(code), {}, {}, line, column, -1, std::move(message)});
}

void Diagnostics::Warning(std::string code, std::string message, std::int64_t line,
                          std::int64_t column) {
    Add({Severity::Warning, std::move(code), {}, {}, line, column, -1, std::move(message)});
}

// A name already set stays, so problems appended from another file keep theirs.
void Diagnostics::SetFile(const std::string& file) {
    for (auto& d : items_)
        if (d.file.empty()) d.file = file;
}

void Diagnostics::Strict() {
    for (auto& d : items_) d.severity = Severity::Error;
    // The dropped warnings change sides too, or ErrorCount would miss them.
    droppedErrors_ += droppedWarnings_;
    droppedWarnings_ = 0;
}

bool Diagnostics::HasErrors() const {
    return ErrorCount() > 0;
}

std::size_t Diagnostics::ErrorCount() const {
    std::size_t n = droppedErrors_;
    for (const auto& d : items_) n += d.error();
    return n;
}

std::size_t Diagnostics::WarningCount() const {
    return items_.size() + Dropped() - ErrorCount();
}

void Diagnostics::Append(const Diagnostics& other) {
    // Add counts those that no longer fit; the sums below bring in only what the other list had
    // itself dropped.
    for (const auto& d : other.items_) Add(d);
    droppedErrors_ += other.droppedErrors_;
    droppedWarnings_ += other.droppedWarnings_;
}

}  // namespace vemsa
