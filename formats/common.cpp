#include <cmark.h>
#include <gumbo.h>
#include <iconv.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "bank/codepage.h"
#include "bank/file_format.h"
#include "bank/gyanus.h"
#include "bank/limits.h"
#include "formats/internal.h"
#include "formats/text_form.h"

namespace vemsa::formats::detail {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

LineIndex::LineIndex(std::string_view text) : text_(text) {
    starts_.push_back(0);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin;
         p < end && (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p))));)
        starts_.push_back(std::size_t(++p - begin));
}

Pos LineIndex::At(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), offset) - 1;
    const auto line = std::size_t(it - starts_.begin());
    std::size_t from = *it;
    std::int64_t column = 1;
    if (line == lastLine_ && offset >= lastOffset_) {
        from = lastOffset_;
        column = lastColumn_;
    } else if (line == lastLine_ && lastOffset_ - offset < offset - from) {
        // A step back from the last place (a reader asks for a question after its answers).
        column = lastColumn_;
        for (std::size_t i = offset; i < lastOffset_; ++i)
            column -= !IsContinuation(std::uint8_t(text_[i]));
        from = offset;
    }
    for (std::size_t i = from; i < offset; ++i) column += !IsContinuation(std::uint8_t(text_[i]));
    lastLine_ = line;
    lastOffset_ = offset;
    lastColumn_ = column;
    return {std::int64_t(line) + 1, column};
}

