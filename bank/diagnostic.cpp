#include "bank/diagnostic.h"

namespace vemsa {

std::string Diagnostic::Format() const {
    std::string out = file;
    if (!sheet.empty()) out += "[" + sheet + "]";
    if (line > 0) {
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

void Diagnostics::Error(std::string code, std::string message, std::int64_t line,
                        std::int64_t column) {
    Add({Severity::Error, std::move(code), {}, {}, line, column, -1, std::move(message)});
}

void Diagnostics::Warning(std::string code, std::string message, std::int64_t line,
                          std::int64_t column) {
    Add({Severity::Warning, std::move(code), {}, {}, line, column, -1, std::move(message)});
}

void Diagnostics::SetFile(const std::string& file) {
    for (auto& d : items_)
        if (d.file.empty()) d.file = file;
}

void Diagnostics::Strict() {
    for (auto& d : items_) d.severity = Severity::Error;
}

bool Diagnostics::HasErrors() const {
    return ErrorCount() > 0;
}

std::size_t Diagnostics::ErrorCount() const {
    std::size_t n = 0;
    for (const auto& d : items_) n += d.error();
    return n;
}

std::size_t Diagnostics::WarningCount() const {
    return items_.size() - ErrorCount();
}

void Diagnostics::Append(const Diagnostics& other) {
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
}

}  // namespace vemsa
