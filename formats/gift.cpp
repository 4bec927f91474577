// GIFT, the learning platform's plain-text question format: blank-line separated questions,
// "{...}" answer blocks, "$CATEGORY:" lines, "//" comments, backslash escapes.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bank/codepage.h"
#include "formats/internal.h"

namespace vemsa::formats::detail {

namespace {

// Stands in the question's text where the answer block stood when text follows the block: "The
// {=sky ~sea} is blue" reads as "The _____ is blue".
constexpr std::string_view kBlank = "_____";

// Line breaks count as blanks too, so trimming a piece also takes off the empty lines around it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Unescape and Escape share this set, so what one writes the other takes back. "%" and "[" are not
// in it: no backslash can protect them, and WriteGift puts a weight or a format marker before such
// texts instead.
bool IsSpecial(char c) {
    return c == '~' || c == '=' || c == '#' || c == '{' || c == '}' || c == ':' || c == '\\';
}

// A line with its escapes resolved, added to `out` a run at a time: an escape ends at its
// line's end.
void Unescape(std::string& out, std::string_view line) {
    // Each turn copies the run up to the next backslash and then deals with that backslash; the
    // loop ends when a search finds none.
    for (std::size_t i = 0;;) {
        const std::size_t b = line.find('\\', i);
        out.append(line.substr(i, b == std::string_view::npos ? std::string_view::npos : b - i));
        if (b == std::string_view::npos) return;
        // A backslash that ends the line has nothing after it; the zero put in its place is no
        // special character, so the backslash stays as text.
        const char next = b + 1 < line.size() ? line[b + 1] : '\0';
        if (next == 'n' || IsSpecial(next)) {
            out += next == 'n' ? '\n' : next;
            i = b + 2;
        } else {
            // An unknown escape is kept whole: for "\q" the backslash is added here, and "q" comes
            // with the next run.
            out += '\\';
            i = b + 1;
        }
    }
}

// First unescaped `c` in s at or after `from`.
std::size_t FindUnescaped(std::string_view s, char c, std::size_t from = 0) {
    // A backslash hides the character after it, whatever that is, so both are stepped over. `from`
    // must not point into the middle of an escape, or the escaped character would count as markup.
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] == c) return i;
    }
    return std::string_view::npos;
}

// The same for a sequence such as "::" or "->"; `what` must not be empty, as its first character
// is read before the comparison.
std::size_t FindUnescaped(std::string_view s, std::string_view what, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
            continue;
        }
        if (s[i] == what[0] && s.substr(i, what.size()) == what) return i;
    }
    return std::string_view::npos;
}

// How Text turns a piece into plain text; Marker picks the value from a leading tag, and a
// question without one counts as Moodle.
enum class TextFormat { Moodle, Html, Plain, Markdown };

// A piece of the cleaned file: its text and where it starts.
struct Piece {
    std::string_view s;
    // Must stay a place in the file wherever the piece's position is reported; pieces made with 0
    // are used for their text alone.
    std::size_t offset = 0;  // in the file

    // `from` is held to the piece's length because substr throws beyond it; a cut past the end
    // gives an empty piece at the end.
    Piece sub(std::size_t from, std::size_t n = std::string_view::npos) const {
        from = std::min(from, s.size());
        return {s.substr(from, n), offset + from};
    }
    // A piece of blanks alone becomes empty, with its offset at its end.
    Piece trimmed() const {
        std::size_t b = 0, e = s.size();
        while (b < e && IsBlank(s[b])) ++b;
        while (e > b && IsBlank(s[e - 1])) --e;
        return {s.substr(b, e - b), offset + b};
    }
};

// Reads one file, once: Run cuts it into blocks at blank lines, Block takes off a category line,
// and Question decides the kind of what is left and hands choice and true/false questions to the
// collector. The text behind `data` must outlive the reader, which keeps only a view of it.
class GiftReader {
  public:
    GiftReader(std::string_view data, Collector& c) : data_(data), index_(data), c_(c) {}

