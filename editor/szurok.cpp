#include "editor/szurok.h"

namespace vemsa::editor {

const QStringList& MegnyitasSzurok() {
    static const QStringList s{
        QStringLiteral("Minden ismert formátum (*.dat *.txt *.gift *.xml *.csv *.tsv *.xlsx *.ods)"),
        QStringLiteral("Kérdésbank (*.dat)"),
        QStringLiteral("Vemsa szöveges forrás (*.txt)"),
        QStringLiteral("GIFT (*.gift *.txt)"),
        QStringLiteral("Aiken (*.txt)"),
        QStringLiteral("Moodle XML (*.xml)"),
        QStringLiteral("CSV (*.csv *.tsv)"),
        QStringLiteral("Excel-munkafüzet (*.xlsx)"),
        QStringLiteral("OpenDocument-táblázat (*.ods)"),
    };
    return s;
}

const std::vector<ExportSzuro>& ExportSzurok() {
    static const std::vector<ExportSzuro> s{
        {QStringLiteral("Kérdésbank (*.dat)"), formats::Format::Dat, QLatin1String("dat")},
        {QStringLiteral("Vemsa szöveges forrás (*.txt)"), formats::Format::Vemsa, QLatin1String("txt")},
        {QStringLiteral("GIFT (*.gift)"), formats::Format::Gift, QLatin1String("gift")},
        {QStringLiteral("Moodle XML (*.xml)"), formats::Format::MoodleXml, QLatin1String("xml")},
        {QStringLiteral("CSV (*.csv)"), formats::Format::Csv, QLatin1String("csv")},
    };
    return s;
}

std::optional<formats::Format> SzurobolFormatum(const QString& szuro) {
    if (szuro.startsWith(QStringLiteral("Aiken"))) return formats::Format::Aiken;
    if (szuro.startsWith(QStringLiteral("GIFT"))) return formats::Format::Gift;
    return std::nullopt;
}

}  // namespace vemsa::editor
