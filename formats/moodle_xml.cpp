// Moodle XML, as the learning platform exports a question bank: <quiz> of <question>s, with
// category marks, multiple-choice and true/false questions kept, the rest skipped.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "bank/codepage.h"
#include "formats/internal.h"

namespace vemsa::formats::detail {

std::string XmlProblem(int status) {
    switch (pugi::xml_parse_status(status)) {
        case pugi::status_out_of_memory:
            return "elfogyott a memória";
        case pugi::status_unrecognized_tag:
            return "ismeretlen jelölés a „<” után";
        case pugi::status_bad_pi:
            return "hibás feldolgozási utasítás („<?…?>”)";
        case pugi::status_bad_comment:
            return "hibás megjegyzés („<!--…-->”)";
        case pugi::status_bad_cdata:
            return "hibás CDATA szakasz";
        case pugi::status_bad_doctype:
            return "hibás DOCTYPE";
        case pugi::status_bad_pcdata:
            return "hibás szöveg az elemek között";
        case pugi::status_bad_start_element:
            return "hibás nyitó elem";
        case pugi::status_bad_attribute:
            return "hibás attribútum";
        case pugi::status_bad_end_element:
            return "hibás záró elem";
        case pugi::status_end_element_mismatch:
            return "a záró elem nem a legutóbb nyitott elemet zárja, vagy hiányzik";
        case pugi::status_no_document_element:
            return "nincs benne gyökérelem";
        default:
            return "nem olvasható";
    }
}

namespace {

// Every character piece of an element, CDATA sections included.
std::string NodeText(pugi::xml_node n) {
    std::string out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return out;
}

double Fraction(pugi::xml_node answer) {
    const char* f = answer.attribute("fraction").value();
    char* end = nullptr;
    const double v = std::strtod(f, &end);
    return end == f ? 0.0 : v;
}

class XmlReader {
  public:
    XmlReader(std::string_view data, Collector& c, char* inplace)
        : data_(data), index_(data), c_(c), inplace_(inplace) {}

    void Run() {
        if (InParts()) return;
        pugi::xml_document doc;
        // In place spares a copy of a file that may be a hundred megabytes; places are
        // counted on line starts taken before.
        const auto parsed =
            inplace_ ? doc.load_buffer_inplace(inplace_, data_.size(), options, pugi::encoding_utf8)
                     : doc.load_buffer(data_.data(), data_.size(), options, pugi::encoding_utf8);
        if (!parsed) {
            const Pos p = index_.At(std::size_t(std::max<std::ptrdiff_t>(parsed.offset, 0)));
            c_.diag().Error("xml.syntax", "hibás XML: " + XmlProblem(parsed.status), p.line,
                            p.column);
            return;
        }
        const pugi::xml_node quiz = doc.child("quiz");
        if (!quiz) {
            c_.diag().Error("xml.no-quiz",
                            "ez nem Moodle XML kérdésfájl: hiányzik a <quiz> gyökérelem", 1, 1);
            return;
        }
        for (pugi::xml_node q = quiz.child("question"); q; q = q.next_sibling("question"))
            Question(q);
    }

  private:
    // No DTD is read and no entity but the five predefined ones and character references
    // is expanded: pugixml never loads anything from outside the buffer.
    static constexpr unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;

    Pos At(pugi::xml_node n) const {
        return index_.At(base_ + std::size_t(std::max<std::ptrdiff_t>(n.offset_debug(), 0)));
    }