    void Run() {
        // Comment lines are blanked in a copy of the same length, so offsets still point into
        // the file; blocks are still separated by the lines that are blank in the original.
        clean_.assign(data_);
        // npos means that no block is open.
        std::size_t blockStart = std::string::npos;
        std::size_t i = 0;
        // Runs to i == size as well, so an empty last line after a closing line break is still
        // seen and ends the open block.
        while (i <= data_.size()) {
            const std::size_t nl = std::min(data_.find('\n', i), data_.size());
            const std::string_view line = data_.substr(i, nl - i);
            std::size_t k = 0;
            while (k < line.size() && IsBlank(line[k])) ++k;
            const bool blank = k == line.size();
            // Only a line that begins with "//" after its blanks is a comment; the "//" of a web
            // address further along a line stays.
            if (!blank && line.substr(k, 2) == "//")
                for (std::size_t m = i; m < nl; ++m) clean_[m] = ' ';
            if (blank) {
                if (blockStart != std::string::npos) Block(blockStart, i);
                blockStart = std::string::npos;
            } else if (blockStart == std::string::npos) {
                blockStart = i;
            }
            i = nl + 1;
        }
        // A file whose last line has no line break leaves its last block open.
        if (blockStart != std::string::npos) Block(blockStart, data_.size());
        // One warning for the whole file with the totals, rather than one for each question.
        if (feedback_ > 0 || names_ > 0) {
            std::string what;
            if (feedback_ > 0) what = std::to_string(feedback_) + " visszajelzés";
            if (names_ > 0)
                what += (what.empty() ? "" : " és ") + std::to_string(names_) + " kérdésnév";
            c_.diag().Warning("gift.not-kept",
                              what +
                                  " nem került át: a bank nem tárol visszajelzést és "
                                  "kérdésnevet");
        }
    }

  private:
    Pos At(std::size_t offset) const { return index_.At(offset); }

    // Takes offsets in the file, which are good for clean_ too because the two have the same
    // length.
    void Block(std::size_t from, std::size_t to) {
        Piece b = Piece{std::string_view(clean_).substr(from, to - from), from}.trimmed();
        if (b.s.empty()) return;  // comments only
        if (b.s.substr(0, 10) == "$CATEGORY:") {
            const std::size_t nl = std::min(b.s.find('\n'), b.s.size());
            const Piece path = b.sub(10, nl - 10).trimmed();
            c_.Topic(CategoryTopic(path.s), At(path.offset));
            // The question may follow on the line right after the category, without a blank line;
            // the cut starts at the line break, which the trim takes off.
            b = b.sub(nl).trimmed();
            if (b.s.empty()) return;
        }
        Question(b);
    }

    // For a sound question of a kind the bank does not hold: a warning and a count, not an error,
    // so the rest of the file can still be imported.
    void Skip(std::size_t offset, const char* kind) {
        const Pos p = At(offset);
        c_.diag().Warning(
            "gift.skipped",
            std::string("kimaradt egy ") + kind + ": a bank csak feleletválasztós kérdést tárol",
            p.line, p.column);
        c_.Skipped();
    }

