#include "bank/codepage.h"

#include <gtest/gtest.h>

#include <random>

using namespace vemsa;

TEST(CodePage, EveryByteComesBackUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    const std::string utf8 = cp1250::ToUtf8(all);
    const auto r = cp1250::FromUtf8(utf8);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, all);
    // Letters of the code page, and the five bytes it leaves undefined, shown as themselves.
    EXPECT_EQ(cp1250::ToUtf8("\x80\x8A\xF5\xFB\xA0"), "€Šőű\u00A0");
    EXPECT_EQ(cp1250::ToUtf8("\x81\x83\x88\x90\x98"), "\u0081\u0083\u0088\u0090\u0098");
    for (unsigned char b : {0x81, 0x83, 0x88, 0x90, 0x98}) EXPECT_FALSE(cp1250::Defined(b));
    EXPECT_TRUE(cp1250::Defined(0x80));
}

TEST(CodePage, NamesEveryCharacterItCannotHold) {
    struct Case {
        std::string utf8;
        std::vector<std::pair<std::size_t, char32_t>> unmappable;
        std::vector<std::size_t> invalid;
    };
    const std::vector<Case> cases = {
        {"π", {{0, 0x3C0}}, {}},
        {"é\xE2\x98\x83ő", {{2, 0x2603}}, {}},
        {"\xF0\x9F\x98\x80", {{0, 0x1F600}}, {}},
        // Tag characters, which a converter may drop without a word.
        {"a\xF3\xA0\x81\x81"
         "b\xF3\xA0\x81\xBF",
         {{1, 0xE0041}, {6, 0xE007F}},
         {}},
        // Overlong, surrogate and beyond U+10FFFF: malformed, each reported once.
        {"\xC0\x80", {}, {0}},
        {"\xE0\x80\x80", {}, {0}},
        {"x\xED\xA0\x80y", {}, {1}},
        {"\xF4\x90\x80\x80", {}, {0}},
        {"\xF8\x88\x80\x80\x80", {}, {0}},
        {"ab\xC3", {}, {2}},
        {"\xE2\x82"
         "a",
         {},
         {0}},
        {"\x80\x80"
         "a\xFF",
         {},
         {0, 3}},
        {"\xE2\x82\xACπ\xC3", {{3, 0x3C0}}, {5}},
    };
    for (const auto& c : cases) {
        const auto r = cp1250::FromUtf8(c.utf8);
        std::vector<std::pair<std::size_t, char32_t>> got;
        for (const auto& u : r.unmappable) got.emplace_back(u.offset, u.cp);
        EXPECT_EQ(got, c.unmappable) << c.utf8;
        EXPECT_EQ(r.invalid, c.invalid) << c.utf8;
        EXPECT_FALSE(r.ok());
    }
    EXPECT_EQ(cp1250::Describe(0x3C0), "„π” (U+03C0)");
    EXPECT_EQ(cp1250::Describe(0xE0041), "U+E0041");  // invisible on a terminal
    EXPECT_EQ(cp1250::Describe(0x1B), "U+001B");
}

TEST(CodePage, LineBreaksForAWindowAndBack) {
    struct Case {
        std::string stored, shown;
    };
    const std::vector<Case> cases = {
        {"a\r\nb", "a\nb"},
        {"\r\n\r\n", "\n\n"},
        {"a\rb", "a\rb"},  // a lone CR stays
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1250::Display(c.stored), c.shown);
        EXPECT_EQ(cp1250::Store(c.shown), c.stored);
    }
    EXPECT_EQ(cp1250::Display("a\r\r\nb"), "a\r\nb");  // only the CR right before LF goes
    EXPECT_EQ(cp1250::Store("a\nb\r\nc"), "a\r\nb\r\nc");
}

