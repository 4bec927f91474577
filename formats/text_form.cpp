#include "formats/text_form.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "bank/codepage.h"
#include "bank/file_format.h"
#include "bank/gyanus.h"
#include "bank/limits.h"
#include "bank/writer.h"
#include "formats/internal.h"

namespace vemsa::formats::text_form {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}
bool IsMarker(char c) {
    return c == '#' || c == '=' || c == '?' || c == '+' || c == '-';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Where the parser puts what it reads. A text reference stays valid until the next call.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual void Topic(std::string name) = 0;
    virtual std::string_view TopicName(std::int32_t t) const = 0;
    virtual std::string& Question(std::int32_t topic) = 0;
    virtual std::string& Answer(bool correct) = 0;
};

class ModelSink : public Sink {
  public:
    explicit ModelSink(Forras& f) : f_(f) {}
    void Topic(std::string name) override { f_.temak.push_back({std::move(name), 0}); }
    std::string_view TopicName(std::int32_t t) const override {
        return f_.temak[std::size_t(t)].nev;
    }
    std::string& Question(std::int32_t topic) override {
        Finish();
        open_ = true;
        answers_ = false;
        tema_ = topic;
        text_.clear();
        return text_;
    }
    // An answer goes into the question's record once the next one begins: a question of a
    // million answers holds their bytes, not a value each.
    std::string& Answer(bool correct) override {
        if (!answers_)
            record_.Kezd(text_);
        else
            record_.Valasz(jelzo_, answer_);
        answers_ = true;
        jelzo_ = correct ? 1 : 0;
        answer_.clear();
        return answer_;
    }
    // The question being read goes into the bank once it is whole.
    void Finish() {
        if (!open_) return;
        if (!answers_)
            record_.Kezd(text_);
        else
            record_.Valasz(jelzo_, answer_);
        f_.kerdesek.push_back(tema_, record_);
        open_ = false;
        // An outsized text gives its memory back rather than keeping it for the next one.
        if (text_.capacity() > kKeep) std::string().swap(text_);
        if (answer_.capacity() > kKeep) std::string().swap(answer_);
    }

  private:
    static constexpr std::size_t kKeep = 1 << 16;
    Forras& f_;
    KerdesEpito record_;
    std::string text_, answer_;
    std::int32_t tema_ = 0, jelzo_ = 0;
    bool open_ = false, answers_ = false;
};

// Encodes each question as soon as the next one begins: only the topics and the file's
// bytes are held, never a record per question.
class EncodingSink : public Sink {
  public:
    void Topic(std::string name) override { temak_.push_back({std::move(name), 0}); }
    std::string_view TopicName(std::int32_t t) const override { return temak_[std::size_t(t)].nev; }
    std::string& Question(std::int32_t topic) override {
        Flush();
        open_ = true;
        ++count_;
        // Past 2^31 questions the file is over the loader's limit and is refused; the count
        // only must not overflow on the way there.
        if (const std::int32_t db = temak_.Dbk()[std::size_t(topic)]; db < INT32_MAX)
            temak_.SetDb(std::size_t(topic), db + 1);
        pending_.tema = topic;
        pending_.szoveg.clear();
        pending_.valaszok.clear();
        return pending_.szoveg;
    }
    std::string& Answer(bool correct) override {
        pending_.valaszok.push_back({correct ? 1 : 0, {}});
        return pending_.valaszok.back().szoveg;
    }
    std::int64_t questions() const { return count_; }
    // The whole file: the topics and the question count go in front of the questions.
    Bytes Finish() {
        Flush();
        std::string head;
        KodolEgesz(head, std::int32_t(temak_.size()));
        for (const auto& t : temak_) {
            KodolSzoveg(head, t.nev);
            KodolEgesz(head, t.db);
        }
        KodolEgesz(head, std::int32_t(count_));
        body_.Prepend(head);
        return std::move(body_);
    }

