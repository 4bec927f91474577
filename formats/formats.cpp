/*
 * Turns question files in eight formats into a bank and writes a bank back out in those of them
 * that allow it. An import first settles which bytes the reader gets: text formats are refused if
 * they are a workbook or binary, then recoded to UTF-8 where needed and given LF line ends. One
 * reader then fills the result, which carries the bank, the question count and the diagnostics
 * together. Unless partial results were asked for, an error at any point leaves an empty bank. The
 * lookup functions share one constant table, and the guessing functions look only at a name or at
 * the bytes.
 */
#include "formats/formats.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bank/bank.h"
#include "bank/codepage.h"
#include "bank/loader.h"
#include "bank/read_file.h"
#include "bank/writer.h"
#include "formats/internal.h"
#include "formats/text_form.h"

namespace vemsa::formats {

namespace {

using namespace std::string_view_literals;

// "txt" stands in three of these lists, so that extension alone cannot pick a format; ByExtension
// answers it with its caller's choice.
constexpr std::string_view kGift[] = {"gift"sv, "txt"sv}, kAiken[] = {"txt"sv}, kXml[] = {"xml"sv},
                           kCsv[] = {"csv"sv, "tsv"sv}, kXlsx[] = {"xlsx"sv}, kOds[] = {"ods"sv},
                           kVemsa[] = {"txt"sv}, kDat[] = {"dat"sv};

// The two flags are text, which turns on the checks and recoding in Run, and writable, which
// Export tests first. A row set to writable also needs a writer in Export's switch.
constexpr FormatInfo kFormats[] = {
    {Format::Gift, "gift", "GIFT", kGift, true, true},
    {Format::Aiken, "aiken", "Aiken", kAiken, true, false},
    {Format::MoodleXml, "moodle-xml", "Moodle XML", kXml, true, true},
    {Format::Csv, "csv", "CSV", kCsv, true, true},
    {Format::Xlsx, "xlsx", "Excel-munkafüzet", kXlsx, false, false},
    {Format::Ods, "ods", "OpenDocument-táblázat", kOds, false, false},
    {Format::Vemsa, "vemsa", "Vemsa szöveges forrás", kVemsa, true, true},
    {Format::Dat, "dat", "Kérdésbank", kDat, false, true},
};

// Info uses the enum value as the row number, so a row out of order must not compile.
static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(kFormats); ++i)
            if (kFormats[i].format != Format(i)) return false;
        return true;
    }(),
    "kFormats is indexed by Format");

// Changes ASCII letters only; the bytes of longer UTF-8 characters pass through untouched,
// whatever the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Gives the lower-case extension without its dot: "a.b/Test.CSV" gives "csv". A name that merely
// starts with a dot, such as ".csv", has none.
std::string Extension(std::string_view path) {
    const std::string name = std::filesystem::path(std::string(path)).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? "" : Lower(name.substr(dot + 1));
}

// A failed load replaces the bank with an empty one, so nothing half-read gets out, and leaves
// r.read alone.
void ImportDat(std::string_view data, ImportResult& r) {
    const auto loaded = BeolvasForrasKep(r.bank, data);
    if (!loaded.ok()) {
        r.bank = Forras{};
        r.diagnostics.Add(loaded.ToDiagnostic());
        return;
    }
    r.read = r.bank.kerdesek.size();
}

// With errors and no partial, the bank and the count stay as they were; the diagnostics are passed
// on in either case.
void ImportText(std::string_view data, ImportResult& r, bool partial) {
    auto parsed = text_form::Parse(data);
    r.diagnostics.Append(parsed.diagnostics);
    if (parsed.diagnostics.HasErrors() && !partial) return;
    r.bank = std::move(parsed.forras);
    r.read = r.bank.kerdesek.size();
}

}  // namespace

std::span<const FormatInfo> Formats() {
    return kFormats;
}

const FormatInfo& Info(Format f) {
    return kFormats[std::size_t(f)];
}