Pos Advance(Pos start, std::string_view utf8, std::size_t offset) {
    Pos p = start;
    for (std::size_t i = 0; i < offset && i < utf8.size(); ++i) {
        if (utf8[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else if (!IsContinuation(std::uint8_t(utf8[i])) && p.column > 0) {
            ++p.column;
        }
    }
    return p;
}

std::string_view TrimLine(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool Utf8OrError(std::string_view data, Collector& c, const char* advice) {
    const std::size_t bad = cp1250::FirstInvalidUtf8(data);
    if (bad == std::string_view::npos) return true;
    const Pos p = LineIndex(data).At(bad);
    c.diag().Error("text.invalid-utf8", std::string("érvénytelen UTF-8 bájtsor: ") + advice, p.line,
                   p.column);
    return false;
}

bool Collector::Convert(std::string_view utf8, Pos pos, std::string& out) {
    // Characters the code page lacks are stored as references: only malformed UTF-8 fails.
    auto r = cp1250::Encode(utf8);
    if (r.ok()) {
        if (r.bytes.find('\n') == std::string::npos)
            out = std::move(r.bytes);
        else
            out = cp1250::Store(r.bytes);
        // Said of the text as stored: a reference the file wrote ("&#x202E;") counts the same.
        if (const auto t = gyanus::ElsoLathatatlan(out, false))
            r_.diagnostics.Warning("text.invisible", gyanus::LathatatlanUzenet(t->cp), pos.line,
                                   pos.column);
        return true;
    }
    // Offsets come in order: each place goes on from the one before.
    Pos last = pos;
    std::size_t lastOffset = 0;
    auto place = [&](std::size_t offset) {
        if (cells_) return pos;
        if (offset < lastOffset) last = pos, lastOffset = 0;
        last = Advance(last, utf8.substr(lastOffset), offset - lastOffset);
        lastOffset = offset;
        return last;
    };
    for (const auto off : r.invalid) {
        const Pos at = place(off);
        r_.diagnostics.Error("text.invalid-utf8",
                             "érvénytelen UTF-8 bájtsor: a fájlt UTF-8 kódolással kell menteni",
                             at.line, at.column);
    }
    return false;
}

std::int32_t Collector::TopicIndex(std::string&& cp1250) {
    auto [it, fresh] = byName_.try_emplace(cp1250, std::int32_t(r_.bank.temak.size()));
    if (fresh) {
        size_ += bankfile::kTopicRecord +
                 cp1250.size();  // checked with the question that needs the topic
        r_.bank.UjTema(std::move(cp1250));
    }
    return it->second;
}

bool Collector::Grow(std::uint64_t n, Pos pos) {
    if (full_) return false;
    size_ += n;
    if (size_ <= bankfile::MaxSize()) return true;
    full_ = true;
    r_.diagnostics.Error("import.too-large",
                         "ezzel a kérdéssel a kérdésbank nagyobb lenne, mint amit a program "
                         "betölt (legfeljebb " +
                             std::to_string(bankfile::MaxSize()) + " bájt)",
                         pos.line, pos.column);
    return false;
}

void Collector::Topic(std::string_view utf8, Pos pos) {
    if (utf8.empty()) {
        current_ = -1;
        return;
    }
    std::string name;
    if (!Convert(utf8, pos, name)) return;
    current_ = TopicIndex(std::move(name));
}

void Collector::Question(std::string_view text, Pos pos, const std::vector<NewAnswer>& answers) {
    // A bank past the loader's limit is refused at the question that takes it there; what
    // follows is not kept, so the bank in memory stays within the limit.
    if (full_) return;
    ForrasKerdes q;
    bool ok = Convert(text, pos, q.szoveg);
    q.valaszok.resize(answers.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        ok = Convert(answers[i].text, answers[i].pos, q.valaszok[i].szoveg) && ok;
        q.valaszok[i].jelzo = answers[i].correct ? 1 : 0;
    }
    if (!ok) return;
    if (current_ < 0) {
        std::string name;
        if (!Convert(default_, {}, name)) return;
        current_ = TopicIndex(std::move(name));
    }
    q.tema = current_;
    std::uint64_t bytes = bankfile::kQuestionRecord + q.szoveg.size();
    for (const auto& v : q.valaszok) bytes += bankfile::kAnswerRecord + v.szoveg.size();
    if (!Grow(bytes, pos)) return;
    {
        std::vector<std::string_view> texts;
        for (std::size_t i = 0; i < q.valaszok.size() && i < korlat::kValaszDb; ++i)
            texts.push_back(q.valaszok[i].szoveg);
        for (const auto& [j, i] : gyanus::Hasonlok(texts))
            r_.diagnostics.Warning("text.lookalike",
                                   "a(z) „" + Head(text) + "” kérdés " + std::to_string(j + 1) +
                                       ". válasza " +
                                       gyanus::HasonloUzenet(i, texts[i], texts[i] == texts[j]),
                                   answers[j].pos.line, answers[j].pos.column);
    }
    // What the editor's checks flag, said in its words: the bank holds such a question, but
    // a candidate can hardly answer it as meant.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        r_.diagnostics.Warning("import.empty-question", kEmptyQuestion, pos.line, pos.column);
    if (answers.empty())
        r_.diagnostics.Warning("import.no-answer", kNoAnswer, pos.line, pos.column);
    else if (std::none_of(answers.begin(), answers.end(),
                          [](const NewAnswer& a) { return a.correct; }))
        r_.diagnostics.Warning("import.no-correct", kNoCorrect, pos.line, pos.column);
    r_.bank.kerdesek.push_back(std::move(q));
    ++r_.read;
}

void Collector::Regraded(std::string_view name, const std::string& why, Pos pos) {
    ++r_.regraded;
    r_.diagnostics.Warning("import.regraded", "a(z) „" + Head(name) + "” kérdés: " + why, pos.line,
                           pos.column);
}

namespace {

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5g", v);
    return buf;
}

}  // namespace

Graded Grade(const std::vector<double>& weights, Choice kind) {
    // The platform's own tolerances: a weight at full marks within a rounding of the five
    // decimals it writes, and shares adding up to 100 % once rounded to whole percents.
    constexpr double kFull = 100.0 - 1e-3;
    Graded g;
    g.right.assign(weights.size(), false);
    double sum = 0, best = 0;
    bool full = false;
    for (const double w : weights) {
        if (w > 0) sum += w;
        best = std::max(best, w);
        full = full || w >= kFull;
    }
    const bool addsUp = std::abs(sum - 100.0) < 0.5;
    if (kind == Choice::ByWeights) kind = addsUp || !full ? Choice::Multi : Choice::Single;
    if (kind == Choice::Multi) {
        for (std::size_t i = 0; i < weights.size(); ++i) g.right[i] = weights[i] > 0;
        if (sum > 0 && !addsUp)
            g.differs = "a pozitív súlyok összege " + Number(sum) +
                        "%, nem 100%; a bankban minden pozitív súlyú válasz helyes, és csak az "
                        "összes helyes válasz megjelölése ér pontot";
        return g;
    }
    std::size_t partial = 0, right = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        g.right[i] = full ? weights[i] >= kFull : best > 0 && weights[i] == best;
        partial += weights[i] > 0 && !g.right[i];
        right += g.right[i];
    }
    if (!full && best > 0)
        g.differs =
            "egy választ fogad el, de egyik válasza sem ér teljes pontot; a bankban a "
            "legtöbbet (" +
            Number(best) + "%) érő a helyes";
    else if (partial > 0)
        g.differs = "egy választ fogad el, és " + std::to_string(partial) +
                    " részpontot érő válasza hibás válasz lett: a bankban csak a teljes pontot "
                    "érő válasz helyes";
    else if (right > 1)
        g.differs = "egy választ fogad el, és " + std::to_string(right) +
                    " válasza ér teljes pontot, bármelyik elég; a bankban mindet meg kell jelölni";
    return g;
}

std::string Quoted(std::string_view utf8, std::size_t chars) {
    std::size_t count = 0, i = 0;
    for (; i < utf8.size(); ++i)
        if ((utf8[i] & 0xC0) != 0x80 && count++ == chars) break;
    return i < utf8.size() ? std::string(utf8.substr(0, i)) + "…" : std::string(utf8);
}

std::string Head(std::string_view utf8, std::size_t chars) {
    auto blank = [](char ch) { return std::uint8_t(ch) <= 0x20; };
    std::string out;
    std::size_t count = 0, lastBlank = std::string::npos, i = 0;
    for (; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        if ((ch & 0xC0) != 0x80 && count++ == chars) break;
        if (blank(ch)) {
            if (out.empty() || out.back() == ' ') continue;  // one blank between words
            lastBlank = out.size();
            out += ' ';
        } else {
            out += ch;
        }
    }
    const bool cut = i < utf8.size();
    // Mid-word only when the first word alone is longer than the head.
    if (cut && !blank(utf8[i]) && lastBlank != std::string::npos) out.resize(lastBlank);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (cut) out += "…";
    return out;
}

void WarnIfWindows1252(std::string_view bytes, Diagnostics& d) {
    // Bytes that Windows-1250 reads as letters rare in Hungarian and Windows-1252 as the
    // ordinary letters of Spanish, French, German or Scandinavian text: "Espańa" for "España".
    static constexpr std::string_view kSuspect =
        "\xF1\xD1\xF8\xD8\xBE\xE0\xC0\xE8\xC8\xE6\xC6\xE3\xC3\xE5\xC5\xEC\xCC\xF2\xD2"
        "\xF9\xD9\xF0\xEA\xCA";
    const std::size_t at = bytes.find_first_of(kSuspect);
    if (at == std::string_view::npos) return;
    std::int64_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (bytes[i] == '\n') ++line, lineStart = i + 1;
    const std::string as1250 = cp1250::ToUtf8(bytes.substr(at, 1));
    std::string as1252;
    if (const iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252"); cd != iconv_t(-1)) {
        char in[1] = {bytes[at]}, out[8];
        char *from = in, *to = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        if (iconv(cd, &from, &inLeft, &to, &outLeft) != std::size_t(-1)) as1252.assign(out, to);
        iconv_close(cd);
    }
    d.Warning("text.maybe-windows-1252",
              "a fájl nem UTF-8, ezért Windows-1250 (közép-európai) kódolásúként olvastam, de itt "
              "„" +
                  as1250 +
                  "” áll, ami magyar szövegben szokatlan; ha a fájl nyugat-európai "
                  "(Windows-1252) kódolású, itt „" +
                  as1252 + "” állna: mentse UTF-8 kódolással",
              line, std::int64_t(at - lineStart + 1));
}

void Collector::DropEmptyTopics() {
    // A category that held no question the bank keeps (only essays, say) makes no topic.
    auto& bank = r_.bank;
    std::vector<std::int32_t> index(bank.temak.size(), -1);
    for (const auto& q : bank.kerdesek)
        if (q.tema >= 0 && std::size_t(q.tema) < index.size()) index[std::size_t(q.tema)] = 0;
    std::int32_t kept = 0;
    for (auto& i : index)
        if (i == 0) i = kept++;
    if (std::size_t(kept) < bank.temak.size()) {
        decltype(bank.temak) temak;
        for (std::size_t t = 0; t < bank.temak.size(); ++t)
            if (index[t] >= 0) temak.push_back(std::move(bank.temak[t]));
        bank.temak = std::move(temak);
        for (std::size_t i = 0; i < bank.kerdesek.size(); ++i)
            if (const auto t = bank.kerdesek.Temak()[i]; t >= 0 && std::size_t(t) < index.size())
                bank.kerdesek.SetTema(i, index[std::size_t(t)]);
    }
}

void Collector::Finish() {
    r_.bank.SzamolDb();
}

namespace {

// The HTML parser reads a character at a time, at a few MB/s: runs of plain text between
// tags are handed to it as short stand-ins (a mark and three digits from the private use
// area) and put back into the text nodes it gives. Only runs that are surely character data
// are stood in for: outside anything that may be a tag or a comment, without "<", ">", "&",
// CR or NUL. A text that holds private use characters itself is parsed as it is.
constexpr char32_t kMark = 0xF8FF, kDigit0 = 0xE000;
constexpr std::uint32_t kBase = kMark - kDigit0;  // 6399 digits
constexpr std::size_t kMinRun = 16;

bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A set of bytes to look for: find_first_of calls memchr on the set for each byte of a text.
class ByteSet {
  public:
    constexpr ByteSet() = default;
    constexpr explicit ByteSet(std::string_view bytes) {
        for (const char c : bytes) has_[std::uint8_t(c)] = true;
    }
    constexpr void Add(char c) { has_[std::uint8_t(c)] = true; }
    constexpr void Remove(char c) { has_[std::uint8_t(c)] = false; }
    constexpr bool Has(char c) const { return has_[std::uint8_t(c)]; }
    // As a number, so that eight tests combine without a branch each.
    constexpr unsigned In(char c) const { return has_[std::uint8_t(c)] ? 1u : 0u; }
    std::size_t Find(std::string_view s) const {
        std::size_t i = 0;
        // Eight bytes a step, with one branch.
        for (; i + 8 <= s.size(); i += 8)
            if (In(s[i]) | In(s[i + 1]) | In(s[i + 2]) | In(s[i + 3]) | In(s[i + 4]) |
                In(s[i + 5]) | In(s[i + 6]) | In(s[i + 7]))
                break;
        for (; i < s.size(); ++i)
            if (Has(s[i])) return i;
        return std::string_view::npos;
    }
    // The first byte at or after `from` that is not in the set, or the end.
    std::size_t Skip(std::string_view s, std::size_t from) const {
        std::size_t i = from;
        for (; i + 8 <= s.size(); i += 8)
            if (!(In(s[i]) & In(s[i + 1]) & In(s[i + 2]) & In(s[i + 3]) & In(s[i + 4]) &
                  In(s[i + 5]) & In(s[i + 6]) & In(s[i + 7])))
                break;
        while (i < s.size() && Has(s[i])) ++i;
        return i;
    }

  private:
    bool has_[256] = {};
};

bool IsVoid(GumboTag t) {
    switch (t) {
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
        case GUMBO_TAG_WBR:
            return true;
        default:
            return false;
    }
}

// Elements that close an open one of their kind, so that a run of them does not nest.
bool ClosesItsKind(GumboTag t) {
    switch (t) {
        case GUMBO_TAG_P:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TFOOT:
            return true;
        default:
            return false;
    }
}

bool IsBlock(GumboTag t) {
    switch (t) {
        case GUMBO_TAG_P:
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_CENTER:
        case GUMBO_TAG_CAPTION:
            return true;
        default:
            return false;
    }
}

// The HTML parser spends time on the depth of open elements and on the attributes of one
// tag as their product: a hostile text of nested or attribute-laden tags is refused before
// it is parsed, by a linear look at its tags. Real question texts stay far below.
constexpr std::size_t kMaxDepth = 256, kMaxAttributes = 256;

bool TooComplex(std::string_view html) {
    std::size_t depth = 0, i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        ++i;
        if (html.substr(i, 3) == "!--") {
            const std::size_t end = html.find("-->", i + 3);
            if (end == std::string_view::npos) return false;
            i = end + 3;
            continue;
        }
        const bool closing = i < html.size() && html[i] == '/';
        if (closing) ++i;
        std::size_t j = i;
        while (j < html.size() && std::isalnum(std::uint8_t(html[j]))) ++j;
        if (j == i) continue;
        const GumboTag tag = gumbo_tagn_enum(html.data() + i, unsigned(j - i));
        // Each blank outside quotes may start an attribute.
        std::size_t attributes = 0;
        char quote = 0;
        for (; j < html.size() && (quote || html[j] != '>'); ++j) {
            if (quote) {
                if (html[j] == quote) quote = 0;
            } else if (html[j] == '"' || html[j] == '\'') {
                quote = html[j];
            } else if (IsHtmlSpace(html[j]) || html[j] == '/') {
                if (++attributes > kMaxAttributes) return true;
            }
        }
        i = j;
        if (closing)
            depth -= depth > 0;
        else if (!IsVoid(tag) && !ClosesItsKind(tag) && ++depth > kMaxDepth)
            return true;
    }
    return false;
}

// Superscript and subscript forms that Unicode has, for what <sup> and <sub> hold.
char32_t Script(char32_t c, bool sup) {
    if (c >= '0' && c <= '9') {
        if (!sup) return 0x2080 + (c - '0');
        return c == '1' ? 0xB9 : c == '2' ? 0xB2 : c == '3' ? 0xB3 : 0x2070 + (c - '0');
    }
    switch (c) {
        case '+':
            return sup ? 0x207A : 0x208A;
        case '-':
        case 0x2212:
            return sup ? 0x207B : 0x208B;
        case '=':
            return sup ? 0x207C : 0x208C;
        case '(':
            return sup ? 0x207D : 0x208D;
        case ')':
            return sup ? 0x207E : 0x208E;
        case 'n':
            return sup ? 0x207F : 0x2099;
        case 'i':
            return sup ? 0x2071 : 0x1D62;
        case 'a':
            return sup ? 0 : 0x2090;
        case 'e':
            return sup ? 0 : 0x2091;
        case 'o':
            return sup ? 0 : 0x2092;
        case 'x':
            return sup ? 0 : 0x2093;
        default:
            return 0;
    }
}

class HtmlText {
  public:
    explicit HtmlText(HtmlNotes* notes) : notes_(notes) {}

    std::string Plain(std::string_view s) {
        Text(s);
        return Finish();
    }

    // Character data ended by nothing (0), a paragraph's edge (1) or a line break (2).
    void Piece(std::string_view run, int tag) {
        Text(run);
        if (tag > 0) BreakLine(tag == 2);
    }
    std::string Done() { return Finish(); }

    std::string Run(const GumboNode* root, const std::vector<std::string_view>& runs) {
        runs_ = &runs;
        // Depth-first without recursion: nesting is bounded, but not by a call stack.
        struct Frame {
            const GumboNode* node;
            unsigned next;
            std::size_t start;
        };
        std::vector<Frame> stack{{root, 0, 0}};
        Enter(root);
        while (!stack.empty()) {
            Frame& f = stack.back();
            const GumboVector* children = Children(f.node);
            if (children && f.next < children->length) {
                const auto* child = static_cast<const GumboNode*>(children->data[f.next++]);
                const std::size_t start = out_.size();
                if (Enter(child)) stack.push_back({child, 0, start});
                continue;
            }
            Leave(f.node, f.start);
            stack.pop_back();
        }
        return Finish();
    }

  private:
    std::string Finish() {
        while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' ')) out_.pop_back();
        std::size_t lead = 0;
        while (lead < out_.size() && (out_[lead] == '\n' || out_[lead] == ' ')) ++lead;
        out_.erase(0, lead);
        return std::move(out_);
    }

    static const GumboVector* Children(const GumboNode* n) {
        if (n->type == GUMBO_NODE_DOCUMENT) return &n->v.document.children;
        if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE)
            return &n->v.element.children;
        return nullptr;
    }

    static std::string Attribute(const GumboNode* n, const char* name) {
        const GumboAttribute* a = gumbo_get_attribute(&n->v.element.attributes, name);
        return a ? a->value : "";
    }

    // What a browser does not show: the element and all it holds.
    static bool Hidden(const GumboNode* n) {
        if (n->type == GUMBO_NODE_TEMPLATE || n->v.element.tag == GUMBO_TAG_TEMPLATE) return true;
        if (gumbo_get_attribute(&n->v.element.attributes, "hidden")) return true;
        const GumboAttribute* style = gumbo_get_attribute(&n->v.element.attributes, "style");
        if (!style) return false;
        std::string css;
        for (const char* p = style->value; *p; ++p)
            if (!IsHtmlSpace(*p)) css += char(std::tolower(std::uint8_t(*p)));
        return css.find("display:none") != std::string::npos ||
               css.find("visibility:hidden") != std::string::npos;
    }

    void Drop(const char* what, std::string target) {
        if (notes_ && !target.empty()) notes_->dropped.push_back(std::string(what) + ": " + target);
    }

    void BreakLine(bool always) {
        space_ = false;
        while (!out_.empty() && out_.back() == ' ') out_.pop_back();
        if (always || (!out_.empty() && out_.back() != '\n')) out_ += '\n';
    }

    // A text node, with the runs that stand in it put back.
    void Node(std::string_view s) {
        constexpr std::string_view kMarkUtf8 = "\xEF\xA3\xBF";
        std::size_t from = 0;
        for (std::size_t at; runs_ && !runs_->empty() &&
                             (at = s.find(kMarkUtf8, from)) != std::string_view::npos;) {
            std::uint32_t n = 0;
            std::size_t k = at + 3;
            bool ok = true;
            for (int d = 0; d < 3 && ok; ++d) {
                const auto ch = k < s.size() ? cp1250::DecodeUtf8(s, k) : cp1250::Utf8Char{};
                ok = ch.valid && ch.cp >= kDigit0 && ch.cp < kMark;
                n = n * kBase + std::uint32_t(ch.cp - kDigit0);
                k += ch.length;
            }
            if (!ok || n >= runs_->size()) break;  // cannot be: the text had no such characters
            Text(s.substr(from, at - from));
            Text((*runs_)[n]);
            from = k;
        }
        Text(s.substr(from));
    }

    void Text(std::string_view s) {
        if (pre_ > 0) {
            space_ = false;
            out_ += s;
            return;
        }
        // Written in place: no byte gives more than one, and a blank is owed only for blanks
        // read, but for one from before.
        const std::size_t from = out_.size();
        out_.resize(from + s.size() + 1);
        char* const begin = out_.data();
        char* o = begin + from;
        bool space = space_;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (IsHtmlSpace(c)) {
                space = true;
                continue;
            }
            if (space && o != begin && o[-1] != '\n') *o++ = ' ';
            space = false;
            // Words with single blanks between them stay as they are: copied whole.
            static constexpr ByteSet kStays = [] {
                ByteSet b;
                for (int k = 0x21; k < 0x100; ++k) b.Add(char(k));
                b.Remove('\xC2');
                return b;
            }();
            if (kStays.Has(c)) {
                std::size_t j = i + 1;
                while (true) {
                    j = kStays.Skip(s, j);
                    if (j + 1 < s.size() && s[j] == ' ' && kStays.Has(s[j + 1]))
                        j += 2;
                    else
                        break;
                }
                std::memcpy(o, s.data() + i, j - i);
                o += j - i;
                i = j - 1;
                continue;
            }
            // A no-break space is a blank that stays.
            if (c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0') {
                *o++ = ' ';
                ++i;
            } else {
                *o++ = c;
            }
        }
        space_ = space;
        out_.resize(std::size_t(o - begin));
    }

    // False when the node's children are not to be gone into. A hidden element is read as any
    // other and cut out when left: what it held is quoted in the note.
    bool Enter(const GumboNode* n) {
        const bool in = EnterNode(n);
        if (in && (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) && Hidden(n))
            ++hidden_;
        return in;
    }

    bool EnterNode(const GumboNode* n) {
        switch (n->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
                Node(n->v.text.text);
                return false;
            case GUMBO_NODE_DOCUMENT:
                return true;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE:
                break;
            default:
                return false;
        }
        const GumboTag tag = n->v.element.tag;
        switch (tag) {
            case GUMBO_TAG_SCRIPT:
            case GUMBO_TAG_STYLE:
            case GUMBO_TAG_TITLE:
                return false;
            case GUMBO_TAG_BR:
                BreakLine(true);
                return false;
            case GUMBO_TAG_IMG:
                Drop("kép",
                     Attribute(n, "src").empty() ? Attribute(n, "alt") : Attribute(n, "src"));
                return false;
            case GUMBO_TAG_AUDIO:
            case GUMBO_TAG_VIDEO:
            case GUMBO_TAG_SOURCE:
            case GUMBO_TAG_EMBED:
            case GUMBO_TAG_IFRAME:
            case GUMBO_TAG_TRACK:
                Drop(tag == GUMBO_TAG_AUDIO   ? "hang"
                     : tag == GUMBO_TAG_VIDEO ? "videó"
                                              : "beágyazott fájl",
                     Attribute(n, "src"));
                return tag == GUMBO_TAG_AUDIO || tag == GUMBO_TAG_VIDEO;
            case GUMBO_TAG_OBJECT:
                Drop("beágyazott fájl", Attribute(n, "data"));
                return true;
            case GUMBO_TAG_A:
                Drop("hivatkozás célja", Attribute(n, "href"));
                return true;
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                space_ = true;
                return true;
            default:
                break;
        }
        if (IsBlock(tag) && !out_.empty()) BreakLine(false);
        if (tag == GUMBO_TAG_PRE) ++pre_;
        return true;
    }

    void Leave(const GumboNode* n, std::size_t start) {
        if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE) return;
        const GumboTag tag = n->v.element.tag;
        if (tag == GUMBO_TAG_PRE) --pre_;
        if (tag == GUMBO_TAG_SUP || tag == GUMBO_TAG_SUB)
            Scripted(start, tag == GUMBO_TAG_SUP);
        else if (IsBlock(tag))
            BreakLine(false);
        else if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)
            space_ = true;
        if (Hidden(n) && --hidden_ == 0 && start <= out_.size()) {
            std::string cut = out_.substr(start);
            out_.resize(start);
            const auto blank = [](char c) { return c == ' ' || c == '\n'; };
            while (!cut.empty() && blank(cut.back())) cut.pop_back();
            cut.erase(0,
                      std::size_t(std::find_if_not(cut.begin(), cut.end(), blank) - cut.begin()));
            if (notes_ && !cut.empty()) notes_->hidden.push_back(std::move(cut));
        }
    }

    // What a <sup> or <sub> held, from `start` on: in Unicode's raised or lowered characters
    // where each has one, else marked "^(…)" or "_(…)", never run into the text before it.
    void Scripted(std::size_t start, bool sup) {
        std::string inner = out_.substr(start);
        if (inner.empty()) return;
        std::string raised;
        bool all = true;
        for (std::size_t i = 0; i < inner.size() && all;) {
            const auto ch = cp1250::DecodeUtf8(inner, i);
            const char32_t r = ch.valid ? Script(ch.cp, sup) : 0;
            if (r == 0)
                all = false;
            else
                cp1250::AppendUtf8(raised, r);
            i += ch.length;
        }
        out_.resize(start);
        if (all) {
            out_ += raised;
            return;
        }
        out_ += sup ? "^(" : "_(";
        out_ += inner;
        out_ += ')';
        if (notes_) notes_->notation.push_back(out_.substr(start));
    }

    HtmlNotes* notes_;
    const std::vector<std::string_view>* runs_ = nullptr;
    std::string out_;
    bool space_ = false;  // a blank is owed before the next character
    int pre_ = 0;
    int hidden_ = 0;  // hidden elements open
};

}  // namespace

