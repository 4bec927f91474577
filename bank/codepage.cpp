/*
 * Converts text between Windows-1250 bytes and UTF-8, with or without numeric references for
 * characters the code page lacks, and changes line breaks between CR LF and LF. The conversions
 * share one set of lookup tables, built on first use and only read afterwards. Towards UTF-8, each
 * byte is looked up and written by AppendUtf8; coming back, DecodeUtf8 splits the input into
 * characters and the reverse table gives the byte. Encode and Decode both ask ReferenceAt what
 * counts as a reference, so that one can undo the other.
 */
#include "bank/codepage.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vemsa::cp1250 {

namespace {

struct Tables {
    std::array<char32_t, 256> toCp{};
    std::array<bool, 256> defined{};
    // Byte of each code point below kReach; 0 where the code page has none (U+0000 is
    // handled before the lookup).
    static constexpr char32_t kReach = 0x2200;  // beyond U+2122, the highest it holds
    std::array<std::uint8_t, kReach> fromCp{};
};

// Filled once from the system converter; the five undefined bytes stand for themselves.
const Tables& Get() {
    // The first caller builds the static and others arriving meanwhile wait for it. If the lambda
    // throws, it stays unbuilt and the next call tries again.
    static const Tables tables = [] {
        Tables t;
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1250");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv: nincs WINDOWS-1250 -> UTF-32LE");
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            unsigned char out[4] = {};
            char* src = &in;
            char* dst = reinterpret_cast<char*>(out);
            std::size_t left = 1, room = 4;
            // Puts the converter back in its initial state, so that a byte that failed cannot
            // affect the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const bool ok = iconv(cd, &src, &left, &dst, &room) != std::size_t(-1) && room == 0;
            t.defined[std::size_t(b)] = ok;
            t.toCp[std::size_t(b)] =
                ok ? char32_t(out[0] | out[1] << 8 | out[2] << 16 | std::uint32_t(out[3]) << 24)
                   : char32_t(b);
        }
        iconv_close(cd);
        // Byte 0 is left out because 0 in fromCp means no byte. Counting down lets the lowest byte
        // win should two share a code point.
        for (int b = 255; b > 0; --b)
            if (t.toCp[std::size_t(b)] < Tables::kReach)
                t.fromCp[t.toCp[std::size_t(b)]] = std::uint8_t(b);
        return t;
    }();
    return tables;
}

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

// Does not check cp: a surrogate or a value beyond U+10FFFF would come out as malformed bytes, so
// the caller must keep them out. For "ő", U+0151, the two bytes are 0xC0 | 5 = 0xC5 and 0x80 |
// 0x11 = 0x91.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool Defined(unsigned char byte) {
    return Get().defined[byte];
}

char32_t CodePoint(unsigned char byte) {
    return Get().toCp[byte];
}

std::string ToUtf8(std::string_view bytes) {
    const auto& t = Get();
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = std::uint8_t(c);
        if (b < 0x80)
            out += c;
        else
            AppendUtf8(out, t.toCp[b]);
    }
    return out;
}

std::string_view WithoutBom(std::string_view utf8) {
    return utf8.substr(0, 3) == "\xEF\xBB\xBF" ? utf8.substr(3) : utf8;
}

// `at` must lie inside s, as its byte is read unchecked. The length returned is at least 1 even
// for an invalid sequence, so a loop that adds it moves on.
Utf8Char DecodeUtf8(std::string_view s, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    const unsigned char c = p[at];
    if (c < 0x80) return {c, 1, true};
    // The length the lead byte claims; bytes that can never lead claim themselves alone,
    // and a malformed sequence swallows the continuation bytes it claims, so that it is
    // reported once.
    std::size_t len = 1;
    // min is the smallest code point that needs this length. A smaller result is an overlong form:
    // C0 80 gives 0 where at least 0x80 is due.
    char32_t cp = 0, min = 0;
    if (c >= 0xC0 && c < 0xE0)
        len = 2, cp = c & 0x1F, min = 0x80;
    else if (c >= 0xE0 && c < 0xF0)
        len = 3, cp = c & 0x0F, min = 0x800;
    else if (c >= 0xF0 && c < 0xF8)
        len = 4, cp = c & 0x07, min = 0x10000;
    else if (c >= 0xF8 && c < 0xFC)
        len = 5;
    else if (c >= 0xFC && c < 0xFE)
        len = 6;
    // Stops at the first byte that is not a continuation, so a sequence cut short does not take
    // the next character with it: E2 82 41 gives an invalid unit of 2 bytes and leaves the "A".
    std::size_t i = 1;
    while (i < len && at + i < n && Continuation(p[at + i])) cp = cp << 6 | (p[at + i++] & 0x3F);
    if (len == 1) {
        // A stray continuation byte or FE/FF: take the whole run of continuation bytes.
        while (at + i < n && Continuation(p[at + i])) ++i;
        return {0xFFFD, i, false};
    }
    // i == len fails for a sequence cut short. len <= 4 is what rejects the five- and six-byte
    // forms, for which min stays 0.
    const bool ok =
        i == len && len <= 4 && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    return {ok ? cp : 0xFFFD, i, ok};
}