  private:
    // Encodes the question straight into the file's bytes, as the writer does.
    void Flush() {
        if (!open_) return;
        Int(pending_.tema);
        Text(pending_.szoveg);
        Int(std::int32_t(pending_.valaszok.size()));
        for (const auto& v : pending_.valaszok) {
            Int(v.jelzo);
            Text(v.szoveg);
        }
        open_ = false;
        // An outsized text gives its memory back rather than keeping it for the next one.
        if (pending_.szoveg.capacity() > kKeep) std::string().swap(pending_.szoveg);
    }
    void Int(std::int32_t value) { bankfile::PutInt(body_.Extend(bankfile::kInt), value); }
    void Text(std::string_view text) {
        Int(std::int32_t(text.size()));
        bankfile::Mask(text.data(), body_.Extend(text.size()), text.size());
    }

    static constexpr std::size_t kKeep = 1 << 16;
    TemaTar temak_;
    ForrasKerdes pending_;
    bool open_ = false;
    std::int64_t count_ = 0;
    Bytes body_;
};

class Parser {
  public:
    Parser(Sink& sink, Diagnostics& diagnostics) : sink_(sink), diag_(diagnostics) {}

    void Run(std::string_view text) {
        text = cp1250::WithoutBom(text);
        // A line ends at LF, CR LF or a lone CR, whichever the editor that saved it used.
        // The next LF and the next CR are each found by memchr and kept until passed: a
        // search for either byte at once goes a byte at a time, and a file of lone CRs must
        // not be searched to its end for an LF on every line.
        const char* const base = text.data();
        const std::size_t total = text.size();
        auto find = [&](char c, std::size_t from) {
            const void* p = from < total ? std::memchr(base + from, c, total - from) : nullptr;
            return p ? std::size_t(static_cast<const char*>(p) - base) : total;
        };
        std::size_t lf = find('\n', 0), cr = find('\r', 0);  // total when there is none
        for (;;) {
            const std::size_t at = std::size_t(text.data() - base);
            if (lf < at) lf = find('\n', at);
            if (cr < at) cr = find('\r', at);
            const std::size_t stop = std::min(lf, cr);
            const std::size_t end = stop == total ? std::string_view::npos : stop - at;
            line_ = text.substr(0, end);
            ++lineNo_;
            colByte_ = 0;
            col_ = 1;
            Line();
            if (full_ || end == std::string_view::npos) break;
            const std::size_t next =
                end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
            text.remove_prefix(next);
            if (text.empty()) break;
        }
        CloseQuestion();
        // Said only of a source that builds: beside its errors they are noise.
        if (!diag_.HasErrors()) diag_.Append(quality_);
    }

  private:
    // The column of a byte of the current line, in characters. Errors of a line come in
    // the order of the line, so the count goes on from the last one: a line of many errors
    // costs its length once, not once per error.
    std::int64_t Column(std::size_t byte) {
        if (byte < colByte_) colByte_ = 0, col_ = 1;
        for (; colByte_ < byte && colByte_ < line_.size(); ++colByte_)
            if ((std::uint8_t(line_[colByte_]) & 0xC0) != 0x80) ++col_;
        return col_;
    }

    void Error(std::size_t byte, const char* code, std::string message) {
        diag_.Error(code, std::move(message), lineNo_, Column(byte));
    }

    // Counts n more bytes of the bank file. Past the loader's limit the build is refused
    // at once, before the output grows any further; the rest of the source is not read.
    bool Grow(std::uint64_t n, std::size_t byte) {
        size_ += n;
        if (size_ <= bankfile::MaxSize()) return true;
        // A topic's name takes room only when it names a new topic, which it does for sure
        // once it is longer than every name so far.
        if (nameFrom_ && size_ - *nameFrom_ <= longestName_) return true;
        if (!full_)
            Error(byte, "text.too-large",
                  "ezzel a sorral a kérdésbank nagyobb lenne, mint amit a program betölt "
                  "(legfeljebb " +
                      std::to_string(bankfile::MaxSize()) + " bájt)");
        full_ = true;
        return false;
    }