    void Question(Piece q) {
        // Kept because q moves on past the name and the format marker, while a skipped question is
        // reported where it begins.
        const std::size_t start = q.offset;
        std::string title;
        if (q.s.substr(0, 2) == "::") {
            // Starts at 2 so that the opening "::" is not found as its own end; "::::" gives an
            // empty name.
            const std::size_t end = FindUnescaped(q.s, "::", 2);
            if (end == std::string_view::npos) {
                const Pos p = At(q.offset);
                c_.diag().Error("gift.title", "a „::” kezdetű kérdésnév nincs lezárva „::” jellel",
                                p.line, p.column);
                return;
            }
            ++names_;
            // The bank has no place for the name; it serves only to name the question in a
            // regrading warning.
            title = Text(q.sub(2, end - 2).trimmed(), TextFormat::Plain);
            q = q.sub(end + 2).trimmed();
        }
        // Must come after the name is cut off, as the marker stands between the name and the text.
        const TextFormat format = Marker(q, TextFormat::Moodle);
        const std::size_t open = FindUnescaped(q.s, '{');
        if (open == std::string_view::npos) {
            Skip(start, "leírás (válasz nélküli szöveg)");
            return;
        }
        // The block ends at the first unescaped "}", so a brace within an answer has to be
        // escaped.
        const std::size_t close = FindUnescaped(q.s, '}', open + 1);
        if (close == std::string_view::npos) {
            const Pos p = At(q.offset + open);
            c_.diag().Error("gift.unclosed", "a „{” válaszblokk nincs lezárva „}” jellel", p.line,
                            p.column);
            return;
        }
        const Piece before = q.sub(0, open);
        const Piece block = q.sub(open + 1, close - open - 1).trimmed();
        const Piece after = q.sub(close + 1).trimmed();
        // A second block mostly means that the blank line between two questions is missing;
        // reading on would merge them into one.
        if (const std::size_t again = FindUnescaped(after.s, '{');
            again != std::string_view::npos) {
            const Pos p = At(after.offset + again);
            c_.diag().Error(
                "gift.two-blocks",
                "egy kérdésben egy válaszblokk lehet; a kérdéseket üres sor választja el", p.line,
                p.column);
            return;
        }
        // The answer block's kind, in the order the format's own reader decides it.
        Piece answers = block;
        // General feedback goes first, so that a "~", "=" or "->" in it cannot decide the kind.
        // "{####Think!}" is left empty and so counts as an essay question.
        if (const std::size_t general = FindUnescaped(answers.s, "####");
            general != std::string_view::npos) {
            ++feedback_;
            answers = answers.sub(0, general).trimmed();
        }
        std::vector<NewAnswer> list;
        std::string differs;
        if (answers.s.empty()) {
            Skip(start, "esszékérdés");
            return;
        }
        // Looked at before "~" and "=", since a numeric block such as "{#=3:1 =4:1}" may hold
        // those signs too.
        if (answers.s[0] == '#') {
            Skip(start, "numerikus kérdés");
            return;
        }
        // Any unescaped "~" makes it a choice question. Without one, "{=a -> b =c -> d}" is
        // matching, "{T}" is true/false, and "{=a =b}" falls through to short answer.
        if (FindUnescaped(answers.s, '~') != std::string_view::npos) {
            if (!Choices(answers, format, list, differs)) return;
        } else if (FindUnescaped(answers.s, '=') != std::string_view::npos &&
                   FindUnescaped(answers.s, "->") != std::string_view::npos) {
            Skip(start, "párosító kérdés");
            return;
        } else if (auto tf = TrueFalse(answers)) {
            // The block holds no answer texts, so both are made up here and share its place; "{F}"
            // gives a wrong "Igaz" and a right "Hamis". The order is the one the writer's
            // TrueFalse looks for.
            list.push_back({"Igaz", *tf, At(answers.offset)});
            list.push_back({"Hamis", !*tf, At(answers.offset)});
        } else {
            Skip(start, "rövid válaszos kérdés");
            return;
        }
        std::string text;
        if (after.s.empty()) {
            text = Text(before, format);
        } else {
            // The missing-word form: the blank stands where the answers stood.
            std::string joined(before.s);
            while (!joined.empty() && IsBlank(joined.back())) joined.pop_back();
            joined += ' ';
            joined += kBlank;
            // Punctuation sticks to the blank, as in "_____."; a backslash is punctuation too but
            // begins an escape, so it gets a space. The cast is needed because ispunct is
            // undefined for negative values, which bytes beyond ASCII can be.
            if (!std::ispunct(std::uint8_t(after.s[0])) || after.s[0] == '\\') joined += ' ';
            joined += after.s;
            // The joined text exists nowhere in the file, so its notes are reported at the start
            // of the question's text. The piece only views `joined`, which outlives the call.
            text = Text({joined, before.offset}, format);
        }
        const Pos at = At(before.trimmed().offset);
        if (!differs.empty()) c_.Regraded(title.empty() ? text : title, differs, at);
        c_.Question(text, at, list);
    }

