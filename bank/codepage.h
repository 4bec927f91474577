#pragma once
// Windows-1250, both ways, for the program, the bank tool and the editor alike. The five
// bytes the code page leaves undefined (0x81 0x83 0x88 0x90 0x98) stand for the code
// points of the same number (U+0081...), so that they are shown and come back unchanged.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vemsa::cp1250 {

// Always succeeds: every byte has a character.
std::string ToUtf8(std::string_view bytes);

struct Unmappable {
    std::size_t offset = 0;  // byte offset of the character in the UTF-8 input
    char32_t cp = 0;
};

struct FromUtf8Result {
    std::string bytes;                   // Windows-1250, "?" in place of each fault
    std::vector<Unmappable> unmappable;  // characters the code page cannot hold
    std::vector<std::size_t> invalid;    // offsets of malformed UTF-8 sequences
    bool ok() const { return unmappable.empty() && invalid.empty(); }
};

FromUtf8Result FromUtf8(std::string_view utf8);

// A bank text: Windows-1250, where each character the code page lacks is a decimal numeric
// character reference ("&#960;" for π). A reference is "&#", 1 to 7 decimal digits and ";"
// whose value is a character (1 to 1114111, not a surrogate, 55296-57343); anything else
// ("&#0;", "&#x3C0;", "&amp;", "&#12345678;") is literal text. An "&" that would begin a
// reference is itself stored as one ("&#38;"), so Decode(Encode(t).bytes) == t for every
// valid UTF-8 text t. Other readers of the format show the reference.
struct Reference {
    std::size_t length = 0;  // in bytes; 0 when none begins there
    char32_t cp = 0;
};
// The reference that begins at `at`, if any. The same rule holds for bank bytes and UTF-8,
// as it looks at ASCII only.
Reference ReferenceAt(std::string_view s, std::size_t at);
// True when the bank text holds a reference: it cannot be read byte by byte.
bool HasReference(std::string_view bytes);

struct EncodeResult {
    std::string bytes;
    std::vector<std::size_t> invalid;  // offsets of malformed UTF-8 sequences ("?" in bytes)
    bool ok() const { return invalid.empty(); }
};
// UTF-8 text to a bank text. Line breaks are left as they are.
EncodeResult Encode(std::string_view utf8);
// A bank text to UTF-8: Windows-1250 with its references read.
std::string Decode(std::string_view bytes);

// The 256 bytes as characters: the five undefined ones are the code points of their number.
char32_t CodePoint(unsigned char byte);
// False for the five bytes the code page leaves undefined.
bool Defined(unsigned char byte);

// One character of UTF-8 text. An invalid sequence (overlong, a surrogate, beyond U+10FFFF,
// cut short, or stray continuation bytes) is one unit of `length` bytes with valid false.
struct Utf8Char {
    char32_t cp = 0;
    std::size_t length = 1;
    bool valid = true;
};
Utf8Char DecodeUtf8(std::string_view utf8, std::size_t at);
// Offset of the first sequence DecodeUtf8 finds invalid, or npos; fast over ASCII and
// accented letters, as imports check whole files.
std::size_t FirstInvalidUtf8(std::string_view utf8);
// The text without the UTF-8 byte order mark a Windows editor puts at its start.
std::string_view WithoutBom(std::string_view utf8);
void AppendUtf8(std::string& out, char32_t cp);

// "„π” (U+03C0)": a character for a message; a control, format or tag character, which a
// terminal would not show, is named by its code alone ("U+E0041").
std::string Describe(char32_t cp);
// A control, format or tag character: a terminal would not show it.
bool Invisible(char32_t cp);

// Bank texts break lines with CR LF; a window shows LF. Display gives LF for every CR LF
// and leaves a lone CR or LF as it is; Store gives back CR LF for every LF that is not
// already preceded by CR, so Store(Display(t)) == t for every text whose line breaks are
// CR LF.
std::string Display(std::string_view bytes);
std::string Store(std::string_view text);

}  // namespace vemsa::cp1250