    void Line() {
        // A NUL byte is no text a teacher typed: a binary or damaged file, or one whose
        // encoding was not recognised. Each is named; "\x00" writes one on purpose.
        for (const char* z = line_.data();
             (z = static_cast<const char*>(
                  std::memchr(z, 0, line_.size() - std::size_t(z - line_.data()))));
             ++z)
            Error(std::size_t(z - line_.data()), "text.nul",
                  "NUL bájt (0x00) a sorban: a fájl nem szöveg, sérült, vagy más kódolású; ha "
                  "a szövegben kell, írja így: \\x00");
        std::size_t i = 0;
        while (i < line_.size() && IsSpace(line_[i])) ++i;
        if (i == line_.size() || line_[i] == '#') return;
        const char marker = line_[i];
        const std::size_t at = i;
        std::size_t rest = i + 1;
        switch (marker) {
            case '=':
                Topic(at, rest);
                return;
            case '?': {
                if (tema_ < 0) {
                    Error(at, "text.question-without-topic",
                          "kérdés témakör nélkül: írjon elé egy „= Témakör neve” sort");
                    return;
                }
                if (!Grow(bankfile::kQuestionRecord, at)) return;
                CloseQuestion();
                // Kept even when its text has an error, so its answers find it.
                std::string& s = sink_.Question(tema_);
                Text(rest, s);
                open_ = true;
                current_ = &s;
                question_ = {&s, lineNo_, Column(at), 0, 0};
                return;
            }
            case '+':
            case '-': {
                if (!open_) {
                    Error(at, "text.answer-without-question",
                          "válasz kérdés nélkül: a válaszok egy „? kérdés” sor után jönnek");
                    return;
                }
                if (!Grow(bankfile::kAnswerRecord, at)) return;
                EndAnswer();
                ++question_.answers;
                question_.correct += marker == '+';
                std::string& s = sink_.Answer(marker == '+');
                Text(rest, s);
                current_ = &s;
                answerLine_ = lineNo_;
                answerColumn_ = Column(at);
                return;
            }
            default: {
                if (!current_) {
                    Error(at, "text.stray-line",
                          "nem tudom, mihez tartozik ez a sor: egy sor „= ”, „? ”, „+ ” vagy "
                          "„- ” jellel kezdődik, vagy az előző szöveget folytatja");
                    return;
                }
                std::string s;
                if (!Grow(2, at) || !Text(at, s)) return;
                // A wrong answer whose "- " a word processor made a dash runs on into the text
                // before it: the candidate would see one answer, maybe the right one.
                if (const auto j = gyanus::JelAzElejen(s, false))
                    quality_.Warning("text.mistyped-marker", gyanus::JelUzenet(*j), lineNo_,
                                     Column(at));
                current_->append("\r\n").append(s);
            }
        }
    }

    void Topic(std::size_t at, std::size_t rest) {
        const bool fresh = rest < line_.size() && line_[rest] == '+';
        if (fresh) ++rest;
        // "=#N", the "#" right after the "=", switches back to topic number N. After a
        // blank, "#" begins a name ("= #1 Alapok").
        if (!fresh && rest < line_.size() && line_[rest] == '#') {
            std::size_t k = rest + 1;
            long n = 0;
            while (k < line_.size() && line_[k] >= '0' && line_[k] <= '9' && n < 1000000000)
                n = n * 10 + (line_[k++] - '0');
            std::size_t end = k;
            while (end < line_.size() && IsSpace(line_[end])) ++end;
            if (k == rest + 1 || end != line_.size() || n < 1 || n > count_) {
                Error(rest, "text.topic-number",
                      count_ == 0 ? std::string("a „=#” egy már megadott témakörhöz tér vissza, "
                                                "de még nincs témakör; a „#” jellel kezdődő "
                                                "nevet szóközzel írja: „= #név”")
                                  : "a „=#” után egy már megadott témakör sorszáma áll (1–" +
                                        std::to_string(count_) + ")");
                return;
            }
            SetTopic(std::int32_t(n - 1));
            return;
        }
        std::size_t j = rest;
        while (j < line_.size() && IsSpace(line_[j])) ++j;
        std::string name;
        nameFrom_ = size_;
        const bool read = Text(rest, name);
        size_ = *nameFrom_;  // counted again below if the topic is new
        nameFrom_.reset();
        if (!read) return;
        if (j == line_.size()) {
            Error(at, "text.topic-name-missing", "a témakör neve hiányzik");
            return;
        }
        const auto nameOf = [this](std::int32_t t) { return sink_.TopicName(t); };
        if (!fresh) {
            // The first topic of a name is the one a plain "= name" returns to.
            if (const std::int32_t t = byName_.Keres(name, nameOf); t >= 0) {
                SetTopic(t);
                return;
            }
        }
        if (!Grow(bankfile::kTopicRecord + name.size(), rest)) return;
        longestName_ = std::max<std::uint64_t>(longestName_, name.size());
        const auto t = std::int32_t(count_++);
        sink_.Topic(std::move(name));
        byName_.Elso(sink_.TopicName(t), t, nameOf);
        SetTopic(t);
    }

