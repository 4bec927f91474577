#pragma once
// Opening and saving for the editor: bank files through the program's own loader, other
// formats through the importers, saving through the safe writer. Texts come and go in the
// form the editor keeps (szoveg.h).

#include <QString>
#include <exception>
#include <optional>

#include "bank/diagnostic.h"
#include "bank/model.h"
#include "bank/progress.h"
#include "formats/formats.h"

namespace vemsa::editor {

struct Megnyitott {
    bool ok = false;
    Forras bank;
    QString hiba;              // why it was refused
    Diagnostics diagnostics;   // an import's warnings
    bool bankfajl = true;      // a bank file, which Mentés writes back in place
    bool megszakitva = false;  // progress said stop: nothing was read
};

// The format of a file to open, from its name: a bank file for .dat, the text form for
// .txt, otherwise as the importers know it.
std::optional<formats::Format> FormatumNevbol(const QString& path);

// `format` overrides what the name says. progress hears of the work and may stop it.
Megnyitott Megnyit(const QString& path, std::optional<formats::Format> format = std::nullopt,
                   const Progress& progress = {});

struct Mentve {
    bool ok = false;
    QString hiba;
    Diagnostics diagnostics;   // what the export format cannot hold
    bool megszakitva = false;  // progress said stop: the file is as it was
};

// A file's identity (device and inode) and its contents' stamp (size and modification time):
// a save compares it with the one taken when the file was read or last written, so that a
// change made meanwhile by another program is never overwritten unseen.
struct Pecset {
    bool van = false;  // the file exists
    unsigned long long eszkoz = 0, inode = 0;
    long long meret = 0, ido = 0;  // size; modification time in nanoseconds
    static Pecset Olvas(const QString& path);
    bool operator==(const Pecset&) const = default;
};

// Why a save to path cannot go there, or empty: what is there is not a regular file (a
// named pipe would hold the window until a reader came; a device takes the data away).
// A link to a regular file, or a new name, is fine.
QString NemFajl(const QString& path);

// How many names (hard links) the file has; 0 when there is none.
int Nevei(const QString& path);

// Opening and saving end in a message, never an abort: a test makes the next one fail.
namespace fajl_testing {
void HibaKovetkezore(bool memoria);
// The next taking of a read bank into the window (an open or an import) runs out of memory.
void AtvetelHibaja();
// Where the window takes a read bank: throws when a test asked for it.
void Atvetel();
}  // namespace fajl_testing

// Whether an exception means the memory ran out: std::bad_alloc, or std::length_error of a
// size no container can hold.
bool MemoriaHiany(const std::exception_ptr& e);

// Saves the bank as a bank file, or exports it in another format. progress hears of the
// work and may stop it until the file is replaced.
Mentve Ment(const Forras& kept, const QString& path, formats::Format format = formats::Format::Dat,
            const Progress& progress = {});

}  // namespace vemsa::editor