    // The tree of a whole file takes several times the file: each element of <quiz> is
    // parsed on its own instead, and the rest of the file, with those elements taken out,
    // once more. Both parsing cleanly means the whole file does, into the same elements.
    // False, with nothing taken, where the file is not of that shape or a part does not
    // parse: the whole file is then parsed at once, for the same result and messages.
    bool InParts() {
        std::vector<std::pair<std::size_t, std::size_t>> parts;
        std::size_t rootOpen = 0;
        if (!Split(parts, rootOpen)) return false;
        std::string rest;
        std::size_t from = 0;
        for (const auto& [b, e] : parts) {
            rest.append(data_, from, b - from);
            from = e;
        }
        rest.append(data_, from);
        {
            pugi::xml_document doc;
            if (!doc.load_buffer_inplace(rest.data(), rest.size(), options, pugi::encoding_utf8))
                return false;
            const pugi::xml_node quiz = doc.child("quiz");
            if (!quiz || std::size_t(quiz.offset_debug()) != rootOpen) return false;
        }
        auto saved = c_.Save();
        pugi::xml_document doc;
        for (const auto& [b, e] : parts) {
            if (!doc.load_buffer(data_.data() + b, e - b, options, pugi::encoding_utf8)) {
                c_.Restore(std::move(saved));
                base_ = 0;
                return false;
            }
            base_ = b;
            for (pugi::xml_node q = doc.child("question"); q; q = q.next_sibling("question"))
                Question(q);
        }
        base_ = 0;
        return true;
    }

    // The extents of the elements of the root element, which starts at `rootOpen` (at its
    // name); false where a part of the file is not plainly one of a declaration, comments,
    // character data and elements.
    bool Split(std::vector<std::pair<std::size_t, std::size_t>>& parts,
               std::size_t& rootOpen) const {
        const std::string_view x = data_;
        std::size_t depth = 0, start = 0;
        bool rootSeen = false;
        for (std::size_t i = x.find('<'); i != std::string_view::npos; i = x.find('<', i)) {
            const std::string_view at = x.substr(i);
            std::size_t end;
            if (at.substr(0, 4) == "<!--") {
                end = x.find("-->", i + 4);
                if (end == std::string_view::npos) return false;
                i = end + 3;
                continue;
            }
            // Wherever these stand, one of the two parses checks them.
            if (at.substr(0, 9) == "<![CDATA[") {
                end = x.find("]]>", i + 9);
                if (end == std::string_view::npos) return false;
                i = end + 3;
                continue;
            }
            if (at.substr(0, 2) == "<?") {
                end = x.find("?>", i + 2);
                if (end == std::string_view::npos) return false;
                i = end + 2;
                continue;
            }
            const bool closing = at.substr(0, 2) == "</";
            if (!closing && (at.size() < 2 || !std::isalpha(std::uint8_t(at[1])))) return false;
            // To the tag's ">", outside quoted attribute values.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < x.size() && (quote || x[j] != '>'); ++j) {
                if (quote) {
                    if (x[j] == quote) quote = 0;
                } else if (x[j] == '"' || x[j] == '\'' || x[j] == '<') {
                    if (x[j] == '<') return false;
                    quote = x[j];
                }
            }
            if (j == x.size()) return false;
            const bool empty = !closing && x[j - 1] == '/';
            if (closing) {
                if (depth == 0) return false;
                if (--depth == 1) parts.emplace_back(start, j + 1);
            } else if (!empty) {
                if (depth == 0) {
                    if (rootSeen) return false;
                    rootSeen = true;
                    rootOpen = i + 1;
                }
                if (depth == 1) start = i;
                ++depth;
            } else {
                if (depth == 0) return false;
                if (depth == 1) parts.emplace_back(i, j + 1);
            }
            i = j + 1;
        }
        return rootSeen && depth == 0 && !parts.empty();
    }

