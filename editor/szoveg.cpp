#include "editor/szoveg.h"

#include <algorithm>
#include <array>
#include <functional>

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
            case u'\u0141': case u'\u0142': c = u'l'; break;
            case u'\u0110': case u'\u0111': c = u'd'; break;
            default: break;
        }
        out.append(c);
    }
    return out.toLower();
}

// The same for every Windows-1250 byte, so that a text is folded byte by byte with no
// conversion: a search of a million questions stays a scan of their bytes.
const std::array<unsigned char, 256>& Fold() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            t[std::size_t(b)] = static_cast<unsigned char>(b);
            const char c = char(b);
            const QString base = Alap(QString::fromStdString(cp1250::ToUtf8({&c, 1})));
            const auto back = cp1250::FromUtf8(base.toStdString());
            if (back.ok() && back.bytes.size() == 1)
                t[std::size_t(b)] = static_cast<unsigned char>(back.bytes[0]);
        }
        return t;
    }();
    return table;
}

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
    mappable_ = r.ok();
    if (!mappable_) return;
    const auto& fold = Fold();
    folded_ = r.bytes;
    for (auto& c : folded_) c = char(fold[static_cast<unsigned char>(c)]);
    const std::size_t m = folded_.size();
    std::array<std::size_t, 256> byFolded;
    byFolded.fill(m);
    for (std::size_t i = 0; i + 1 < m; ++i) byFolded[static_cast<unsigned char>(folded_[i])] = m - 1 - i;
    for (int b = 0; b < 256; ++b) shift_[std::size_t(b)] = byFolded[fold[std::size_t(b)]];
}

bool Kereso::Talal(std::string_view s) const {
    if (needle_.isEmpty()) return false;
    // A text with references is read as characters: its bytes would match "960" in "π".
    if (cp1250::HasReference(s)) return Alap(Megjelenit(s)).contains(needle_);
    if (!mappable_ || s.size() < folded_.size()) return false;
    // Horspool over folded bytes: a search of every text of a large bank stays well
    // under a second.
    const auto& fold = Fold();
    const std::size_t m = folded_.size();
    const auto* needle = reinterpret_cast<const unsigned char*>(folded_.data());
    const auto* text = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char last = needle[m - 1];
    for (std::size_t i = 0; i + m <= s.size(); i += shift_[text[i + m - 1]]) {
        if (fold[text[i + m - 1]] != last) continue;
        std::size_t k = 0;
        while (k + 1 < m && fold[text[i + k]] == needle[k]) ++k;
        if (k + 1 == m) return true;
    }
    return false;
}

}  // namespace vemsa::editor