// The match is exact and case-sensitive: "gift" is found, "GIFT" is not.
std::optional<Format> ByName(std::string_view name) {
    for (const auto& f : kFormats)
        if (f.name == name) return f.format;
    return std::nullopt;
}

std::string_view Name(Format f) {
    return Info(f).name;
}

// Returns the one format that lists the extension, nothing if none does, and `shared` as soon as a
// second one does. For "x.txt" GIFT matches first, then Aiken, so the result is `shared`.
std::optional<Format> ByExtension(std::string_view path, std::optional<Format> shared) {
    const std::string ext = Extension(path);
    std::optional<Format> found;
    for (const auto& f : kFormats)
        for (std::string_view e : f.extensions)
            if (e == ext) {
                if (found) return shared;  // the name does not tell
                found = f.format;
            }
    return found;
}

// These four bytes open the first entry of a zip archive, the container of both workbook formats.
// Shorter data simply compares unequal.
bool IsZip(std::string_view data) {
    return data.substr(0, 4) == "PK\x03\x04";
}

namespace {

bool Starts(std::string_view line, std::string_view s) {
    return line.substr(0, s.size()) == s;
}

}  // namespace

// Counts the marks of each form and names one only if no decisive mark of another turned up. Two
// lines "A. x" and "B. y" with "ANSWER: A" give two letters and one answer, hence Aiken; adding a
// "::" line makes the result nothing.
std::optional<Format> TextFormatOf(std::string_view text) {
    text = cp1250::WithoutBom(text);
    int textForm = 0, aikenAnswer = 0, aikenLetter = 0, gift = 0;
    bool open = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // The last line may lack its LF; then the whole rest is taken, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view line = detail::TrimLine(raw);
        if (line.empty()) continue;
        // The text form marks each line at its very start.
        if (Starts(raw, "? ") || Starts(raw, "= ") || Starts(raw, "=#")) ++textForm;
        if (Starts(line, "ANSWER:") || Starts(line, "ANSWER :")) ++aikenAnswer;
        // Lettered lines are common in any text, so they support an ANSWER line but never rule out
        // another form.
        if (line.size() >= 2 &&
            ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z')) &&
            (line[1] == '.' || line[1] == ')'))
            ++aikenLetter;
        if (Starts(line, "$CATEGORY:") || Starts(line, "::")) ++gift;
        // `open` lives outside the line loop, so a brace block spread over several lines still
        // counts, once, at its closing brace.
        for (char c : line) {
            if (c == '{') open = true;
            if (c == '}' && open) {
                ++gift;
                open = false;
            }
        }
    }
    if (textForm > 0 && aikenAnswer == 0 && gift == 0) return Format::Vemsa;
    if (aikenAnswer > 0 && aikenLetter >= 2 && textForm == 0 && gift == 0) return Format::Aiken;
    if (gift > 0 && aikenAnswer == 0 && textForm == 0) return Format::Gift;
    return std::nullopt;
}

namespace {

// The encoding a UTF-16 text is in, for iconv, and the length of its byte order mark; nothing
// for any other text.
const char* Utf16Source(std::string_view data, std::size_t& skip) {
    skip = 0;
    if (data.size() < 2) return nullptr;
    const auto b0 = std::uint8_t(data[0]), b1 = std::uint8_t(data[1]);
    if (b0 == 0xFF && b1 == 0xFE) return skip = 2, "UTF-16LE";
    if (b0 == 0xFE && b1 == 0xFF) return skip = 2, "UTF-16BE";
    // Without a mark, an ASCII first character gives the order away: "A" is 41 00 in little-endian
    // and 00 41 in big-endian. Two zero bytes match neither.
    if (b0 > 0 && b0 < 0x80 && b1 == 0) return "UTF-16LE";
    if (b0 == 0 && b1 > 0 && b1 < 0x80) return "UTF-16BE";
    return nullptr;
}

}  // namespace