std::size_t FirstInvalidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // ASCII eight bytes at a time, on to the first byte that is not: markup and most
        // of a text are ASCII.
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            w &= 0x8080808080808080u;
            if (w == 0) {
                i += 8;
                continue;
            }
            // Here the first byte in memory is the lowest in w. If the third byte is the first
            // beyond ASCII, the lowest set bit is 23, and 23 / 8 = 2 skips the two before it. On
            // other machines the code below steps over them singly.
            if constexpr (std::endian::native == std::endian::little)
                i += std::size_t(std::countr_zero(w)) / 8;
        }
        const auto c = std::uint8_t(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Two bytes, as accented letters are, and three whose lead allows no overlong form
        // and no surrogate ("–", "„", "€"), without the general path.
        if (c >= 0xC2 && c < 0xE0 && i + 1 < n && Continuation(std::uint8_t(s[i + 1]))) {
            i += 2;
            continue;
        }
        // E0 and ED go on to DecodeUtf8, since E0 80 80 would be overlong and ED A0 80 a
        // surrogate.
        if (c >= 0xE1 && c < 0xF0 && c != 0xED && i + 2 < n &&
            Continuation(std::uint8_t(s[i + 1])) && Continuation(std::uint8_t(s[i + 2]))) {
            i += 3;
            continue;
        }
        const Utf8Char ch = DecodeUtf8(s, i);
        if (!ch.valid) return i;
        i += ch.length;
    }
    return std::string_view::npos;
}

FromUtf8Result FromUtf8(std::string_view utf8) {
    const auto& t = Get();
    FromUtf8Result r;
    r.bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = std::uint8_t(utf8[i]);
        if (c < 0x80) {
            r.bytes += char(c);
            ++i;
            continue;
        }
        const Utf8Char ch = DecodeUtf8(utf8, i);
        if (!ch.valid) {
            r.invalid.push_back(i);
            r.bytes += '?';
        } else if (ch.cp < Tables::kReach && t.fromCp[ch.cp] != 0) {
            r.bytes += char(t.fromCp[ch.cp]);
        } else {
            r.unmappable.push_back({i, ch.cp});
            r.bytes += '?';
        }
        i += ch.length;
    }
    return r;
}

Reference ReferenceAt(std::string_view s, std::size_t at) {
    if (at + 3 >= s.size() || s[at] != '&' || s[at + 1] != '#') return {};
    std::size_t i = at + 2;
    std::uint32_t value = 0;
    // Seven digits keep value at 9999999 or less, so it cannot overflow; an eighth then stands
    // where ";" must be, and nothing is accepted. For "&#960;" at 0, i stops at 5 and the length
    // is 6.
    while (i < s.size() && i - at - 2 < 7 && s[i] >= '0' && s[i] <= '9')
        value = value * 10 + std::uint32_t(s[i++] - '0');
    if (i == at + 2 || i == s.size() || s[i] != ';') return {};
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {i + 1 - at, char32_t(value)};
}

bool HasReference(std::string_view bytes) {
    for (std::size_t i = bytes.find('&'); i != std::string_view::npos; i = bytes.find('&', i + 1))
        if (ReferenceAt(bytes, i).length) return true;
    return false;
}

namespace {
void AppendReference(std::string& out, char32_t cp) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "&#%u;", unsigned(cp));
    out.append(digits, std::size_t(n));
}
}  // namespace

EncodeResult Encode(std::string_view utf8) {
    const auto& t = Get();
    EncodeResult r;
    r.bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = std::uint8_t(utf8[i]);
        if (c < 0x80) {
            // Only an "&" that would be read as a reference is replaced. The literal text "&#960;"
            // becomes "&#38;#960;", which Decode turns back into the same six characters.
            if (c == '&' && ReferenceAt(utf8, i).length)
                r.bytes += "&#38;";
            else
                r.bytes += char(c);
            ++i;
            continue;
        }
        const Utf8Char ch = DecodeUtf8(utf8, i);
        if (!ch.valid) {
            r.invalid.push_back(i);
            r.bytes += '?';
        } else if (ch.cp < Tables::kReach && t.fromCp[ch.cp] != 0) {
            r.bytes += char(t.fromCp[ch.cp]);
        } else {
            // Not a fault, unlike in FromUtf8: the character survives as its reference and ok()
            // stays true.
            AppendReference(r.bytes, ch.cp);
        }
        i += ch.length;
    }
    return r;
}

std::string Decode(std::string_view bytes) {
    const auto& t = Get();
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = std::uint8_t(bytes[i]);
        if (b < 0x80) {
            if (b == '&') {
                if (const auto ref = ReferenceAt(bytes, i); ref.length) {
                    AppendUtf8(out, ref.cp);
                    // The loop's ++i adds the last byte. The decoded character is not looked at
                    // again, so an "&" that came from "&#38;" cannot begin another reference.
                    i += ref.length - 1;
                    continue;
                }
            }
            out += char(b);
        } else {
            AppendUtf8(out, t.toCp[b]);
        }
    }
    return out;
}

bool Invisible(char32_t cp) {
    // Surrogates are in the list also so that Describe does not pass one to AppendUtf8.
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
           (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xE0000 && cp <= 0xE007F) ||
           (cp >= 0xFFF9 && cp <= 0xFFFB);
}

std::string Describe(char32_t cp) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
    if (Invisible(cp) || cp > 0x10FFFF) return code;
    std::string out = "„";
    AppendUtf8(out, cp);
    return out + "” (" + code + ")";
}

std::string Display(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

std::string Store(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looks back at the input, not at out, so an LF that has its CR gets no second one: "a",
        // LF, "b", CR LF becomes "a", CR LF, "b", CR LF.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace vemsa::cp1250