    // The text of a <questiontext>, <answer>... element, in the format it names; files
    // beside it are left out, each with a warning.
    std::string Text(pugi::xml_node holder) {
        const pugi::xml_node t = holder.child("text");
        std::string text = NodeText(t);
        const std::string_view format = holder.attribute("format").value();
        HtmlNotes notes;
        if (format != "plain_text")
            text = format == "moodle_auto_format" ? AutoFormatToText(text, &notes)
                   : format == "markdown"         ? MarkdownToText(text, &notes)
                                                  : HtmlToText(text, &notes);
        // A file the text shows is named once, by its own name.
        constexpr std::string_view kPluginFile = "@@PLUGINFILE@@/";
        for (auto& d : notes.dropped)
            if (const auto k = d.find(kPluginFile); k != std::string::npos)
                d.erase(k, kPluginFile.size());
        for (pugi::xml_node f = holder.child("file"); f; f = f.next_sibling("file")) {
            const std::string name = f.attribute("name").value();
            if (std::none_of(notes.dropped.begin(), notes.dropped.end(), [&](const std::string& d) {
                    return d.size() >= name.size() + 2 &&
                           d.compare(d.size() - name.size(), name.size(), name) == 0 &&
                           d[d.size() - name.size() - 1] == ' ';
                }))
                notes.dropped.push_back("fájl: " + name);
        }
        if (!notes.empty()) {
            const Pos at = At(t ? t : holder);
            WarnOfNotes(c_.diag(), notes, at.line, at.column);
        }
        return text;
    }

    // Feedback, hints and tags the bank has no place for, named with the question.
    void Dropped(pugi::xml_node q) {
        static constexpr std::pair<const char*, const char*> kParts[] = {
            {"generalfeedback", "általános visszajelzés"},
            {"correctfeedback", "visszajelzés a helyes válaszra"},
            {"partiallycorrectfeedback", "visszajelzés a részben helyes válaszra"},
            {"incorrectfeedback", "visszajelzés a hibás válaszra"},
            {"hint", "tipp"}};
        // One look at each child, named in the order above.
        bool found[std::size(kParts) + 1] = {};
        auto holds = [](pugi::xml_node text) {
            return NodeText(text).find_first_not_of(" \t\r\n") != std::string::npos;
        };
        for (pugi::xml_node e = q.first_child(); e; e = e.next_sibling()) {
            const char* name = e.name();
            if (std::strcmp(name, "answer") == 0) {
                found[std::size(kParts)] =
                    found[std::size(kParts)] || holds(e.child("feedback").child("text"));
                continue;
            }
            for (std::size_t k = 0; k < std::size(kParts); ++k)
                if (name[0] == kParts[k].first[0] && std::strcmp(name, kParts[k].first) == 0)
                    found[k] = found[k] || holds(e.child("text"));
        }
        std::string what;
        for (std::size_t k = 0; k <= std::size(kParts); ++k)
            if (found[k])
                what += (what.empty() ? "" : ", ") + std::string(k < std::size(kParts)
                                                                     ? kParts[k].second
                                                                     : "válaszok visszajelzése");
        if (what.empty()) return;
        const Pos p = At(q);
        c_.diag().Warning("xml.feedback-dropped",
                          "a(z) „" + Head(Name(q)) + "” kérdésből kimaradt: " + what +
                              " (a bank nem tárol visszajelzést és tippet)",
                          p.line, p.column);
    }

    // What names a question in a message: its name, else its text.
    static std::string Name(pugi::xml_node q) {
        std::string name = NodeText(q.child("name").child("text"));
        if (name.find_first_not_of(" \t\r\n") == std::string::npos)
            name = NodeText(q.child("questiontext").child("text"));
        return name;
    }