    // The format a text's leading "[html]", "[moodle]", "[plain]" or "[markdown]" names, which
    // is then taken off; `otherwise` when it has none.
    static TextFormat Marker(Piece& p, TextFormat otherwise) {
        // Tags match in lower case only and at the very start of the piece, so callers trim it
        // first.
        static constexpr std::pair<std::string_view, TextFormat> kFormats[] = {
            {"[html]", TextFormat::Html},
            {"[moodle]", TextFormat::Moodle},
            {"[plain]", TextFormat::Plain},
            {"[markdown]", TextFormat::Markdown}};
        for (const auto& [tag, f] : kFormats)
            if (p.s.substr(0, tag.size()) == tag) {
                p = p.sub(tag.size());
                return f;
            }
        return otherwise;
    }

    // Takes T, TRUE, F and FALSE in any case, with feedback after "#" cut off; anything else gives
    // nothing, and the caller goes on to short answer.
    std::optional<bool> TrueFalse(Piece answers) {
        std::string_view v = answers.s;
        if (const std::size_t hash = FindUnescaped(v, '#'); hash != std::string_view::npos) {
            ++feedback_;
            v = Piece{v.substr(0, hash), 0}.trimmed().s;
        }
        std::string up;
        for (char ch : v) up += char(std::toupper(std::uint8_t(ch)));
        if (up == "T" || up == "TRUE") return true;
        if (up == "F" || up == "FALSE") return false;
        return std::nullopt;
    }

    // Fills `list` in file order and `differs` with the reason when the bank grades otherwise.
    // False means that an error has been reported and the question must be dropped.
    bool Choices(Piece answers, TextFormat format, std::vector<NewAnswer>& list,
                 std::string& differs) {
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < answers.s.size(); ++i) {
            if (answers.s[i] == '\\') {
                ++i;
                continue;
            }
            if (answers.s[i] == '=' || answers.s[i] == '~') starts.push_back(i);
        }
        // The block is already trimmed, so text before the first sign means an answer without a
        // sign.
        if (starts.empty() || starts[0] != 0) {
            const Pos p = At(answers.offset);
            c_.diag().Error("gift.answer",
                            "a válaszblokkban minden válasz „=” (helyes) vagy „~” (hibás) jellel "
                            "kezdődik",
                            p.line, p.column);
            return false;
        }
        std::vector<double> weights;
        bool single = false;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : answers.s.size();
            Piece a = answers.sub(starts[k] + 1, end - starts[k] - 1);
            // "=" makes it a one-answer question, as on the platform, at full marks unless
            // weighted; "~" is worth nothing unless weighted.
            const bool equals = answers.s[starts[k]] == '=';
            single = single || equals;
            double weight = equals ? 100 : 0;
            if (!a.s.empty() && a.s[0] == '%') {
                const std::size_t pct = a.s.find('%', 1);
                // The number must have 1 to 14 characters: in "%50%" the second "%" is at 3 and
                // the number is "50". Otherwise the "%" stays part of the answer's text.
                if (pct != std::string_view::npos && pct > 1 && pct < 16) {
                    const std::string w(a.s.substr(1, pct - 1));
                    char* endp = nullptr;
                    const double v = std::strtod(w.c_str(), &endp);
                    // The whole of it must be a number, and a finite one, as strtod also accepts
                    // "inf" and "nan".
                    if (endp && *endp == '\0' && std::isfinite(v)) {
                        weight = v;
                        a = a.sub(pct + 1);
                    }
                }
            }
            // Cut after the weight is read and before trimming, so blanks in front of the "#" go
            // too.
            if (const std::size_t hash = FindUnescaped(a.s, '#'); hash != std::string_view::npos) {
                ++feedback_;
                a = a.sub(0, hash);
            }
            a = a.trimmed();
            // A format marker after the weight is the answer's own; the question's otherwise.
            const TextFormat own = Marker(a, format);
            // Both vectors grow together, since the grades come back by index.
            weights.push_back(weight);
            list.push_back({Text(a, own), false, At(a.offset)});
        }
        // "{~%50%a ~%50%b ~c}" gives the weights 50, 50 and 0; the positive ones add up to 100, so
        // a and b are both right. In "{=a ~%50%b}" the "=" makes it a one-answer question, and
        // only a, at full marks, is right.
        const Graded g = Grade(weights, single ? Choice::Single : Choice::ByWeights);
        for (std::size_t k = 0; k < list.size(); ++k) list[k].correct = g.right[k];
        differs = g.differs;
        return true;
    }

    // A text as the bank holds it: lines trimmed, comment lines gone, escapes resolved, HTML
    // turned into plain text.
    std::string Text(Piece p, TextFormat format) {
        std::string out;
        out.reserve(p.s.size());
        std::string_view s = p.s;
        while (!s.empty()) {
            const std::size_t nl = std::min(s.find('\n'), s.size());
            // Trimmed before the escapes are resolved, so a line break written as "\n" at a line's
            // end survives.
            std::string_view line = Piece{s.substr(0, nl), 0}.trimmed().s;
            if (!line.empty()) {
                if (format == TextFormat::Html) {
                    // Lines as written, broken as written: a browser collapses the blanks
                    // outside <pre>, and keeps them inside it with the indentation.
                    line = s.substr(0, nl);
                    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
                    if (!out.empty()) out += '\n';
                } else if (!out.empty()) {
                    out += '\n';
                }
                Unescape(out, line);
            }
            // The last line may have no line break to step over, and remove_prefix must not go
            // beyond the end.
            s.remove_prefix(std::min(nl + 1, s.size()));
        }
        if (format == TextFormat::Plain) return out;
        HtmlNotes notes;
        out = format == TextFormat::Html       ? HtmlToText(out, &notes)
              : format == TextFormat::Markdown ? MarkdownToText(out, &notes)
                                               : AutoFormatToText(out, &notes);
        if (!notes.empty()) {
            const Pos at = At(p.trimmed().offset);
            WarnOfNotes(c_.diag(), notes, at.line, at.column);
        }
        return out;
    }

    std::string_view data_;
    // Pieces are views into this copy, so it must not change once the first block has been handed
    // on.
    std::string clean_;
    LineIndex index_;
    Collector& c_;
    std::size_t feedback_ = 0, names_ = 0;
};