namespace {

bool HoldsPrivateUse(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = std::uint8_t(s[i]);
        if (b == 0xEE || (b == 0xEF && i + 1 < s.size() && std::uint8_t(s[i + 1]) <= 0xA3))
            return true;
    }
    return false;
}

// The end of what may be a tag, a comment or a declaration from `i` at "<": past its ">" outside
// quotes, erring long (a longer piece is only given to the parser as it is).
std::size_t TagEnd(std::string_view html, std::size_t i) {
    if (html.substr(i, 4) == "<!--") {
        const std::size_t end = html.find("-->", i + 4);
        return end == std::string_view::npos ? html.size() : end + 3;
    }
    char quote = 0;
    std::size_t j = i + 1;
    for (; j < html.size() && (quote || html[j] != '>'); ++j) {
        if (quote) {
            if (html[j] == quote) quote = 0;
        } else if (html[j] == '"' || html[j] == '\'') {
            quote = html[j];
        }
    }
    return std::min(j + 1, html.size());
}

// What the platform writes most: paragraphs and line breaks around character data alone,
// without a reference. Such a text is read as the parser would read it, without it: the
// pieces between tags, and whether each tag ends a paragraph or a line. Calls `piece(text,
// tag)` for each, `tag` 0 after the last, 1 for a paragraph's edge, 2 for a line break; false,
// before any call, for any other text.
template <class OnPiece>
bool Paragraphs(std::string_view html, OnPiece piece) {
    static constexpr std::pair<std::string_view, int> kTags[] = {
        {"<p>", 1}, {"</p>", 1}, {"<br>", 2}, {"<br/>", 2}, {"<br />", 2}};
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t i = 0;
        while (true) {
            const std::size_t lt = html.find('<', i);
            const std::string_view run =
                html.substr(i, lt == std::string_view::npos ? std::string_view::npos : lt - i);
            static constexpr ByteSet kNotData(std::string_view("&>\0\r", 4));
            if (pass == 0 && kNotData.Find(run) != std::string_view::npos) return false;
            if (lt == std::string_view::npos) {
                if (pass == 1) piece(run, 0);
                break;
            }
            const auto* tag = std::find_if(std::begin(kTags), std::end(kTags), [&](const auto& t) {
                return html.compare(lt, t.first.size(), t.first) == 0;
            });
            if (tag == std::end(kTags)) return false;
            if (pass == 1) piece(run, tag->second);
            i = lt + tag->first.size();
        }
    }
    return true;
}

}  // namespace