const char* const kWorkbookNotText =
    "a fájl munkafüzet (zip), nem szöveg: olvassa be a --format xlsx vagy ods kapcsolóval, "
    "vagy mentse a táblázatkezelőben CSV formában";

// `data` is replaced only when the result is Converted; after No or Malformed it still holds the
// original bytes.
Utf16 FromUtf16(std::string& data) {
    std::size_t skip = 0;
    const char* from = Utf16Source(data, skip);
    if (!from) return Utf16::No;
    if (data.size() % 2 != 0) return Utf16::Malformed;
    const iconv_t cd = iconv_open("UTF-8", from);
    if (cd == iconv_t(-1)) return Utf16::Malformed;
    // At most three bytes of UTF-8 for each two of UTF-16 (a pair of four gives four).
    std::string out((data.size() - skip) / 2 * 3, '\0');
    char* in = data.data() + skip;
    std::size_t inLeft = data.size() - skip, outLeft = out.size();
    char* to = out.data();
    // inLeft is tested after the call, since iconv updates it; input left over counts as
    // malformed.
    const bool ok = iconv(cd, &in, &inLeft, &to, &outLeft) != std::size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) return Utf16::Malformed;
    out.resize(out.size() - outLeft);
    data = std::move(out);
    return Utf16::Converted;
}

namespace {

// True only if there are bytes above ASCII and not one of them forms a valid UTF-8 character. "é"
// as the single byte E9 before a space gives true; one valid C3 A9 anywhere gives false, even
// among broken bytes. Pure ASCII gives false.
bool SurelyNotUtf8(std::string_view data) {
    bool invalid = false;
    for (std::size_t i = 0; i < data.size();) {
        // ASCII eight bytes at a time: a source of hundreds of megabytes is mostly ASCII.
        for (std::uint64_t w; i + 8 <= data.size(); i += 8) {
            // memcpy reads the word at any alignment; the mask then tests the top bit of all eight
            // bytes at once.
            std::memcpy(&w, data.data() + i, 8);
            if (w & 0x8080808080808080u) break;
        }
        // Walks the ASCII bytes ahead of the one that stopped the word loop, and the tail shorter
        // than eight bytes.
        if (i < data.size() && std::uint8_t(data[i]) < 0x80) {
            ++i;
            continue;
        }
        if (i == data.size()) break;
        const auto ch = cp1250::DecodeUtf8(data, i);
        if (ch.valid) return false;
        invalid = true;
        i += ch.length;
    }
    return invalid;
}

}  // namespace

// False means `data` is unchanged, which covers pure ASCII as well as text with valid UTF-8 in it.
bool FromWindows1250(std::string& data) {
    if (!SurelyNotUtf8(data)) return false;
    data = cp1250::ToUtf8(data);
    return true;
}

bool KnownEncoding(const std::string& name) {
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == iconv_t(-1)) return false;
    iconv_close(cd);
    return true;
}

// Returns true, with an error added, for data that has a NUL byte and is not UTF-16. Run must call
// it before converting UTF-16, because that text is full of zero bytes.
bool NotText(std::string_view data, Diagnostics& d) {
    std::size_t skip = 0;
    const std::size_t nul = data.find('\0');
    if (nul == std::string_view::npos || (Utf16Source(data, skip) && skip > 0)) return false;
    {
        // A trial load into a throwaway result; its own diagnostics are dropped. It comes before
        // the zero-byte count, so a bank rich in zero bytes still gets its own message.
        ImportResult bank;
        ImportDat(data, bank);
        if (!bank.diagnostics.HasErrors()) {
            d.Error("file.bank",
                    "a fájl kérdésbank (.dat), nem szöveg: olvassa be a --format dat "
                    "kapcsolóval vagy .dat kiterjesztésű néven");
            return true;
        }
    }
    // UTF-16 without its mark: most of its first characters have a zero byte on one side.
    const std::size_t pairs = std::min<std::size_t>(data.size() / 2, 256);
    std::size_t zeroLow = 0, zeroHigh = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        zeroLow += data[2 * i] == 0;
        zeroHigh += data[2 * i + 1] == 0;
    }
    // Half is enough, because letters such as "ő" (U+0151) have no zero byte. "Mi?" in
    // little-endian has three pairs and zeroHigh 3, and 6 >= 3 lets it pass.
    if (pairs > 0 && std::max(zeroLow, zeroHigh) * 2 >= pairs) return false;
    // Line and column count from 1: a NUL at index 7 on a line starting at index 5 is column 3,
    // and byte 8 in the message.
    std::int64_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < nul; ++i)
        if (data[i] == '\n') ++line, lineStart = i + 1;
    d.Error("text.nul",
            "a fájl NUL bájtot tartalmaz (a(z) " + std::to_string(nul + 1) +
                ". bájt): ez nem szöveges fájl, vagy sérült; mentse újra szövegként",
            line, std::int64_t(nul - lineStart + 1));
    return true;
}

