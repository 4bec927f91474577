#pragma once
// The file dialogs' filters and the formats they name.

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "formats/formats.h"

namespace vemsa::editor {

// The Open dialog's filters, and the format a chosen filter names where the name cannot.
const QStringList& MegnyitasSzurok();
std::optional<formats::Format> SzurobolFormatum(const QString& szuro);

// The export formats with their filters.
struct ExportSzuro {
    QString szuro;
    formats::Format format;
    QLatin1String kiterjesztes;  // given to a name typed without one
};

const std::vector<ExportSzuro>& ExportSzurok();

}  // namespace vemsa::editor
