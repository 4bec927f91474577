#pragma once
// Opening and saving for the editor: bank files through the program's own loader, other
// formats through the importers, saving through the safe writer. Texts come and go in the
// form the editor keeps (szoveg.h).

#include <QString>
#include <optional>

#include "bank/diagnostic.h"
#include "bank/model.h"
#include "formats/formats.h"

namespace vemsa::editor {

struct Megnyitott {
    bool ok = false;
    Forras bank;
    QString hiba;               // why it was refused
    Diagnostics diagnostics;    // an import's warnings
    bool bankfajl = true;       // a bank file, which Mentés writes back in place
};

// The format of a file to open, from its name: a bank file for .dat, the text form for
// .txt, otherwise as the importers know it.
std::optional<formats::Format> FormatumNevbol(const QString& path);

// `format` overrides what the name says.
Megnyitott Megnyit(const QString& path, std::optional<formats::Format> format = std::nullopt);

// The texts of the bank in file form.
Forras FajlForma(const Forras& kept);

struct Mentve {
    bool ok = false;
    QString hiba;
    Diagnostics diagnostics;  // what the export format cannot hold
};

// Saves the bank as a bank file, or exports it in another format.
Mentve Ment(const Forras& kept, const QString& path, formats::Format format = formats::Format::Dat);

}  // namespace vemsa::editor
