#include "formats/text_form.h"

#include <cctype>
#include <cstdint>

#include "bank/codepage.h"

namespace vemsa::source {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}
bool IsMarker(char c) {
    return c == '#' || c == '=' || c == '?' || c == '+' || c == '-';
}

std::size_t Utf8Len(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

int Column(std::string_view line, std::size_t byte) {
    int col = 1;
    for (std::size_t i = 0; i < byte && i < line.size(); i += Utf8Len(std::uint8_t(line[i]))) ++col;
    return col;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Parser {
  public:
    ParseResult Run(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        int lineNo = 0;
        while (!text.empty() || lineNo == 0) {
            const std::size_t nl = text.find('\n');
            std::string_view line = text.substr(0, nl);
            text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            line_ = line;
            ++lineNo;
            lineNo_ = lineNo;
            Line();
            if (text.empty()) break;
        }
        result_.forras.SzamolDb();
        return std::move(result_);
    }

  private:
    void Error(std::size_t byte, std::string message) {
        result_.hibak.push_back({lineNo_, Column(line_, byte), std::move(message)});
    }

    void Line() {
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
                    Error(at, "kérdés témakör nélkül: írjon elé egy „= Témakör neve” sort");
                    return;
                }
                // Kept even when its text has an error, so its answers find it.
                std::string s;
                Text(rest, s);
                result_.forras.kerdesek.push_back({tema_, std::move(s), {}});
                open_ = std::int64_t(result_.forras.kerdesek.size() - 1);
                current_ = &result_.forras.kerdesek.back().szoveg;
                return;
            }
            case '+':
            case '-': {
                if (open_ < 0) {
                    Error(at, "válasz kérdés nélkül: a válaszok egy „? kérdés” sor után jönnek");
                    return;
                }
                std::string s;
                Text(rest, s);
                auto& answers = result_.forras.kerdesek[std::size_t(open_)].valaszok;
                answers.push_back({marker == '+' ? 1 : 0, std::move(s)});
                current_ = &answers.back().szoveg;
                return;
            }
            default: {
                if (!current_) {
                    Error(at,
                          "nem tudom, mihez tartozik ez a sor: egy sor „= ”, „? ”, „+ ” vagy "
                          "„- ” jellel kezdődik, vagy az előző szöveget folytatja");
                    return;
                }
                std::string s;
                if (!Text(at, s)) return;
                current_->append("\r\n").append(s);
            }
        }
    }

    void Topic(std::size_t at, std::size_t rest) {
        auto& temak = result_.forras.temak;
        const bool fresh = rest < line_.size() && line_[rest] == '+';
        if (fresh) ++rest;
        // "=#N" switches back to topic number N.
        std::size_t j = rest;
        while (j < line_.size() && IsSpace(line_[j])) ++j;
        if (!fresh && j < line_.size() && line_[j] == '#') {
            std::size_t k = j + 1;
            long n = 0;
            while (k < line_.size() && line_[k] >= '0' && line_[k] <= '9' && n < 1000000000)
                n = n * 10 + (line_[k++] - '0');
            std::size_t end = k;
            while (end < line_.size() && IsSpace(line_[end])) ++end;
            if (k == j + 1 || end != line_.size() || n < 1 || std::size_t(n) > temak.size()) {
                Error(j, "a „=#” után egy már megadott témakör sorszáma áll (1–" +
                             std::to_string(temak.size()) + ")");
                return;
            }
            SetTopic(std::int32_t(n - 1));
            return;
        }
        std::string name;
        if (!Text(rest, name)) return;
        if (j == line_.size()) {
            Error(at, "a témakör neve hiányzik");
            return;
        }
        if (!fresh) {
            for (std::size_t t = 0; t < temak.size(); ++t)
                if (temak[t].nev == name) {
                    SetTopic(std::int32_t(t));
                    return;
                }
        }
        temak.push_back({std::move(name), 0});
        SetTopic(std::int32_t(temak.size() - 1));
    }

    void SetTopic(std::int32_t t) {
        tema_ = t;
        current_ = nullptr;
        open_ = -1;
    }

    // Reads the text from byte `from` to the end of the line: trimmed, escapes resolved,
    // converted to Windows-1250.
    bool Text(std::size_t from, std::string& out) {
        std::size_t b = from, e = line_.size();
        while (b < e && IsSpace(line_[b])) ++b;
        while (e > b && IsSpace(line_[e - 1])) --e;
        bool ok = true;
        std::size_t run = b;  // start of the literal run not yet converted
        auto flush = [&](std::size_t upto) {
            std::string_view lit = line_.substr(run, upto - run);
            // ASCII is the same in both encodings; skip the converter for it.
            bool ascii = true;
            for (char c : lit) ascii = ascii && std::uint8_t(c) < 0x80;
            if (ascii) {
                out.append(lit);
                return;
            }
            auto r = cp1250::FromUtf8(lit);
            out += r.bytes;
            // Every fault of the run, in the order of the line.
            std::size_t u = 0, v = 0;
            while (u < r.unmappable.size() || v < r.invalid.size()) {
                if (v == r.invalid.size() ||
                    (u < r.unmappable.size() && r.unmappable[u].offset < r.invalid[v])) {
                    Error(run + r.unmappable[u].offset,
                          "a(z) " + cp1250::Describe(r.unmappable[u].cp) +
                              " karakter nem írható le Windows-1250 kódolással");
                    ++u;
                } else {
                    Error(run + r.invalid[v],
                          "érvénytelen UTF-8 bájt a sorban: a forrásfájlt UTF-8 kódolással "
                          "kell menteni");
                    ++v;
                }
                ok = false;
            }
        };
        for (std::size_t i = b; i < e; ++i) {
            if (line_[i] != '\\') continue;
            flush(i);
            if (i + 1 >= e) {
                Error(i, "a sor végén álló „\\” után hiányzik a jel");
                return false;
            }
            const char c = line_[i + 1];
            std::size_t next = i + 2;
            switch (c) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'e':
                    break;  // nothing: lets an empty text be written
                case 'x': {
                    const int hi = i + 2 < e ? HexDigit(line_[i + 2]) : -1;
                    const int lo = i + 3 < e ? HexDigit(line_[i + 3]) : -1;
                    if (hi < 0 || lo < 0) {
                        Error(i, "a „\\x” után két hexadecimális jegy áll, például \\x81");
                        ok = false;
                    } else {
                        out += char(hi * 16 + lo);
                        next = i + 4;
                    }
                    break;
                }
                default:
                    if (std::uint8_t(c) < 0x80 && !std::isalnum(std::uint8_t(c))) {
                        out += c;
                    } else {
                        Error(i, std::string("ismeretlen jelölés: „\\") + c +
                                     "”; a „\\” után n, r, t, xHH vagy írásjel állhat");
                        ok = false;
                    }
            }
            i = next - 1;
            run = next;
        }
        if (run < e) flush(e);
        return ok;
    }

    ParseResult result_;
    std::string_view line_;
    int lineNo_ = 0;
    std::int32_t tema_ = -1;
    std::string* current_ = nullptr;
    std::int64_t open_ = -1;  // the question that answers belong to
};

}  // namespace

