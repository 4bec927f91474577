#include "editor/szoveg.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>

#include "bank/codepage.h"

namespace vemsa::editor {

namespace {

// What a search compares: lower case, without accents, as a teacher types a word in a
// hurry. Ł and Đ carry no accent Unicode takes apart, but are read as L and D all the same.
QString Alap(const QString& s) {
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        switch (c.unicode()) {
            case u'\u0141':
            case u'\u0142':
                c = u'l';
                break;
            case u'\u0110':
            case u'\u0111':
                c = u'd';
                break;
            default:
                break;
        }
        out.append(c);
    }
    return out.toLower();
}

// The same for every Windows-1250 byte, so that a text is folded byte by byte with no
// conversion: a search of a million questions stays a scan of their bytes. At a fixed
// address, so that a step of the searcher indexes it without carrying its address.
std::array<unsigned char, 256> kFold;

const std::array<unsigned char, 256>& Fold() {
    static const bool kesz = [] {
        for (int b = 0; b < 256; ++b) {
            kFold[std::size_t(b)] = static_cast<unsigned char>(b);
            const char c = char(b);
            const QString base = Alap(QString::fromStdString(cp1250::ToUtf8({&c, 1})));
            const auto back = cp1250::FromUtf8(base.toStdString());
            if (back.ok() && back.bytes.size() == 1)
                kFold[std::size_t(b)] = static_cast<unsigned char>(back.bytes[0]);
        }
        return true;
    }();
    (void)kesz;
    return kFold;
}

// A text's bytes as the searcher sees them, folded: a step is one lookup more than on the
// bytes themselves.
struct Folded {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = unsigned char;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = unsigned char;
    const unsigned char* p;
    unsigned char operator*() const { return kFold[*p]; }
    unsigned char operator[](difference_type n) const { return kFold[p[n]]; }
    Folded& operator+=(difference_type n) { return p += n, *this; }
    friend Folded operator+(Folded a, difference_type n) { return a += n; }
    friend difference_type operator-(Folded a, Folded b) { return a.p - b.p; }
    friend bool operator==(Folded a, Folded b) { return a.p == b.p; }
};

}  // namespace

QString Megjelenit(std::string_view s) {
    return QString::fromStdString(cp1250::Display(cp1250::Decode(s)));
}

std::string Tarol(const QString& text) {
    // A QString's UTF-8 is well formed: Encode cannot fail.
    return cp1250::Encode(cp1250::Store(text.toStdString())).bytes;
}

bool Ures(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

Kereso::Kereso(const QString& needle) : needle_(Alap(needle)) {
    if (needle_.isEmpty()) return;
    const auto r = cp1250::FromUtf8(cp1250::Store(needle_.toStdString()));
    if (!r.ok()) return;
    const auto& fold = Fold();
    folded_ = r.bytes;
    for (auto& c : folded_) c = char(fold[static_cast<unsigned char>(c)]);
    const auto* p = reinterpret_cast<const unsigned char*>(folded_.data());
    searcher_.emplace(p, p + folded_.size());
}

bool Kereso::Talal(std::string_view s) const {
    if (needle_.isEmpty()) return false;
    // A text with references is read as characters: its bytes would match "960" in "π".
    if (cp1250::HasReference(s)) return Alap(Megjelenit(s)).contains(needle_);
    if (!searcher_ || s.size() < folded_.size()) return false;
    // The searcher sees the text folded and compares bytes: given a folding predicate
    // instead, the library keeps its shift table in a hash map, three times slower over a
    // large bank.
    const auto* text = reinterpret_cast<const unsigned char*>(s.data());
    const Folded first{text}, last{text + s.size()};
    return (*searcher_)(first, last).first != last;
}

}  // namespace vemsa::editor
