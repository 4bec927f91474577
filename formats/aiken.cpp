// Aiken: a question on one or more lines, answers "A." or "A)" each on a line, and
// "ANSWER: B" (or "ANSWER: A, C") closing the question.
#include <array>

#include "bank/codepage.h"
#include "formats/internal.h"

namespace vemsa::formats::detail {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

class AikenReader {
  public:
    AikenReader(std::string_view data, Collector& c) : data_(data), c_(c) {}

    void Run() {
        std::int64_t lineNo = 0;
        std::size_t i = 0;
        while (i < data_.size()) {
            const std::size_t nl = std::min(data_.find('\n', i), data_.size());
            ++lineNo;
            const std::string_view raw = data_.substr(i, nl - i);
            const std::string_view line = TrimLine(raw);
            std::size_t lead = 0;
            while (lead < raw.size() && (raw[lead] == ' ' || raw[lead] == '\t')) ++lead;
            Line(line, {lineNo, std::int64_t(lead) + 1});
            i = nl + 1;
        }
        if (open_) {
            c_.diag().Error("aiken.no-answer-line",
                            "a kérdés végéről hiányzik az „ANSWER: betű” sor", start_.line,
                            start_.column);
        }
    }

  private:
    void Line(std::string_view line, Pos at) {
        if (line.empty()) {
            if (open_ && !answers_.empty()) {
                c_.diag().Error("aiken.no-answer-line",
                                "a kérdés végéről hiányzik az „ANSWER: betű” sor", start_.line,
                                start_.column);
                Reset();
            }
            return;
        }
        if (open_ && Upper(line[0]) == 'A' && line.size() >= 7) {
            std::string head;
            for (char ch : line.substr(0, 7)) head += Upper(ch);
            if (head == "ANSWER:") {
                Answer(line.substr(7), at);
                return;
            }
        }
        // "B." and a blank, or "B)" with or without one (as the platform reads it): an answer.
        if (open_ && line.size() >= 2 && line[0] >= 'A' && line[0] <= 'Z' &&
            (line[1] == ')' ||
             (line[1] == '.' && (line.size() == 2 || line[2] == ' ' || line[2] == '\t')))) {
            const char letter = line[0];
            if (letters_[std::size_t(letter - 'A')] != 0) {
                c_.diag().Error("aiken.duplicate-letter",
                                std::string("a(z) „") + letter + "” betűjelű válasz már szerepelt",
                                at.line, at.column);
                failed_ = true;
            }
            const std::size_t from = line.size() > 2 && (line[2] == ' ' || line[2] == '\t') ? 3 : 2;
            answers_.push_back({std::string(TrimLine(line.substr(2))),
                                false,
                                {at.line, at.column + std::int64_t(from)}});
            letters_[std::size_t(letter - 'A')] = answers_.size();
            return;
        }
        if (open_ && !answers_.empty() && line.size() >= 6) {
            // A faulty "ANSWER" line still closes its question: what follows is the next one,
            // not a line of faults each.
            std::string head;
            for (char ch : line.substr(0, 6)) head += Upper(ch);
            if (head == "ANSWER") {
                c_.diag().Error("aiken.bad-answer-line",
                                "hibás ANSWER sor: „ANSWER: betű” alakú legyen (kettősponttal)",
                                at.line, at.column);
                Reset();
                return;
            }
        }
        if (open_ && !answers_.empty()) {
            c_.diag().Error("aiken.stray-line",
                            "a válaszok után „ANSWER: betű” sor következik; ez a sor nem válasz "
                            "(„A.” és szóköz, vagy „A)”) és nem ANSWER sor",
                            at.line, at.column);
            failed_ = true;
            return;
        }
        if (!open_) {
            open_ = true;
            start_ = at;
            text_.assign(line);
        } else {
            text_ += '\n';
            text_ += line;
        }
    }

    void Answer(std::string_view letters, Pos at) {
        bool any = false;
        for (std::size_t k = 0; k < letters.size(); ++k) {
            const char ch = Upper(letters[k]);
            if (ch == ',' || ch == ';' || ch == ' ' || ch == '\t') continue;
            const Pos p{at.line, at.column + 7 + std::int64_t(k)};
            if (ch < 'A' || ch > 'Z' || letters_[std::size_t(ch - 'A')] == 0) {
                c_.diag().Error(
                    "aiken.unknown-letter",
                    std::string("az ANSWER sor „") + letters[k] + "” betűjéhez nem tartozik válasz",
                    p.line, p.column);
                failed_ = true;
                continue;
            }
            answers_[letters_[std::size_t(ch - 'A')] - 1].correct = true;
            any = true;
        }
        if (!any && !failed_) {
            c_.diag().Error("aiken.empty-answer-line",
                            "az ANSWER sorból hiányzik a helyes válasz betűje", at.line, at.column);
            failed_ = true;
        }
        if (answers_.empty() && !failed_) {
            c_.diag().Error("aiken.no-answers", "a kérdésnek nincs válasza", start_.line,
                            start_.column);
            failed_ = true;
        }
        if (!failed_) c_.Question(text_, start_, answers_);
        Reset();
    }

    void Reset() {
        open_ = false;
        failed_ = false;
        text_.clear();
        answers_.clear();
        letters_.fill(0);
    }

    std::string_view data_;
    Collector& c_;
    bool open_ = false, failed_ = false;
    Pos start_;
    std::string text_;
    std::vector<NewAnswer> answers_;
    std::array<std::size_t, 26> letters_{};  // answer number + 1 of each letter; 0: none
};

}  // namespace

void ReadAiken(std::string_view data, Collector& c) {
    data = cp1250::WithoutBom(data);
    if (!Utf8OrError(data, c, "az Aiken fájlt UTF-8 kódolással kell menteni")) return;
    AikenReader(data, c).Run();
}

}  // namespace vemsa::formats::detail