namespace {

bool TextFormat(Format f) {
    return Info(f).text;
}

// `owned`, when given, is `data` itself and may be parsed in place.
ImportResult Run(std::string_view data, std::string* owned, Format format, const std::string& name,
                 const ImportOptions& options) {
    ImportResult r;
    // A workbook under a text format's name (saved as .csv, or renamed) is no text at all.
    if (TextFormat(format) && IsZip(data)) {
        r.diagnostics.Error("file.workbook", kWorkbookNotText);
        r.diagnostics.SetFile(name);
        return r;
    }
    // Holds each recoded copy. `data` and `owned` may point into it from here on, so it must
    // outlive the reader call below.
    std::string converted;
    // The encoding option has no effect on Moodle XML or on the formats that are not text.
    const bool declared =
        TextFormat(format) && format != Format::MoodleXml && !options.encoding.empty();
    if (declared) {
        // Said outright: no guessing, and a byte that is no character of it is an error.
        const iconv_t cd = iconv_open("UTF-8", options.encoding.c_str());
        if (cd == iconv_t(-1)) {
            r.diagnostics.Error("file.encoding", "ismeretlen kódolás: " + options.encoding);
            r.diagnostics.SetFile(name);
            return r;
        }
        // Four bytes is the longest UTF-8 character, so each input byte gets that much room, with
        // four more for the flush.
        std::string out(data.size() * 4 + 4, '\0');
        // iconv wants a non-const pointer but does not write to its input.
        char* in = const_cast<char*>(data.data());
        std::size_t inLeft = data.size(), outLeft = out.size();
        char* to = out.data();
        // The second call, with no input, writes out anything the converter still holds back.
        const bool ok = iconv(cd, &in, &inLeft, &to, &outLeft) != std::size_t(-1) &&
                        iconv(cd, nullptr, nullptr, &to, &outLeft) != std::size_t(-1);
        iconv_close(cd);
        if (!ok) {
            // iconv stops at the offending byte, so the bytes consumed are its offset: 100 bytes
            // with 40 left gives 60.
            Diagnostic d{Severity::Error,
                         "file.encoding",
                         name,
                         {},
                         0,
                         0,
                         std::int64_t(data.size() - inLeft),
                         "a fájl itt nem " + options.encoding +
                             " kódolású: adja meg a helyes kódolást, vagy mentse UTF-8 kódolással"};
            r.diagnostics.Add(std::move(d));
            return r;
        }
        out.resize(out.size() - outLeft);
        // WithoutBom gives a view, so the difference in size is the number of bytes to cut from
        // the front: three for a mark, otherwise none.
        out.erase(0, out.size() - cp1250::WithoutBom(out).size());
        converted = std::move(out);
        // The view is taken after the move, when `converted` has its final buffer.
        data = converted;
        owned = &converted;
    }
    if (!declared && TextFormat(format) && NotText(data, r.diagnostics)) {
        r.diagnostics.SetFile(name);
        return r;
    }
    if (std::size_t skip; !declared && TextFormat(format) && Utf16Source(data, skip)) {
        converted.assign(data);
        switch (FromUtf16(converted)) {
            // Cannot come up here, as the same test on the same bytes has just succeeded.
            case Utf16::No:
                break;
            case Utf16::Converted:
                data = converted;
                owned = &converted;
                break;
            case Utf16::Malformed:
                r.diagnostics.Error("file.utf16",
                                    "a fájl UTF-16 kódolású, de hibás: mentse UTF-8 kódolással");
                r.diagnostics.SetFile(name);
                return r;
        }
    }
    // Lines that end in a lone CR (as older Mac programs save them) end in LF for the
    // readers, which count lines by LF; a break inside a text becomes CR LF in the bank
    // either way. Same length, so every place stays where it was.
    if (TextFormat(format) && format != Format::Vemsa) {
        // Steps over CR LF pairs to the first lone CR. A file without one is neither copied nor
        // changed.
        std::size_t cr = data.find('\r');
        while (cr != std::string_view::npos && cr + 1 < data.size() && data[cr + 1] == '\n')
            cr = data.find('\r', cr + 2);
        if (cr != std::string_view::npos) {
            // Bytes that belong to the caller are copied before the edit; an owned buffer is
            // edited in place.
            if (!owned) {
                converted.assign(data);
                owned = &converted;
            }
            std::string& buf = *owned;
            // "a\rb\r\n" becomes "a\nb\r\n"; a CR as the very last byte counts as lone too.
            for (; cr < buf.size(); cr = buf.find('\r', cr + 1))
                if (cr + 1 == buf.size() || buf[cr + 1] != '\n') buf[cr] = '\n';
            data = buf;
        }
    }
    // GIFT, Aiken and the text form saved by a Hungarian Windows editor as "ANSI". CSV has a
    // rule of its own, XML says its encoding.
    if ((format == Format::Gift || format == Format::Aiken || format == Format::Vemsa) &&
        !declared && SurelyNotUtf8(data)) {
        detail::WarnIfWindows1252(data, r.diagnostics);
        // `data` may already be a view into `converted`, so the new text is built apart before it
        // replaces the old.
        std::string utf8 = cp1250::ToUtf8(data);
        converted = std::move(utf8);
        data = converted;
        owned = &converted;
    }
    std::string topic = options.topic;
    // Questions with no topic given fall back on the file name: "x/bio.csv" gives "bio".
    if (topic.empty()) topic = std::filesystem::path(name).stem().string();
    detail::Collector c(r, topic);
    switch (format) {
        case Format::Gift:
            detail::ReadGift(data, c);
            break;
        case Format::Aiken:
            detail::ReadAiken(data, c);
            break;
        case Format::MoodleXml:
            // The reader gets a writable pointer only when the buffer is ours; null tells it that
            // `data` must stay intact.
            detail::ReadMoodleXml(data, c, owned ? owned->data() : nullptr);
            break;
        case Format::Csv:
            detail::ReadCsv(data, c, Extension(name) == "tsv");
            break;
        case Format::Xlsx:
            detail::ReadXlsx(data, c);
            break;
        case Format::Ods:
            detail::ReadOds(data, c);
            break;
        case Format::Vemsa:
            ImportText(data, r, options.partial);
            break;
        case Format::Dat:
            ImportDat(data, r);
            break;
    }
    // The text form and the bank file fill r.bank whole, so topics without questions are kept
    // there.
    if (format != Format::Vemsa && format != Format::Dat) c.DropEmptyTopics();
    c.Finish();
    // An Aiken file opened as the text form (both are ".txt") fails on every line: say first
    // what it is, when it reads as Aiken without a fault.
    if (format == Format::Vemsa && r.diagnostics.HasErrors()) {
        // Goes one level deep at most, since the inner run is for Aiken. Partial is off so that ok
        // and a count above zero mean a faultless read.
        ImportOptions aikenOptions = options;
        aikenOptions.partial = false;
        const auto aiken = Run(data, nullptr, Format::Aiken, name, aikenOptions);
        if (aiken.ok() && aiken.read > 0) {
            auto& items = r.diagnostics.items();
            items.insert(items.begin(),
                         Diagnostic{Severity::Error,
                                    "file.maybe-aiken",
                                    {},
                                    {},
                                    0,
                                    0,
                                    -1,
                                    "a fájl nem a szöveges forrás formájú, de Aiken formában "
                                    "hibátlanul olvasható: adja meg a --format aiken kapcsolót "
                                    "(a szerkesztőben az Aiken fájltípust)"});
        }
    }
    r.diagnostics.SetFile(name);
    if (r.diagnostics.HasErrors() && !options.partial) {
        // Nothing of a file with errors is kept.
        r.bank = Forras{};
        r.read = 0;
    }
    return r;
}

}  // namespace