std::string HtmlToText(std::string_view html, HtmlNotes* notes) {
    HtmlText text(notes);
    // Character data alone needs no parser: whitespace collapses as it would in a paragraph.
    // Neither it nor paragraphs and line breaks alone can be too complex.
    static constexpr ByteSet kMarkup(std::string_view("<&\0\r", 4));
    if (kMarkup.Find(html) == std::string_view::npos) return text.Plain(html);
    if (Paragraphs(html, [&](std::string_view run, int tag) { text.Piece(run, tag); }))
        return text.Done();
    if (TooComplex(html)) {
        if (notes) notes->tooComplex = true;
        return std::string(html);
    }
    std::string shown;
    std::vector<std::string_view> runs;
    if (!HoldsPrivateUse(html)) {
        shown.reserve(html.size());
        std::size_t i = 0;
        while (i < html.size()) {
            if (html[i] == '<') {
                const std::size_t end = TagEnd(html, i);
                shown.append(html.substr(i, end - i));
                i = end;
                continue;
            }
            std::size_t j = i;
            while (j < html.size() && html[j] != '<' && html[j] != '>' && html[j] != '&' &&
                   html[j] != '\r' && html[j] != '\0')
                ++j;
            if (j == i) {
                // A character reference's name is read with it: no stand-in starts inside.
                const bool reference = html[i] == '&';
                shown += html[i++];
                if (reference) {
                    if (i < html.size() && html[i] == '#') shown += html[i++];
                    while (i < html.size() && std::isalnum(std::uint8_t(html[i])))
                        shown += html[i++];
                    if (i < html.size() && html[i] == ';') shown += html[i++];
                }
                continue;
            }
            // Blanks at the ends stay for the parser: they decide whitespace nodes and the
            // line break it drops after <pre>.
            std::size_t b = i, e = j;
            while (b < e && IsHtmlSpace(html[b])) ++b;
            while (e > b && IsHtmlSpace(html[e - 1])) --e;
            if (e - b < kMinRun || runs.size() >= std::size_t(kBase) * kBase * kBase) {
                shown.append(html.substr(i, j - i));
            } else {
                shown.append(html.substr(i, b - i));
                std::uint32_t n = std::uint32_t(runs.size());
                cp1250::AppendUtf8(shown, kMark);
                cp1250::AppendUtf8(shown, kDigit0 + n / (kBase * kBase));
                cp1250::AppendUtf8(shown, kDigit0 + n / kBase % kBase);
                cp1250::AppendUtf8(shown, kDigit0 + n % kBase);
                runs.push_back(html.substr(b, e - b));
                shown.append(html.substr(e, j - e));
            }
            i = j;
        }
        if (runs.empty()) shown.clear();
    }
    const std::string_view parsed = runs.empty() ? html : std::string_view(shown);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // errors are not reported, and not kept
    // As a part of a page, where the platform shows it.
    options.fragment_context = GUMBO_TAG_DIV;
    GumboOutput* output = gumbo_parse_with_options(&options, parsed.data(), parsed.size());
    std::string out = text.Run(output->document, runs);
    gumbo_destroy_output(&options, output);
    return out;
}