ParseResult Parse(std::string_view utf8) {
    return Parser().Run(utf8);
}

namespace {

// One segment of a text on one line: escapes what the parser would read otherwise.
void Segment(std::string& out, std::string_view seg) {
    for (std::size_t i = 0; i < seg.size(); ++i) {
        const auto b = std::uint8_t(seg[i]);
        const bool edge = i == 0 || i + 1 == seg.size();
        if (b == '\\') {
            out += "\\\\";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\t' && edge) {
            out += "\\t";
        } else if ((b < 0x20 && b != '\t') || b == 0x7F || !cp1250::Defined(b) ||
                   (b == ' ' && edge)) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else if (i == 0 && IsMarker(char(b))) {
            out += '\\';
            out += char(b);
        } else if (b < 0x80) {
            out += char(b);
        } else {
            cp1250::AppendUtf8(out, cp1250::CodePoint(b));
        }
    }
}

// The text after a marker: lines joined by CR LF become continuation lines where that
// reads back the same; anything else stays on one line with escapes.
void Text(std::string& out, std::string_view text, bool lines_allowed = true) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t crlf = text.find("\r\n", start);
        parts.push_back(text.substr(start, crlf == std::string_view::npos ? crlf : crlf - start));
        if (crlf == std::string_view::npos) break;
        start = crlf + 2;
    }
    if (text.empty()) {
        out += "\\e\n";
        return;
    }
    bool lines = lines_allowed && parts.size() > 1;
    for (auto p : parts) lines = lines && !p.empty();
    if (!lines) {
        Segment(out, text);
        out += '\n';
        return;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += "  ";
        Segment(out, parts[i]);
        out += '\n';
    }
}

}  // namespace

std::string Dump(const Bank& bank) {
    std::string out =
        "# Vemsa kérdésbank. Jelölések: „= témakör”, „? kérdés”, „+ helyes válasz”,\n"
        "# „- hibás válasz”; a jel nélküli sor az előző szöveget folytatja.\n";
    const std::size_t T = bank.Temak.size();
    // Sized up front, with room for accents and markers: a bank can be hundreds of megabytes.
    std::size_t size = 0;
    for (const TKerdesek& q : bank.Kerdesek) {
        size += q.Szoveg.size() + 4;
        for (auto a : q.ValaszLista) size += a.size() + 3;
    }
    out.reserve(size + size / 8 + 64 * T);
    auto firstOfName = [&](std::size_t t) {
        for (std::size_t j = 0; j < t; ++j)
            if (bank.Temak[j] == bank.Temak[t]) return false;
        return true;
    };
    std::size_t introduced = 0;
    std::int64_t current = -1;
    auto header = [&](std::size_t t) {
        out += '\n';
        if (t < introduced) {
            if (firstOfName(t)) {
                out += "= ";
                Text(out, bank.Temak[t], false);
            } else {
                out += "=#" + std::to_string(t + 1) + '\n';
            }
        } else {
            // Topics are numbered in order of first appearance, so earlier ones come first.
            for (; introduced <= t; ++introduced) {
                out += firstOfName(introduced) ? "= " : "=+ ";
                Text(out, bank.Temak[introduced], false);
            }
        }
        current = std::int64_t(t);
    };
    for (const TKerdesek& q : bank.Kerdesek) {
        if (q.Tema != current) header(std::size_t(q.Tema));
        out += "? ";
        Text(out, q.Szoveg);
        for (std::size_t a = 0; a < q.ValaszLista.size(); ++a) {
            out += q.Helyes[a] ? "+ " : "- ";
            Text(out, q.ValaszLista[a]);
        }
    }
    if (introduced < T) header(T - 1);
    return out;
}

}  // namespace vemsa::source