    // What the editor's checks would flag in the question just ended. Its text is still
    // where the sink put it: neither a topic nor an answer moves it, only the next question.
    void CloseQuestion() {
        EndAnswer();
        if (!question_.text) return;
        // Answers the candidate cannot tell apart, said at the later one.
        std::vector<std::string_view> texts;
        for (const auto& a : looks_) texts.push_back(a.text);
        for (const auto& [j, i] : gyanus::Hasonlok(texts))
            quality_.Warning(
                "text.lookalike",
                "ez a válasz " +
                    gyanus::HasonloUzenet(i, looks_[i].text, looks_[i].text == looks_[j].text),
                looks_[j].line, looks_[j].column);
        looks_.clear();
        if (question_.text->find_first_not_of(" \t\r\n") == std::string::npos)
            quality_.Warning("text.empty-question", formats::detail::kEmptyQuestion, question_.line,
                             question_.column);
        if (question_.answers == 0)
            quality_.Warning("text.no-answer", formats::detail::kNoAnswer, question_.line,
                             question_.column);
        else if (question_.correct == 0)
            quality_.Warning("text.no-correct", formats::detail::kNoCorrect, question_.line,
                             question_.column);
        question_.text = nullptr;
    }

    // The answer being read is whole: it is kept for comparing its look with the others', for
    // as many as a candidate sees.
    void EndAnswer() {
        if (!answerLine_) return;
        if (current_ && looks_.size() < korlat::kValaszDb)
            looks_.push_back({*current_, answerLine_, answerColumn_});
        answerLine_ = 0;
    }

    void SetTopic(std::int32_t t) {
        CloseQuestion();
        tema_ = t;
        current_ = nullptr;
        open_ = false;
    }