namespace {

// One line that Markdown reads as a paragraph of the very text: no character that may begin
// inline markup, an escape or a reference, none that blanks trim otherwise than in HTML, and
// no start of a heading, quote, list, rule or indented code. Its HTML is that paragraph.
bool PlainParagraph(std::string_view md) {
    static constexpr char kChars[] =
        "\\`*_[]<>&!~\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
        "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F";
    static constexpr ByteSet kMarkup(std::string_view(kChars, sizeof kChars - 1));
    if (kMarkup.Find(md) != std::string_view::npos) return false;
    std::size_t i = 0;
    while (i < md.size() && md[i] == ' ') ++i;
    if (i >= 4) return false;
    if (i < md.size() && std::string_view("#>-+=").find(md[i]) != std::string_view::npos)
        return false;
    std::size_t digits = i;
    while (digits < md.size() && md[digits] >= '0' && md[digits] <= '9') ++digits;
    if (digits > i && digits < md.size() && (md[digits] == '.' || md[digits] == ')')) return false;
    // The Markdown library puts a replacement character for malformed UTF-8.
    return cp1250::FirstInvalidUtf8(md) == std::string_view::npos;
}

}  // namespace

std::string MarkdownToText(std::string_view markdown, HtmlNotes* notes) {
    // What HtmlToText does with text without markup.
    if (PlainParagraph(markdown)) return HtmlText(notes).Plain(markdown);
    // Raw HTML in it is read as HTML, as the platform shows it; nothing of it is shown here.
    char* html = cmark_markdown_to_html(markdown.data(), markdown.size(), CMARK_OPT_UNSAFE);
    if (!html) return std::string(markdown);
    std::string text = HtmlToText(html, notes);
    std::free(html);
    return text;
}

