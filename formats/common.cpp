#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "bank/codepage.h"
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
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts_.push_back(i + 1);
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

void HugePages(char* data, std::size_t size) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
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

std::size_t FirstInvalidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = std::uint8_t(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        char32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return i;
        }
        if (i + len > n) return i;
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = std::uint8_t(s[i + k]);
            if (!IsContinuation(d)) return i;
            cp = cp << 6 | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += len;
    }
    return std::string_view::npos;
}

bool Collector::Convert(std::string_view utf8, Pos pos, std::string& out) {
    auto r = cp1250::FromUtf8(utf8);
    if (r.ok()) {
        if (r.bytes.find('\n') == std::string::npos)
            out = std::move(r.bytes);
        else
            out = cp1250::Store(r.bytes);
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
    for (const auto& u : r.unmappable) {
        const Pos at = place(u.offset);
        r_.diagnostics.Error("text.unmappable",
                             "a(z) " + cp1250::Describe(u.cp) +
                                 " karakter nem írható le Windows-1250 kódolással",
                             at.line, at.column);
    }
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
        size_ += 8 + cp1250.size();  // checked with the question that needs the topic
        r_.bank.UjTema(std::move(cp1250));
    }
    return it->second;
}

bool Collector::Grow(std::uint64_t n, Pos pos) {
    if (full_) return false;
    size_ += n;
    if (size_ <= source::MaxBankSize()) return true;
    full_ = true;
    r_.diagnostics.Error("import.too-large",
                         "ezzel a kérdéssel a kérdésbank nagyobb lenne, mint amit a program "
                         "betölt (legfeljebb " + std::to_string(source::MaxBankSize()) + " bájt)",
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
    std::uint64_t bytes = 12 + q.szoveg.size();
    for (const auto& v : q.valaszok) bytes += 8 + v.szoveg.size();
    if (!Grow(bytes, pos)) return;
    // What the editor's checks flag, said in its words: the bank holds such a question, but
    // a candidate can hardly answer it as meant.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        r_.diagnostics.Warning("import.empty-question", kEmptyQuestion, pos.line, pos.column);
    if (answers.empty())
        r_.diagnostics.Warning("import.no-answer", kNoAnswer, pos.line, pos.column);
    else if (std::none_of(answers.begin(), answers.end(), [](const NewAnswer& a) { return a.correct; }))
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
        g.differs = "egy választ fogad el, de egyik válasza sem ér teljes pontot; a bankban a "
                    "legtöbbet (" + Number(best) + "%) érő a helyes";
    else if (partial > 0)
        g.differs = "egy választ fogad el, és " + std::to_string(partial) +
                    " részpontot érő válasza hibás válasz lett: a bankban csak a teljes pontot "
                    "érő válasz helyes";
    else if (right > 1)
        g.differs = "egy választ fogad el, és " + std::to_string(right) +
                    " válasza ér teljes pontot, bármelyik elég; a bankban mindet meg kell jelölni";
    return g;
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

void Collector::Finish() {
    r_.bank.SzamolDb();
}

namespace {

struct Entity {
    const char* name;
    char32_t cp;
};

// The named entities an editor writes into Hungarian texts; others stay as written.
constexpr Entity kEntities[] = {
    {"amp", '&'},       {"lt", '<'},         {"gt", '>'},         {"quot", '"'},
    {"apos", '\''},     {"nbsp", ' '},       {"shy", 0xAD},       {"copy", 0xA9},
    {"reg", 0xAE},      {"deg", 0xB0},       {"plusmn", 0xB1},    {"times", 0xD7},
    {"divide", 0xF7},   {"middot", 0xB7},    {"laquo", 0xAB},     {"raquo", 0xBB},
    {"sect", 0xA7},     {"para", 0xB6},      {"micro", 0xB5},     {"ndash", 0x2013},
    {"mdash", 0x2014},  {"lsquo", 0x2018},   {"rsquo", 0x2019},   {"sbquo", 0x201A},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},   {"bdquo", 0x201E},   {"hellip", 0x2026},
    {"bull", 0x2022},   {"euro", 0x20AC},    {"trade", 0x2122},   {"dagger", 0x2020},
    {"permil", 0x2030}, {"aacute", 0xE1},    {"Aacute", 0xC1},    {"eacute", 0xE9},
    {"Eacute", 0xC9},   {"iacute", 0xED},    {"Iacute", 0xCD},    {"oacute", 0xF3},
    {"Oacute", 0xD3},   {"ouml", 0xF6},      {"Ouml", 0xD6},      {"odblac", 0x151},
    {"Odblac", 0x150},  {"uacute", 0xFA},    {"Uacute", 0xDA},    {"uuml", 0xFC},
    {"Uuml", 0xDC},     {"udblac", 0x171},   {"Udblac", 0x170},   {"auml", 0xE4},
    {"Auml", 0xC4},     {"ccedil", 0xE7},    {"Ccedil", 0xC7},    {"szlig", 0xDF},
    {"acirc", 0xE2},    {"Acirc", 0xC2},     {"icirc", 0xEE},     {"ocirc", 0xF4},
    {"yacute", 0xFD},   {"Yacute", 0xDD},    {"euml", 0xEB},      {"Euml", 0xCB},
    {"agrave", 0xE0},   {"egrave", 0xE8},    {"ecirc", 0xEA},     {"ugrave", 0xF9},
    {"pi", 0x3C0},      {"alpha", 0x3B1},    {"beta", 0x3B2},     {"gamma", 0x3B3},
    {"minus", 0x2212},  {"le", 0x2264},      {"ge", 0x2265},      {"ne", 0x2260},
};

// Decodes the entity at s[i] == '&'; returns its length, 0 when it is none.
std::size_t DecodeEntity(std::string_view s, std::size_t i, std::string& out) {
    const std::size_t semi = s.find(';', i);
    if (semi == std::string_view::npos || semi - i > 12 || semi == i + 1) return 0;
    const std::string_view body = s.substr(i + 1, semi - i - 1);
    if (body[0] == '#') {
        char32_t cp = 0;
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::size_t from = hex ? 2 : 1;
        if (body.size() <= from) return 0;
        for (std::size_t k = from; k < body.size(); ++k) {
            const char c = body[k];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return 0;
            cp = cp * (hex ? 16 : 10) + char32_t(d);
            if (cp > 0x10FFFF) return 0;
        }
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        cp1250::AppendUtf8(out, cp == 0xA0 ? U' ' : cp);
        return semi - i + 1;
    }
    for (const auto& e : kEntities)
        if (body == e.name) {
            cp1250::AppendUtf8(out, e.cp);
            return semi - i + 1;
        }
    return 0;
}

bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

std::string HtmlToText(std::string_view html, std::size_t* images) {
    std::string out;
    out.reserve(html.size());
    bool space = false;  // a blank is owed before the next character
    auto breakLine = [&](bool always) {
        space = false;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        if (always || (!out.empty() && out.back() != '\n')) out += '\n';
    };
    auto emit = [&](std::string_view s) {
        if (space && !out.empty() && out.back() != '\n') out += ' ';
        space = false;
        out += s;
    };
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            if (html.substr(i, 4) == "<!--") {
                const std::size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            std::size_t j = i + 1;
            const bool closing = j < html.size() && html[j] == '/';
            if (closing) ++j;
            std::string name;
            while (j < html.size() && (std::isalnum(std::uint8_t(html[j])))) name += Lower(html[j++]);
            if (name.empty()) {  // a lone "<" is text
                emit("<");
                ++i;
                continue;
            }
            char quote = 0;
            while (j < html.size() && (quote || html[j] != '>')) {
                if (quote && html[j] == quote)
                    quote = 0;
                else if (!quote && (html[j] == '"' || html[j] == '\''))
                    quote = html[j];
                ++j;
            }
            i = j < html.size() ? j + 1 : html.size();
            if (name == "br") {
                breakLine(true);
            } else if (name == "img") {
                if (images) ++*images;
            } else if (!closing && (name == "script" || name == "style")) {
                const std::string close = "</" + name;
                std::size_t k = i;
                while (k < html.size()) {
                    k = html.find("</", k);
                    if (k == std::string_view::npos) break;
                    bool same = true;
                    for (std::size_t m = 0; m < close.size() && same; ++m)
                        same = k + m < html.size() && Lower(html[k + m]) == close[m];
                    if (same) break;
                    ++k;
                }
                i = k == std::string_view::npos ? html.size() : k;
            } else if (name == "p" || name == "div" || name == "li" || name == "tr" ||
                       name == "ul" || name == "ol" || name == "table" ||
                       (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
                if (closing || !out.empty()) breakLine(false);
            }
            continue;
        }
        if (IsHtmlSpace(c)) {
            space = true;
            ++i;
            continue;
        }
        if (c == '&') {
            std::string decoded;
            if (const std::size_t n = DecodeEntity(html, i, decoded); n > 0) {
                // A decoded blank is kept: that is what &nbsp; is for.
                if (space && !out.empty() && out.back() != '\n') out += ' ';
                space = false;
                out += decoded;
                i += n;
                continue;
            }
        }
        std::size_t j = i + 1;
        while (j < html.size() && html[j] != '<' && html[j] != '&' && !IsHtmlSpace(html[j])) ++j;
        emit(html.substr(i, j - i));
        i = j;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    std::size_t lead = 0;
    while (lead < out.size() && (out[lead] == '\n' || out[lead] == ' ')) ++lead;
    out.erase(0, lead);
    return out;
}

namespace {

bool DroppedSegment(std::string_view seg) {
    return seg == "top" || (seg.size() >= 2 && seg.front() == '$' && seg.back() == '$');
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string CategoryTopic(std::string_view path) {
    path = Trim(path);
    // Leading segments that name the context rather than a category.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view seg = path.substr(0, slash);
        if (!DroppedSegment(seg)) break;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return std::string(path);
}

bool CategoryRoundTrips(std::string_view name) {
    return !name.empty() && CategoryTopic("$course$/top/" + std::string(name)) == name &&
           name.find('\n') == std::string_view::npos && name.find('\r') == std::string_view::npos;
}

void CheckCategoryNames(const Forras& bank, Diagnostics& d) {
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t t = 0; t < bank.temak.size(); ++t) {
        const std::string& nev = bank.temak[t].nev;
        if (!CategoryRoundTrips(cp1250::ToUtf8(nev)))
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
    return "a(z) " + std::to_string(t + 1) + ". témakör („" + cp1250::ToUtf8(bank.temak[t].nev) +
           "”)";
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
constexpr double kGrades[] = {100, 90, 83.33333, 80, 75, 70, 66.66667, 60, 50, 40,
                              33.33333, 30, 25, 20, 16.66667, 14.28571, 12.5, 11.11111, 10, 5};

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
        if (g > share) hi = g;
        else if (lo == 0) lo = g;
    }
    std::vector<std::string> out;
    if (lo > 0) {
        const double k = (100.0 - double(n) * lo) / (hi - lo);
        if (std::abs(k - std::round(k)) < 1e-6 && k >= 1 && k < double(n)) {
            out.assign(std::size_t(std::round(k)), PercentText(hi));
            out.resize(n, PercentText(lo));
            d.Warning("export.fraction",
                      place + " " + std::to_string(n) +
                          " helyes válaszának egyenlő része (" + PercentText(share) +
                          "%) nincs a tanulási platform pontszámai között: " + out.front() +
                          "% és " + out.back() + "% súlyt kapnak, összesen 100%-ot");
            return out;
        }
    }
    const double near = lo > 0 && share - lo < hi - share ? lo : (lo > 0 ? hi : kGrades[std::size(kGrades) - 1]);
    out.assign(n, PercentText(near));
    d.Warning("export.fraction",
              place + " " + std::to_string(n) + " helyes válaszának egyenlő része (" +
                  PercentText(share) + "%) nincs a tanulási platform pontszámai között: a "
                  "legközelebbi, " + out.front() + "% súlyt kapják, összesen " +
                  PercentText(near * double(n)) + "%-ot");
    return out;
}

}  // namespace vemsa::formats::detail
