#pragma once
// One kind of report for every reader and writer of banks: the bank file, the text form,
// the import formats and the save. Tests match on `code`, people read `message`.

#include <cstdint>
#include <string>
#include <vector>

namespace vemsa {

enum class Severity { Error, Warning };

struct Diagnostic {
    Severity severity = Severity::Error;
    std::string code;         // stable and English, e.g. "load.unexpected-end", "text.invalid-utf8"
    std::string file;         // as the user named it; may be empty
    std::string sheet;        // a spreadsheet's sheet; empty elsewhere
    std::int64_t line = 0;    // from 1; a spreadsheet's row; 0 when unknown
    std::int64_t column = 0;  // from 1, in characters; 0 when unknown
    std::int64_t offset = -1;  // byte offset in a binary file; -1 when none
    std::string message;       // Hungarian, UTF-8

    bool error() const { return severity == Severity::Error; }
    // "FILE:line:column: hiba: message" (or "figyelmeztetés"); parts that are unknown are
    // left out; a spreadsheet's place is its cell, "FILE:Kérdések!B10".
    std::string Format() const;
};

// Keeps the first kKept items and counts the rest: a file of a million faults must not take
// gigabytes to say so. The counts include what was not kept.
class Diagnostics {
  public:
    static constexpr std::size_t kKept = 1000;

    void Add(Diagnostic d);
    void Error(std::string code, std::string message, std::int64_t line = 0,
               std::int64_t column = 0);
    void Warning(std::string code, std::string message, std::int64_t line = 0,
                 std::int64_t column = 0);
    // Fills in the file name of every item that has none.
    void SetFile(const std::string& file);
    // Turns every warning into an error (a strict import).
    void Strict();

    bool HasErrors() const;
    std::size_t ErrorCount() const;
    std::size_t WarningCount() const;
    // Items counted but not kept.
    std::size_t Dropped() const { return droppedErrors_ + droppedWarnings_; }
    const std::vector<Diagnostic>& items() const { return items_; }
    std::vector<Diagnostic>& items() { return items_; }
    void Append(const Diagnostics& other);

  private:
    std::vector<Diagnostic> items_;
    std::size_t droppedErrors_ = 0, droppedWarnings_ = 0;
};

}  // namespace vemsa