// A text on one line with what GIFT reads as markup escaped.
void Escape(std::string& out, std::string_view utf8) {
    // CR LF, a lone CR and a lone LF each become one "\n", so a text with empty lines in it cannot
    // split its question in two. "a=b" is written as "a\=b".
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        if (ch == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else if (ch == '\n' || ch == '\r') {
            out += "\\n";
        } else {
            if (IsSpecial(ch)) out += '\\';
            out += ch;
        }
    }
}

// Whether a text at the start of a question would be read as something else.
bool NeedsFormatTag(std::string_view utf8) {
    // Covers a format marker, a comment and "$CATEGORY:". A leading "::" needs no tag, because
    // Escape puts a backslash before each colon.
    return utf8.substr(0, 1) == "[" || utf8.substr(0, 2) == "//" || utf8.substr(0, 1) == "$";
}

// Whether a text could be read as HTML in the platform's default format.
bool LooksLikeMarkup(std::string_view utf8) {
    return utf8.find_first_of("<&") != std::string_view::npos;
}

}  // namespace

void ReadGift(std::string_view data, Collector& c) {
    // The mark would otherwise stand before the first "::" or "$CATEGORY:" and keep it from being
    // recognised.
    data = cp1250::WithoutBom(data);
    if (!Utf8OrError(data, c, "a GIFT fájlt UTF-8 kódolással kell menteni")) return;
    GiftReader(data, c).Run();
}

