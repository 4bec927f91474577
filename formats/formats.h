#pragma once
// Readers and writers of question formats over the editable bank: GIFT, Aiken, Moodle XML,
// CSV, XLSX, ODS, the text form and the bank file. No Qt here.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bank/diagnostic.h"
#include "bank/model.h"

namespace vemsa::formats {

enum class Format { Gift, Aiken, MoodleXml, Csv, Xlsx, Ods, Vemsa, Dat };

// What the tool's command line, the editor's file dialogs and the dispatcher know of a format.
struct FormatInfo {
    Format format;
    std::string_view name;   // on the command line: "moodle-xml"
    std::string_view title;  // in a file dialog: "Moodle XML"
    // Without dots, lower case; a file written in the format gets the first. An extension
    // that more formats share (.txt) names none of them.
    std::span<const std::string_view> extensions;
    bool text;      // decoded as text (UTF-16, Windows-1250, line ends); a workbook is refused
    bool writable;  // Export writes it
};

// Every format, in the order the tool lists them (Formats()[i].format == Format(i)).
std::span<const FormatInfo> Formats();
const FormatInfo& Info(Format f);

// "gift", "aiken", "moodle-xml", "csv", "xlsx", "ods", "vemsa", "dat".
std::optional<Format> ByName(std::string_view name);
std::string_view Name(Format f);
// From the file's extension; for one that more formats share (.txt), `shared`, and nothing
// for an unknown one.
std::optional<Format> ByExtension(std::string_view path,
                                  std::optional<Format> shared = std::nullopt);

// What a file's content shows it to be, for a file whose name does not tell.
// A zip archive (an XLSX or ODS workbook): its first bytes are "PK\3\4".
bool IsZip(std::string_view data);
// Aiken, GIFT or the text form when a text shows it plainly; nothing when it does not.
std::optional<Format> TextFormatOf(std::string_view text);

// A text saved as UTF-16, as Windows programs save "Unicode" text, turned into UTF-8 in place:
// one with a byte order mark, or one without whose first character is ASCII (its other byte
// is then zero). Every import of a text format and the build of the text form go through it.
enum class Utf16 { No, Converted, Malformed };
Utf16 FromUtf16(std::string& data);

// What is said of a workbook given as a text (a zip file's first bytes, "PK\3\4").
extern const char* const kWorkbookNotText;

// A text format's file that holds NUL bytes and no byte order mark: a bank file (which
// would otherwise be taken for UTF-16 by its first bytes) or some other binary file. Adds
// the error saying which and returns true; false for a text, UTF-16 included.
bool NotText(std::string_view data, Diagnostics& d);

// A text that is surely no UTF-8, turned from Windows-1250 (what Hungarian Windows editors
// save as "ANSI") into UTF-8 in place: one with malformed UTF-8 and not a single well-formed
// sequence beyond ASCII. A UTF-8 file with a fault somewhere is left for the reader to name it.
bool FromWindows1250(std::string& data);

struct ImportOptions {
    std::string topic;  // for questions without a category; empty: the file's stem
    // Keeps the questions read from a file with errors (the editor lists the errors beside
    // them for the teacher to mend); otherwise nothing of such a file is kept.
    bool partial = false;
    // The encoding of a text format's file as iconv names it ("WINDOWS-1252"); empty: found
    // from the file (UTF-8, UTF-16, Windows-1250). Moodle XML says its own.
    std::string encoding{};
};

// Whether iconv knows an encoding of that name.
bool KnownEncoding(const std::string& name);

struct ImportResult {
    Forras bank;              // declared counts computed
    Diagnostics diagnostics;  // file names filled in
    std::size_t read = 0;     // questions taken
    std::size_t skipped = 0;  // questions left out, each with a warning
    std::size_t regraded =
        0;  // questions the bank grades otherwise than the source, each warned of
    bool ok() const { return !diagnostics.HasErrors(); }
};

// Reads the file whole; a file with errors gives an empty bank with its diagnostics.
ImportResult Import(const std::string& path, Format format, const ImportOptions& options = {});
// The same from bytes in memory: `name` stands for the file in the diagnostics and gives the
// default topic (its stem) and, for CSV, tabs as separator when it ends in ".tsv".
ImportResult ImportData(std::string_view data, Format format, const std::string& name,
                        const ImportOptions& options = {});

struct ExportResult {
    std::string data;
    Diagnostics diagnostics;  // warnings for what the format cannot hold
};

// Gift, MoodleXml and Csv as UTF-8 text (CSV with a byte order mark, ";" between fields),
// Vemsa (the text form) and Dat (the bank file); Aiken, Xlsx and Ods give an error.
ExportResult Export(const Forras& bank, Format format);

}  // namespace vemsa::formats