// Passes no owned buffer, so the caller's bytes are never edited.
ImportResult ImportData(std::string_view data, Format format, const std::string& name,
                        const ImportOptions& options) {
    return Run(data, nullptr, format, name, options);
}

// The file's buffer is local and handed over as owned, which spares a copy when the text has to be
// edited. A failed read gives an error under the path and an empty bank.
ImportResult Import(const std::string& path, Format format, const ImportOptions& options) {
    std::string data;
    if (const auto e = ReadWholeFile(path, data)) {
        ImportResult r;
        r.diagnostics.Error("file.read", e.Message());
        r.diagnostics.SetFile(path);
        return r;
    }
    return Run(data, &data, format, path, options);
}

// A format that cannot be written gives an error and empty data.
ExportResult Export(const Forras& bank, Format format) {
    ExportResult r;
    if (!Info(format).writable) {
        r.diagnostics.Error("export.format",
                            "ebbe a formába nem tudok kiírni: " + std::string(Name(format)));
        return r;
    }
    switch (format) {
        case Format::Gift:
            r.data = detail::WriteGift(bank, r.diagnostics);
            break;
        case Format::MoodleXml:
            r.data = detail::WriteMoodleXml(bank, r.diagnostics);
            break;
        case Format::Csv:
            r.data = detail::WriteCsv(bank, r.diagnostics);
            break;
        case Format::Dat:
            r.data = Kodol(bank);
            break;
        case Format::Vemsa:
            r.data = text_form::Dump(bank);
            break;
        // These have returned above as not writable; they are listed to make the switch complete.
        case Format::Aiken:
        case Format::Xlsx:
        case Format::Ods:
            break;
    }
    // A NUL byte makes a text file one that no import takes back: the first text is named.
    if ((format == Format::Gift || format == Format::Csv) &&
        r.data.find('\0') != std::string::npos) {
        // A filled `place` ends all the loops, so the first hit is named: topics, then each
        // question ahead of its own answers. The data is still returned, as this is only a
        // warning.
        std::string place;
        for (std::size_t t = 0; t < bank.temak.size() && place.empty(); ++t)
            if (bank.temak[t].nev.find('\0') != std::string::npos)
                place = detail::TopicPlace(bank, t);
        for (std::size_t q = 0; q < bank.kerdesek.size() && place.empty(); ++q) {
            const auto& k = bank.kerdesek[q];
            if (k.szoveg.find('\0') != std::string::npos) place = detail::QuestionPlace(q);
            for (std::size_t a = 0; a < k.valaszok.size() && place.empty(); ++a)
                if (k.valaszok[a].szoveg.find('\0') != std::string::npos)
                    place = detail::AnswerPlace(q, a);
        }
        r.diagnostics.Warning("export.nul", (place.empty() ? std::string("egy szöveg") : place) +
                                                " NUL bájtot tartalmaz: a kiírt fájl így nem "
                                                "olvasható vissza");
    }
    return r;
}

}  // namespace vemsa::formats