    // Reads the text from byte `from` to the end of the line: trimmed, escapes resolved,
    // stored as a bank text. Escapes give characters, so the line's text is encoded as a
    // whole: an "&" is stored as "&#38;" exactly when the text goes on as a reference.
    bool Text(std::size_t from, std::string& out) {
        std::size_t b = from, e = line_.size();
        while (b < e && IsSpace(line_[b])) ++b;
        while (e > b && IsSpace(line_[e - 1])) --e;
        bool ok = true;
        std::string buf;  // the text with its escapes resolved, once there is one
        // Where each literal run of buf begins, in buf and in the line: for the columns.
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        std::size_t run = b;  // start of the literal run not yet copied
        for (std::size_t i = b; i < e; ++i) {
            i = std::min(line_.find('\\', i), e);
            if (i == e) break;
            runs.emplace_back(buf.size(), run);
            buf.append(line_.substr(run, i - run));
            if (i + 1 >= e) {
                Error(i, "text.escape", "a sor végén álló „\\” után hiányzik a jel");
                ok = false;
                run = e;
                break;
            }
            const char c = line_[i + 1];
            std::size_t next = i + 2;
            switch (c) {
                case 'n':
                    buf += '\n';
                    break;
                case 'r':
                    buf += '\r';
                    break;
                case 't':
                    buf += '\t';
                    break;
                case 'e':
                    break;  // nothing: lets an empty text be written
                case 'x': {
                    const int hi = i + 2 < e ? HexDigit(line_[i + 2]) : -1;
                    const int lo = i + 3 < e ? HexDigit(line_[i + 3]) : -1;
                    if (hi < 0 || lo < 0) {
                        Error(i, "text.escape",
                              "a „\\x” után két hexadecimális jegy áll, például \\x81");
                        ok = false;
                    } else {
                        // The character the code page has for that byte.
                        cp1250::AppendUtf8(buf, cp1250::CodePoint(std::uint8_t(hi * 16 + lo)));
                        next = i + 4;
                    }
                    break;
                }
                default:
                    if (std::uint8_t(c) < 0x80 && !std::isalnum(std::uint8_t(c))) {
                        buf += c;
                    } else {
                        // The whole character after the "\\", however many bytes it takes.
                        const auto ch = cp1250::DecodeUtf8(line_, i + 1);
                        next = std::min(e, i + 1 + ch.length);
                        Error(i, "text.escape",
                              "ismeretlen jelölés: „\\" +
                                  std::string(line_.substr(i + 1, next - i - 1)) +
                                  "”; a „\\” után n, r, t, e, xHH vagy írásjel állhat");
                        ok = false;
                    }
            }
            i = next - 1;
            run = next;
        }
        std::string_view text = line_.substr(b, e - b);
        if (!runs.empty()) {
            runs.emplace_back(buf.size(), run);
            buf.append(line_.substr(run, e - run));
            text = buf;
        }
        // ASCII without an "&" is the same in both: the converter is skipped for it.
        std::uint8_t high = 0;
        for (char c : text) high |= std::uint8_t(c);  // no early exit: vectorised
        if (high < 0x80 && text.find('&') == std::string_view::npos) {
            if (!Grow(text.size(), b)) return false;
            out.append(text);
            return ok;
        }
        auto r = cp1250::Encode(text);
        for (const std::size_t off : r.invalid) {
            std::size_t at = b + off;
            if (!runs.empty()) {
                auto it = std::upper_bound(runs.begin(), runs.end(), std::make_pair(off, SIZE_MAX));
                at = std::prev(it)->second + (off - std::prev(it)->first);
            }
            Error(at, "text.invalid-utf8",
                  "érvénytelen UTF-8 bájtsor: a forrásfájlt UTF-8 kódolással kell menteni");
            ok = false;
        }
        if (!Grow(r.bytes.size(), b)) return false;
        if (const auto t = gyanus::ElsoLathatatlan(r.bytes, false)) {
            // At the character where it is written as such; one written as an escape ("\xad")
            // at the text's start.
            std::string literal;
            cp1250::AppendUtf8(literal, t->cp);
            const std::size_t found = line_.substr(0, e).find(literal, b);
            quality_.Warning("text.invisible", gyanus::LathatatlanUzenet(t->cp), lineNo_,
                             Column(found == std::string_view::npos ? b : found));
        }
        out += r.bytes;
        return ok;
    }

    Sink& sink_;
    Diagnostics& diag_;
    NevIndex byName_;         // over the names the sink keeps
    std::int64_t count_ = 0;  // topics so far
    std::string_view line_;
    std::int64_t lineNo_ = 0;
    std::size_t colByte_ = 0;
    std::int64_t col_ = 1;
    std::int32_t tema_ = -1;
    std::string* current_ = nullptr;
    bool open_ = false;  // a question is open for answers
    struct OpenQuestion {
        const std::string* text = nullptr;
        std::int64_t line = 0, column = 0;
        std::size_t answers = 0, correct = 0;
    } question_;
    // The answers of the open question read so far, as many as a candidate sees.
    struct Look {
        std::string text;
        std::int64_t line = 0, column = 0;
    };
    std::vector<Look> looks_;
    std::int64_t answerLine_ = 0, answerColumn_ = 0;  // of the answer being read; 0: none
    Diagnostics quality_;     // warnings of questions a candidate cannot answer as meant
    std::uint64_t size_ = 8;  // of the bank file so far: the topic and question counts
    bool full_ = false;       // over the loader's limit: reading stopped
    std::optional<std::uint64_t> nameFrom_;  // size_ where a topic's name being read began
    std::uint64_t longestName_ = 0;
};

}  // namespace