bool HoldsTags(std::string_view text) {
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        const char next = i + 1 < text.size() ? text[i + 1] : ' ';
        if (std::isalpha(std::uint8_t(next)) || next == '/' || next == '!') return true;
    }
    return false;
}

std::string AutoFormatToText(std::string_view text, HtmlNotes* notes) {
    if (!HoldsTags(text)) return std::string(text);
    // The platform shows the text's own line breaks as breaks.
    std::string html;
    html.reserve(text.size());
    for (const char ch : text) {
        if (ch == '\n')
            html += "<br>";
        else if (ch != '\r')
            html += ch;
    }
    return HtmlToText(html, notes);
}

std::optional<bool> TrueFalse(const KerdesNezet& q) {
    if (q.valaszok.size() != 2 || q.valaszok[0].szoveg != "Igaz" ||
        q.valaszok[1].szoveg != "Hamis" || q.valaszok[0].helyes() == q.valaszok[1].helyes())
        return std::nullopt;
    return q.valaszok[0].helyes();
}

void WarnOfKind(Diagnostics& d, const KerdesNezet& q, std::size_t qi, std::string_view format) {
    const std::string into = " kerül a(z) " + std::string(format) + " fájlba";
    const auto named = [&](std::string_view a, std::string_view b) {
        return q.valaszok.size() == 2 && q.valaszok[0].szoveg == a && q.valaszok[1].szoveg == b;
    };
    if (!TrueFalse(q) && (named("Igaz", "Hamis") || named("Hamis", "Igaz")))
        d.Warning("export.truefalse",
                  QuestionPlace(qi) +
                      " igaz/hamis kérdésnek látszik, de válaszai nem „Igaz”, „Hamis” sorrendben "
                      "állnak egyetlen helyessel, ezért feleletválasztós kérdésként" +
                      into);
    if (q.valaszok.empty() || std::any_of(q.valaszok.begin(), q.valaszok.end(),
                                          [](const ValaszNezet& a) { return a.helyes(); }))
        return;
    d.Warning("export.no-correct",
              QuestionPlace(qi) + " egyik válasza sem helyes: minden válasza −100 %-kal" + into +
                  ", így a tanulási platform 0 pontot ad rá, a program viszont akkor fogadja el, "
                  "ha a vizsgázó egyik választ sem jelöli meg");
}