    void Question(pugi::xml_node q) {
        const std::string_view type = q.attribute("type").value();
        if (type == "category") {
            const pugi::xml_node t = q.child("category").child("text");
            c_.Topic(CategoryTopic(NodeText(t)), At(t ? t : q));
            return;
        }
        const pugi::xml_node textNode = q.child("questiontext");
        std::vector<NewAnswer> answers;
        std::string differs;
        if (type == "multichoice") {
            std::vector<double> weights;
            for (pugi::xml_node a = q.child("answer"); a; a = a.next_sibling("answer")) {
                weights.push_back(Fraction(a));
                const pugi::xml_node t = a.child("text");
                answers.push_back({Text(a), false, At(t ? t : a)});
            }
            // The platform takes a question without <single> as a one-answer question.
            const pugi::xml_node singleNode = q.child("single");
            std::string single = NodeText(singleNode);
            for (char& ch : single) ch = char(std::tolower(std::uint8_t(ch)));
            const bool one = !singleNode || single == "true" || single == "1";
            const Graded g = Grade(weights, one ? Choice::Single : Choice::Multi);
            for (std::size_t i = 0; i < answers.size(); ++i) answers[i].correct = g.right[i];
            differs = g.differs;
        } else if (type == "truefalse") {
            // Answers are named "true" and "false" whatever the platform's language; older
            // and localised exports name them otherwise, and the platform then takes the
            // first as true, the rest as false: the statement is true when the true answer
            // is at full marks or the false one is not.
            bool yes = false, named = true;
            std::size_t k = 0;
            for (pugi::xml_node a = q.child("answer"); a; a = a.next_sibling("answer"), ++k) {
                std::string v = NodeText(a.child("text"));
                for (char& ch : v) ch = char(std::tolower(std::uint8_t(ch)));
                const auto b = v.find_first_not_of(" \t\r\n");
                v = b == std::string::npos ? ""
                                           : v.substr(b, v.find_last_not_of(" \t\r\n") + 1 - b);
                if (v != "true" && v != "false") {
                    named = false;
                    v = k == 0 ? "true" : "false";
                }
                const bool full = std::abs(Fraction(a) - 100.0) < 1e-3;
                yes = v == "true" ? full : !full;
            }
            const Pos p = At(q);
            if (!named)
                c_.diag().Warning("xml.truefalse-names",
                                  "a(z) „" + Head(Name(q)) +
                                      "” igaz/hamis kérdés válaszai nem „true” és „false” "
                                      "nevűek: az első az igaz, a második a hamis válasz, ahogy a "
                                      "tanulási platform is olvassa",
                                  p.line, p.column);
            answers.push_back({"Igaz", yes, p});
            answers.push_back({"Hamis", !yes, p});
        } else {
            const Pos p = At(q);
            const std::string name = NodeText(q.child("name").child("text"));
            c_.diag().Warning("xml.skipped",
                              "kimaradt a(z) „" + Quoted(name) + "” nevű, " + Quoted(type, 30) +
                                  " típusú kérdés: a bank csak feleletválasztós és igaz/hamis "
                                  "kérdést tárol",
                              p.line, p.column);
            c_.Skipped();
            return;
        }
        const pugi::xml_node tn = textNode.child("text");
        const std::string text = Text(textNode);
        const Pos at = At(tn ? tn : q);
        if (!differs.empty()) c_.Regraded(Name(q), differs, at);
        Dropped(q);
        c_.Question(text, at, answers);
    }

    std::string_view data_;
    LineIndex index_;
    Collector& c_;
    char* inplace_;
    std::size_t base_ = 0;  // where the part being read starts in the file
};

// Character data for an element's content: what XML reads back as these very bytes.
void Escape(std::string& out, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                // A CR before LF is the line break the reader gives back anyway.
                if (i + 1 < utf8.size() && utf8[i + 1] == '\n') break;
                out += "&#13;";
                break;
            default:
                if (std::uint8_t(ch) < 0x20 && ch != '\n' && ch != '\t') {
                    // XML 1.0 has no place for these; the reader here takes them back, the
                    // platform does not, and NUL not even here.
                    if (ch != '\0') out += "&#" + std::to_string(int(ch)) + ";";
                } else {
                    out += ch;
                }
        }
    }
}

// A short single-line name from the question's text, cut between words.
std::string Name(std::string_view utf8, std::size_t q) {
    std::string out = Head(utf8, 40);
    if (out.empty()) out = std::to_string(q + 1) + ". kérdés";
    return out;
}

}  // namespace

void ReadMoodleXml(std::string_view data, Collector& c, char* inplace) {
    if (!Utf8OrError(data, c, "a Moodle XML fájlnak UTF-8 kódolásúnak kell lennie")) return;
    XmlReader(data, c, inplace).Run();
}