ParseResult Parse(std::string_view utf8) {
    ParseResult r;
    ModelSink sink(r.forras);
    Parser(sink, r.diagnostics).Run(utf8);
    sink.Finish();
    r.forras.SzamolDb();
    return r;
}

BuildResult Build(std::string_view utf8) {
    BuildResult r;
    EncodingSink sink;
    Parser(sink, r.diagnostics).Run(utf8);
    if (!r.diagnostics.HasErrors()) {
        r.questions = sink.questions();
        r.bytes = sink.Finish();
    }
    return r;
}

Bytes::~Bytes() {
    std::free(data_);
}

Bytes::Bytes(Bytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Bytes& Bytes::operator=(Bytes&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void Bytes::Reserve(std::size_t n) {
    if (n <= capacity_) return;
    // realloc moves the pages of a large block instead of copying them.
    void* p = std::realloc(data_, n);
    if (!p) throw std::bad_alloc();
    data_ = static_cast<char*>(p);
    capacity_ = n;
}

char* Bytes::Extend(std::size_t n) {
    // Doubling stops at the largest bank the loader takes: a build that grows past it is
    // refused anyway, and must not ask for twice that first.
    if (size_ + n > capacity_)
        Reserve(std::max<std::size_t>(
            size_ + n, std::min<std::uint64_t>(capacity_ * 2, bankfile::MaxSize() + 64)));
    char* at = data_ + size_;
    size_ += n;
    return at;
}

void Bytes::Append(std::string_view s) {
    char* at = Extend(s.size());
    if (!s.empty()) std::memcpy(at, s.data(), s.size());
}

void Bytes::Prepend(std::string_view s) {
    Reserve(size_ + s.size());
    if (size_ > 0) std::memmove(data_ + s.size(), data_, size_);
    if (!s.empty()) std::memcpy(data_, s.data(), s.size());
    size_ += s.size();
}

namespace {

void Hex(std::string& out, std::uint8_t b) {
    static const char* hex = "0123456789abcdef";
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 15];
}

// One segment of a text on one line: the characters its bytes stand for, references read,
// with escapes where the parser would read otherwise.
void Segment(std::string& out, std::string_view seg) {
    for (std::size_t i = 0; i < seg.size();) {
        const auto b = std::uint8_t(seg[i]);
        char32_t cp = cp1250::CodePoint(b);
        std::size_t len = 1;
        if (b == '&')
            if (const auto ref = cp1250::ReferenceAt(seg, i); ref.length)
                cp = ref.cp, len = ref.length;
        const bool edge = i == 0 || i + len == seg.size();
        if (cp == '\\') {
            out += "\\\\";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\t' && edge) {
            out += "\\t";
        } else if ((cp < 0x20 && cp != '\t') || cp == 0x7F ||
                   (cp < 0x100 && !cp1250::Defined(std::uint8_t(cp))) || (cp == ' ' && edge)) {
            Hex(out, std::uint8_t(cp));  // the five undefined bytes stand for their code points
        } else if (i == 0 && cp < 0x80 && IsMarker(char(cp))) {
            out += '\\';
            out += char(cp);
        } else {
            cp1250::AppendUtf8(out, cp);
        }
        i += len;
    }
}

// The text after a marker: lines joined by CR LF become continuation lines where that
// reads back the same; anything else stays on one line with escapes.
void Text(std::string& out, std::string_view text, bool lines_allowed = true) {
    if (text.empty()) {
        out += "\\e\n";
        return;
    }
    bool lines = lines_allowed && text.find("\r\n") != std::string_view::npos;
    for (std::size_t start = 0; lines;) {
        const std::size_t crlf = text.find("\r\n", start);
        const std::size_t end = crlf == std::string_view::npos ? text.size() : crlf;
        lines = end > start;  // an empty line would be skipped on reading
        if (crlf == std::string_view::npos) break;
        start = crlf + 2;
    }
    if (!lines) {
        Segment(out, text);
        out += '\n';
        return;
    }
    for (std::size_t start = 0, i = 0;; ++i) {
        const std::size_t crlf = text.find("\r\n", start);
        if (i > 0) out += "  ";
        Segment(out, text.substr(start, crlf == std::string_view::npos ? crlf : crlf - start));
        out += '\n';
        if (crlf == std::string_view::npos) break;
        start = crlf + 2;
    }
}

}  // namespace

std::string Dump(const Forras& bank) {
    std::string out =
        "# Vemsa kérdésbank. Jelölések: „= témakör”, „? kérdés”, „+ helyes válasz”,\n"
        "# „- hibás válasz”; a jel nélküli sor az előző szöveget folytatja.\n";
    const std::size_t T = bank.temak.size();
    // Sized up front, with room for accents and markers: a bank can be hundreds of megabytes.
    std::size_t size = 0;
    for (const auto& q : bank.kerdesek) {
        size += q.szoveg.size() + 4;
        for (const auto& a : q.valaszok) size += a.szoveg.size() + 3;
    }
    out.reserve(size + size / 8 + 64 * T);
    // Whether each topic is the first of its name, which a plain "= name" reaches.
    // Names are compared as they read: "&#65;" and "A" are one name once read back.
    std::vector<bool> firstOfName(T);
    {
        std::unordered_map<std::size_t, std::string> read;  // of the names with a reference
        const auto key = [&](std::int32_t t) -> std::string_view {
            const auto it = read.find(std::size_t(t));
            return it != read.end() ? std::string_view(it->second) : bank.temak[std::size_t(t)].nev;
        };
        NevIndex seen;
        for (std::size_t t = 0; t < T; ++t) {
            const std::string_view nev = bank.temak[t].nev;
            if (cp1250::HasReference(nev)) read[t] = cp1250::Encode(cp1250::Decode(nev)).bytes;
            firstOfName[t] =
                seen.Elso(key(std::int32_t(t)), std::int32_t(t), key) == std::int32_t(t);
        }
    }
    std::size_t introduced = 0;
    std::int64_t current = -1;
    auto header = [&](std::size_t t) {
        out += '\n';
        if (t < introduced) {
            if (firstOfName[t]) {
                out += "= ";
                Text(out, bank.temak[t].nev, false);
            } else {
                out += "=#" + std::to_string(t + 1) + '\n';
            }
        } else {
            // Topics are numbered in order of first appearance, so earlier ones come first.
            for (; introduced <= t; ++introduced) {
                out += firstOfName[introduced] ? "= " : "=+ ";
                Text(out, bank.temak[introduced].nev, false);
            }
        }
        current = std::int64_t(t);
    };
    for (const auto& q : bank.kerdesek) {
        // A question of a topic the bank does not have is not written, as the other writers
        // leave it out.
        if (q.tema < 0 || std::size_t(q.tema) >= T) continue;
        if (q.tema != current) header(std::size_t(q.tema));
        out += "? ";
        Text(out, q.szoveg);
        for (const auto& a : q.valaszok) {
            out += a.helyes() ? "+ " : "- ";
            Text(out, a.szoveg);
        }
    }
    if (introduced < T) header(T - 1);
    return out;
}

std::string Escaped(std::string_view cp1250) {
    std::string out;
    out.reserve(cp1250.size() + cp1250.size() / 4);
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        const auto b = std::uint8_t(cp1250[i]);
        if (b == '&') {
            // A character a terminal would not show keeps its reference.
            if (const auto ref = cp1250::ReferenceAt(cp1250, i);
                ref.length && !cp1250::Invisible(ref.cp)) {
                cp1250::AppendUtf8(out, ref.cp);
                i += ref.length - 1;
                continue;
            }
        }
        if (b == '\\')
            out += "\\\\";
        else if (b == '\n')
            out += "\\n";
        else if (b == '\r')
            out += "\\r";
        else if (b == '\t')
            out += "\\t";
        else if (b < 0x20 || b == 0x7F || !cp1250::Defined(b))
            Hex(out, b);
        else if (b < 0x80)
            out += char(b);
        else
            cp1250::AppendUtf8(out, cp1250::CodePoint(b));
    }
    return out;
}

}  // namespace vemsa::formats::text_form