TEST(CodePage, CharactersOutsideTheCodePageAsReferences) {
    struct Case {
        std::string text, bytes;
    };
    const std::vector<Case> cases = {
        {"π ≈ 3,14", "&#960; &#8776; 3,14"},
        {"H₂O, x², ș", "H&#8322;O, x&#178;, &#537;"},
        {"\xF0\x9F\x98\x80", "&#128512;"},
        {"árvíztűrő €", "\xE1rv\xEDzt\xFBr\xF5 \x80"},
        // An "&" that would begin a reference is one itself; any other stays as it is.
        {"&#960;", "&#38;#960;"},
        {"&#38;", "&#38;#38;"},
        {"&#0065;", "&#38;#0065;"},
        {"Tom & Jerry &amp; &#x3C0; &#; &#0; &#55296; &#1114112; &#12345678; &#12",
         "Tom & Jerry &amp; &#x3C0; &#; &#0; &#55296; &#1114112; &#12345678; &#12"},
        {"&&#960;", "&&#38;#960;"},
        {"&#12π;", "&#12&#960;;"},
    };
    for (const auto& c : cases) {
        const auto r = cp1250::Encode(c.text);
        EXPECT_TRUE(r.ok()) << c.text;
        EXPECT_EQ(r.bytes, c.bytes) << c.text;
        EXPECT_EQ(cp1250::Decode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(cp1250::HasReference(c.bytes),
                  c.bytes.find("&#") != std::string::npos && c.bytes != c.text)
            << c.bytes;
    }
    // What a bank written elsewhere may hold reads as the character it names.
    EXPECT_EQ(cp1250::Decode("&#65;&#0960;&#1114111;&#9"), "A\u03C0\U0010FFFF&#9");
    const auto bad = cp1250::Encode("a\xC3");
    EXPECT_EQ(bad.invalid, std::vector<std::size_t>{1});
}

TEST(CodePage, EveryTextComesBackExactly) {
    // Random texts weighted towards what a reference is made of, and towards the code
    // page's own characters and its undefined bytes.
    std::mt19937 rng(20261216);
    const std::u32string pieces = U"&&&###0123456789;;;;a \r\n\u00E9\u0151\u0081\u20AC\u03C0";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int n = int(rng() % 24);
        for (int i = 0; i < n; ++i) {
            char32_t cp;
            switch (rng() % 4) {
                case 0:
                    cp = char32_t(rng() % 0x80);
                    break;
                case 1:
                    cp = char32_t(rng() % 0x800);
                    break;
                case 2:
                    cp = char32_t(rng() % 0x110000);
                    break;
                default:
                    cp = pieces[rng() % pieces.size()];
                    break;
            }
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            cp1250::AppendUtf8(text, cp);
        }
        const auto r = cp1250::Encode(text);
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(cp1250::Decode(r.bytes), text) << r.bytes;
        // A text of the code page's own characters alone is stored as before.
        if (const auto plain = cp1250::FromUtf8(text);
            plain.ok() && !cp1250::HasReference(plain.bytes)) {
            ASSERT_EQ(r.bytes, plain.bytes);
        }
    }
}

// The fast scan finds the first sequence DecodeUtf8 calls invalid, past ASCII runs of any
// length and the two- and three-byte forms it skips without decoding.
TEST(CodePage, FirstInvalidUtf8AgreesWithTheDecoder) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", std::string::npos},
        {"árvíztűrő – „idézet” € 🙂", std::string::npos},
        {"0123456789\xC3", 10},        // cut short after an ASCII run
        {"abcdefgh\xE0\x80\x80", 8},   // overlong
        {"abcdefghi\xED\xA0\x80", 9},  // a surrogate
        {"\xF4\x90\x80\x80", 0},       // beyond U+10FFFF
        {"\xC1\xBF", 0},               // overlong two bytes
        {"ok\x80", 2},                 // a stray continuation byte
        {"\xE2\x82\xAC\xE2\x82", 3},   // the second € cut short
    };
    for (const auto& [s, at] : cases) EXPECT_EQ(cp1250::FirstInvalidUtf8(s), at) << s;
    std::mt19937 rng(20261216);
    for (int round = 0; round < 200000; ++round) {
        std::string s;
        for (int i = int(rng() % 24); i > 0; --i) {
            const unsigned k = rng() % 4;
            s += char(k == 0 ? rng() % 0x80 : k == 1 ? 0x80 + rng() % 0x40 : rng() % 256);
        }
        std::size_t first = std::string::npos;
        for (std::size_t i = 0; i < s.size(); i += cp1250::DecodeUtf8(s, i).length)
            if (!cp1250::DecodeUtf8(s, i).valid) {
                first = i;
                break;
            }
        ASSERT_EQ(cp1250::FirstInvalidUtf8(s), first) << s;
    }
}
