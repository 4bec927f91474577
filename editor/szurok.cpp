#include "editor/szurok.h"

#include <string>

namespace vemsa::editor {

namespace {

QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// "GIFT (*.gift *.txt)": the title and the extensions of one format.
QString Szuro(const formats::FormatInfo& f, std::size_t kiterjesztesek) {
    QStringList mintak;
    for (std::size_t i = 0; i < kiterjesztesek && i < f.extensions.size(); ++i)
        mintak << QStringLiteral("*.") + Q(f.extensions[i]);
    return Q(f.title) + QStringLiteral(" (") + mintak.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The bank file and its text form first, as the editor's own; then the others in the
// formats' order.
std::vector<const formats::FormatInfo*> Sorrend() {
    std::vector<const formats::FormatInfo*> out{&formats::Info(formats::Format::Dat),
                                                &formats::Info(formats::Format::Vemsa)};
    for (const auto& f : formats::Formats())
        if (f.format != formats::Format::Dat && f.format != formats::Format::Vemsa)
            out.push_back(&f);
    return out;
}

// An extension that more formats share (.txt), so that the name does not tell the format.
bool Kozos(const formats::FormatInfo& f) {
    for (std::string_view e : f.extensions)
        if (!formats::ByExtension("x." + std::string(e))) return true;
    return false;
}

}  // namespace

const QStringList& MegnyitasSzurok() {
    static const QStringList s = [] {
        QStringList mind, szurok;
        for (const auto* f : Sorrend()) {
            for (std::string_view e : f->extensions)
                if (!mind.contains(QStringLiteral("*.") + Q(e)))
                    mind << QStringLiteral("*.") + Q(e);
            szurok << Szuro(*f, f->extensions.size());
        }
        szurok.prepend(QStringLiteral("Minden ismert formátum (") + mind.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
        return szurok;
    }();
    return s;
}

const std::vector<ExportSzuro>& ExportSzurok() {
    static const std::vector<ExportSzuro> s = [] {
        std::vector<ExportSzuro> out;
        for (const auto* f : Sorrend())
            if (f->writable)
                out.push_back(
                    {Szuro(*f, 1), f->format,
                     QLatin1String(f->extensions[0].data(), qsizetype(f->extensions[0].size()))});
        return out;
    }();
    return s;
}

std::optional<formats::Format> SzurobolFormatum(const QString& szuro) {
    // A .txt may hold any of the formats that share it: a chosen filter of one of them says
    // which. The text form is what a .txt is taken for anyway, its content deciding
    // (TxtFormatum).
    for (const auto& f : formats::Formats())
        if (f.format != formats::Format::Vemsa && Kozos(f) &&
            szuro == Szuro(f, f.extensions.size()))
            return f.format;
    return std::nullopt;
}

}  // namespace vemsa::editor
