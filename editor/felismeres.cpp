#include "editor/felismeres.h"

#include <QFile>

namespace vemsa::editor {

namespace {

bool Kezdet(std::string_view line, std::string_view s) { return line.substr(0, s.size()) == s; }

std::string_view Levag(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<formats::Format> SzovegFormatum(std::string_view text) {
    if (Kezdet(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    int szoveges = 0, aikenValasz = 0, aikenBetu = 0, gift = 0;
    bool nyitva = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view line = Levag(raw);
        if (line.empty()) continue;
        // The text form marks each line at its very start.
        if (Kezdet(raw, "? ") || Kezdet(raw, "= ") || Kezdet(raw, "=#")) ++szoveges;
        if (Kezdet(line, "ANSWER:") || Kezdet(line, "ANSWER :")) ++aikenValasz;
        if (line.size() >= 2 && ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z')) &&
            (line[1] == '.' || line[1] == ')'))
            ++aikenBetu;
        if (Kezdet(line, "$CATEGORY:") || Kezdet(line, "::")) ++gift;
        for (char c : line) {
            if (c == '{') nyitva = true;
            if (c == '}' && nyitva) {
                ++gift;
                nyitva = false;
            }
        }
    }
    if (szoveges > 0 && aikenValasz == 0 && gift == 0) return formats::Format::Vemsa;
    if (aikenValasz > 0 && aikenBetu >= 2 && szoveges == 0 && gift == 0) return formats::Format::Aiken;
    if (gift > 0 && aikenValasz == 0 && szoveges == 0) return formats::Format::Gift;
    return std::nullopt;
}

formats::Format TxtFormatum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return formats::Format::Vemsa;
    // The beginning tells: a large bank is not read twice.
    const QByteArray head = f.read(64 << 10);
    return SzovegFormatum(std::string_view(head.constData(), std::size_t(head.size()))).value_or(formats::Format::Vemsa);
}

}  // namespace vemsa::editor