void WarnOfNotes(Diagnostics& d, const HtmlNotes& notes, std::int64_t line, std::int64_t column) {
    for (const auto& what : notes.dropped)
        d.Warning("import.dropped", "kimaradt: " + Head(what, 80) + " (a bank csak szöveget tárol)",
                  line, column);
    for (const auto& n : notes.notation)
        d.Warning("import.script",
                  "felső vagy alsó index jelöléssel: „" + Head(n, 40) +
                      "” (nincs hozzá felső/alsó indexes karakter)",
                  line, column);
    for (const auto& h : notes.hidden)
        d.Warning(
            "import.hidden",
            "kimaradt a rejtett tartalom, amelyet a böngésző sem mutat: „" + Head(h, 60) + "”",
            line, column);
    if (notes.tooComplex)
        d.Error("import.html-too-complex",
                "a szöveg HTML-je túl mélyen egymásba ágyazott, vagy egy elemének túl sok "
                "attribútuma van (legfeljebb " +
                    std::to_string(kMaxDepth) + "): egyszerűsítse",
                line, column);
}

namespace {

bool DroppedSegment(std::string_view seg) {
    return seg == "top" || (seg.size() >= 2 && seg.front() == '$' && seg.back() == '$');
}

}  // namespace

std::string CategoryTopic(std::string_view path) {
    path = TrimLine(path);
    // Leading segments that name the context rather than a category. A separator is a lone
    // "/": "//" is a slash within a name, as the platform writes it.
    auto separator = [&] {
        for (std::size_t i = path.find('/'); i != std::string_view::npos; i = path.find('/', i)) {
            std::size_t end = i;
            while (end < path.size() && path[end] == '/') ++end;
            if (end - i == 1) return i;
            i = end;
        }
        return std::string_view::npos;
    };
    while (!path.empty()) {
        const std::size_t slash = separator();
        const std::string_view seg = path.substr(0, slash);
        if (!DroppedSegment(seg)) break;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    std::string topic;
    for (std::size_t i = 0; i < path.size(); ++i) {
        topic += path[i];
        if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/') ++i;
    }
    return topic;
}

std::string CategoryName(std::string_view topic) {
    std::string out;
    for (const char ch : topic) {
        out += ch;
        if (ch == '/') out += '/';
    }
    return out;
}

bool CategoryRoundTrips(std::string_view name) {
    return !name.empty() && CategoryTopic("$course$/top/" + CategoryName(name)) == name &&
           name.find('\n') == std::string_view::npos && name.find('\r') == std::string_view::npos;
}

void CheckCategoryNames(const Forras& bank, Diagnostics& d) {
    std::unordered_map<std::string_view, std::size_t> seen;
    std::vector<bool> used(bank.temak.size());
    for (const auto& q : bank.kerdesek)
        if (q.tema >= 0 && std::size_t(q.tema) < used.size()) used[std::size_t(q.tema)] = true;
    for (std::size_t t = 0; t < bank.temak.size(); ++t) {
        const std::string_view nev = bank.temak[t].nev;
        // A category is made a topic at its first question only.
        if (!used[t])
            d.Warning(
                "export.empty-topic",
                TopicPlace(bank, t) + " kérdés nélküli: visszaolvasva nem lesz belőle témakör");
        if (!CategoryRoundTrips(cp1250::Decode(nev)))
            d.Warning("export.topic-name",
                      TopicPlace(bank, t) +
                          " neve nem adható vissza pontosan kategóriaként: üres, sortörést vagy "
                          "a szélén szóközt tartalmaz, vagy „top”, illetve „$…$” taggal kezdődik");
        if (!seen.emplace(nev, t).second)
            d.Warning("export.duplicate-topic",
                      TopicPlace(bank, t) +
                          " neve egy korábbi témakörével azonos: visszaolvasva a kettő összeolvad");
    }
}

std::string QuestionPlace(std::size_t q) {
    return "a(z) " + std::to_string(q + 1) + ". kérdés";
}
std::string AnswerPlace(std::size_t q, std::size_t a) {
    return "a(z) " + std::to_string(q + 1) + ". kérdés " + std::to_string(a + 1) + ". válasza";
}
std::string TopicPlace(const Forras& bank, std::size_t t) {
    return "a(z) " + std::to_string(t + 1) + ". témakör („" +
           Quoted(cp1250::Decode(bank.temak[t].nev)) + "”)";
}

bool HasLoneBreak(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')) return true;
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return true;
    }
    return false;
}