std::string WriteGift(const Forras& bank, Diagnostics& d) {
    std::string out;
    // Only an estimate to save reallocations: a quarter more for escapes and for letters that take
    // more bytes in UTF-8.
    std::size_t size = 0;
    for (const auto& q : bank.kerdesek) {
        size += q.szoveg.size() + 8;
        for (const auto& a : q.valaszok) size += a.szoveg.size() + 8;
    }
    out.reserve(size + size / 4 + 256);
    out += "// Vemsa kérdésbank GIFT formában\n";
    // The line break in front closes the block before it; CategoryTopic drops "$course$" and "top"
    // again on the way back.
    auto category = [&](std::size_t t) {
        out += "\n$CATEGORY: $course$/top/";
        out += CategoryName(cp1250::Decode(bank.temak[t].nev));
        out += "\n";
    };
    CheckCategoryNames(bank, d);
    // Looks at the bank's own bytes, before decoding and escaping, and only warns; the text is
    // written all the same.
    auto check = [&](std::string_view text, const std::string& place) {
        // Line breaks at the ends are written as \n and survive; blanks are trimmed.
        if (HasEdgeSpace(text))
            d.Warning("export.edge-space", place + " szélein álló szóközöket a GIFT nem őrzi meg");
        if (HasLoneBreak(text))
            d.Warning("export.line-break",
                      place +
                          " magányos CR vagy LF sortörést tartalmaz; a GIFT CR LF-ként adja "
                          "vissza");
    };
    Walk(bank, category, [&](std::size_t qi) {
        const auto& q = bank.kerdesek[qi];
        if (q.valaszok.empty()) {
            d.Warning("export.no-answers", QuestionPlace(qi) +
                                               " válasz nélküli: a GIFT-ben ez esszékérdés volna, "
                                               "kimarad");
            return;
        }
        check(q.szoveg, QuestionPlace(qi));
        // Together with the line break that ends the previous question or category, this makes the
        // blank line that separates blocks.
        out += '\n';
        const std::string text = cp1250::Decode(q.szoveg);
        // Decoded ahead of writing, because markup in any answer already decides the tag in front
        // of the question.
        std::vector<std::string> answers;
        for (const auto& a : q.valaszok) answers.push_back(cp1250::Decode(a.szoveg));
        // Plain text, where the platform's default would read markup: the question's format
        // is its answers' too.
        const bool markup =
            LooksLikeMarkup(text) || std::any_of(answers.begin(), answers.end(), LooksLikeMarkup);
        if (markup || NeedsFormatTag(text)) out += "[plain]";
        Escape(out, text);
        WarnOfKind(d, q, qi, "GIFT");
        if (const auto truth = TrueFalse(q)) {
            out += *truth ? " {T}\n" : " {F}\n";
            return;
        }
        out += " {\n";
        std::size_t right = 0;
        for (const auto& a : q.valaszok) right += a.helyes();
        // "=" marks the one correct answer of a question that also has wrong ones; any
        // other mix is written with weights, which keep it a choice question: shares of 100 %
        // for the right ones, and wrong ones that take away all.
        const bool plain = right == 1 && q.valaszok.size() > 1;
        const auto shares =
            plain ? std::vector<std::string>{} : Shares(right, d, QuestionPlace(qi));
        // `ri` counts right answers only, as `shares` has entries for those alone.
        for (std::size_t ai = 0, ri = 0; ai < q.valaszok.size(); ++ai) {
            const auto& a = q.valaszok[ai];
            check(a.szoveg, AnswerPlace(qi, ai));
            const std::string& at = answers[ai];
            // A text such as "%50% alcohol" would lose its start as a weight, so it gets an
            // explicit one before it: "=%100%" or "~%0%".
            const bool percent = at.substr(0, 1) == "%";
            out += '\t';
            if (a.helyes())
                out += plain ? (percent ? "=%100%" : "=") : "~%" + shares[ri++] + "%";
            else
                out += plain ? (percent ? "~%0%" : "~") : std::string("~%") + kWrongShare + "%";
            // A text that begins like a format marker gets one of its own before it.
            if (at.substr(0, 1) == "[") out += markup ? "[plain]" : "[moodle]";
            Escape(out, at);
            out += '\n';
        }
        // No blank line here; the next question or category brings its own.
        out += "}\n";
    });
    return out;
}

}  // namespace vemsa::formats::detail