std::string WriteMoodleXml(const Forras& bank, Diagnostics& d) {
    std::string out;
    std::size_t size = 0;
    for (const auto& q : bank.kerdesek) {
        size += 2 * q.szoveg.size() + 400;
        for (const auto& a : q.valaszok) size += a.szoveg.size() + 80;
    }
    out.reserve(size);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    CheckCategoryNames(bank, d);
    auto category = [&](std::size_t t) {
        out += "  <question type=\"category\">\n    <category><text>$course$/top/";
        Escape(out, CategoryName(cp1250::Decode(bank.temak[t].nev)));
        out += "</text></category>\n  </question>\n";
    };
    auto controls = [&](std::string_view text, const std::string& place) {
        for (const char ch : text)
            if (std::uint8_t(ch) < 0x20 && ch != '\t' && ch != '\r' && ch != '\n') {
                d.Warning("export.control-char",
                          place + " vezérlőkaraktert tartalmaz, amelyet az XML nem enged meg");
                return;
            }
    };
    for (std::size_t t = 0; t < bank.temak.size(); ++t)
        controls(bank.temak[t].nev, TopicPlace(bank, t));
    Walk(bank, category, [&](std::size_t qi) {
        const auto& q = bank.kerdesek[qi];
        controls(q.szoveg, QuestionPlace(qi));
        for (std::size_t ai = 0; ai < q.valaszok.size(); ++ai)
            controls(q.valaszok[ai].szoveg, AnswerPlace(qi, ai));
        if (HasLoneLf(q.szoveg))
            d.Warning("export.line-break",
                      QuestionPlace(qi) +
                          " magányos LF sortörést tartalmaz; az XML CR LF-ként "
                          "adja vissza");
        if (q.valaszok.empty())
            d.Warning("export.no-answers",
                      QuestionPlace(qi) + " válasz nélküli: a tanulási platform nem fogadja el");
        std::size_t right = 0;
        for (const auto& a : q.valaszok) right += a.helyes();
        const std::string text = cp1250::Decode(q.szoveg);
        WarnOfKind(d, q, qi, "Moodle XML");
        const auto truth = TrueFalse(q);
        // The platform refuses a question without a name; the reader here ignores it.
        out += truth ? "  <question type=\"truefalse\">\n    <name><text>"
                     : "  <question type=\"multichoice\">\n    <name><text>";
        Escape(out, Name(text, qi));
        out += "</text></name>\n    <questiontext format=\"plain_text\"><text>";
        Escape(out, text);
        if (truth) {
            // Named "true" and "false" whatever the language, as the platform writes them.
            out += "</text></questiontext>\n    <answer fraction=\"";
            out += *truth ? "100" : "0";
            out += "\"><text>true</text></answer>\n    <answer fraction=\"";
            out += *truth ? "0" : "100";
            out += "\"><text>false</text></answer>\n  </question>\n";
            return;
        }
        const bool single = right == 1;
        out += "</text></questiontext>\n    <single>";
        out += single ? "true" : "false";
        // The bank shows answers in their order, unnumbered.
        out +=
            "</single>\n    <shuffleanswers>false</shuffleanswers>\n"
            "    <answernumbering>none</answernumbering>\n";
        // Several answers to tick: shares of 100 % for the right ones, and wrong ones that
        // take away all, as the bank gives nothing once a wrong answer is ticked.
        const auto shares =
            single ? std::vector<std::string>{} : Shares(right, d, QuestionPlace(qi));
        std::size_t ri = 0;
        for (std::size_t ai = 0; ai < q.valaszok.size(); ++ai) {
            const auto& a = q.valaszok[ai];
            if (HasLoneLf(a.szoveg))
                d.Warning("export.line-break", AnswerPlace(qi, ai) +
                                                   " magányos LF sortörést tartalmaz; az XML CR "
                                                   "LF-ként adja vissza");
            out += "    <answer fraction=\"";
            out += a.helyes() ? (single ? "100" : shares[ri++]) : (single ? "0" : kWrongShare);
            out += "\" format=\"plain_text\"><text>";
            Escape(out, cp1250::Decode(a.szoveg));
            out += "</text></answer>\n";
        }
        out += "  </question>\n";
    });
    out += "</quiz>\n";
    return out;
}

}  // namespace vemsa::formats::detail