bool HasLoneLf(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return true;
    return false;
}

bool HasEdgeSpace(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !s.empty() && (blank(s.front()) || blank(s.back()));
}

namespace {

// The positive grades of the platform's list, in percent.
constexpr double kGrades[] = {100,      90,       83.33333, 80,       75, 70, 66.66667,
                              60,       50,       40,       33.33333, 30, 25, 20,
                              16.66667, 14.28571, 12.5,     11.11111, 10, 5};

std::string PercentText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

std::vector<std::string> Shares(std::size_t n, Diagnostics& d, const std::string& place) {
    if (n == 0) return {};
    const double share = 100.0 / double(n);
    for (const double g : kGrades)
        if (std::abs(g - share) < 1e-3) return std::vector<std::string>(n, PercentText(g));
    // The grades either side of 100/n: `k` answers at the higher, the rest at the lower one.
    double hi = kGrades[0], lo = 0;
    for (const double g : kGrades) {
        if (g > share)
            hi = g;
        else if (lo == 0)
            lo = g;
    }
    std::vector<std::string> out;
    if (lo > 0) {
        const double k = (100.0 - double(n) * lo) / (hi - lo);
        if (std::abs(k - std::round(k)) < 1e-6 && k >= 1 && k < double(n)) {
            out.assign(std::size_t(std::round(k)), PercentText(hi));
            out.resize(n, PercentText(lo));
            d.Warning("export.fraction",
                      place + " " + std::to_string(n) + " helyes válaszának egyenlő része (" +
                          PercentText(share) + "%) nincs a tanulási platform pontszámai között: " +
                          out.front() + "% és " + out.back() + "% súlyt kapnak, összesen 100%-ot");
            return out;
        }
    }
    const double near =
        lo > 0 && share - lo < hi - share ? lo : (lo > 0 ? hi : kGrades[std::size(kGrades) - 1]);
    out.assign(n, PercentText(near));
    d.Warning("export.fraction", place + " " + std::to_string(n) +
                                     " helyes válaszának egyenlő része (" + PercentText(share) +
                                     "%) nincs a tanulási platform pontszámai között: a "
                                     "legközelebbi, " +
                                     out.front() + "% súlyt kapják, összesen " +
                                     PercentText(near * double(n)) + "%-ot");
    return out;
}

}  // namespace vemsa::formats::detail
