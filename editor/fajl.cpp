#include "editor/fajl.h"

#include <QFileInfo>

#include "bank/loader.h"
#include "bank/safe_file.h"
#include "bank/writer.h"
#include "editor/szoveg.h"

namespace vemsa::editor {

namespace {

template <class Fn>
void EveryText(Forras& f, Fn&& fn) {
    for (auto& t : f.temak) fn(t.nev);
    for (auto& q : f.kerdesek) {
        fn(q.szoveg);
        for (auto& v : q.valaszok) fn(v.szoveg);
    }
}

bool AnyMarked(const Forras& f) {
    for (const auto& t : f.temak)
        if (Jelolt(t.nev)) return true;
    for (const auto& q : f.kerdesek) {
        if (Jelolt(q.szoveg)) return true;
        for (const auto& v : q.valaszok)
            if (Jelolt(v.szoveg)) return true;
    }
    return false;
}

// Why a file could not be opened, in the words the import uses: a teacher given a file
// without the right to read it is told so, not only that it failed.
QString MiertNem(const QString& path) {
    const QFileInfo f(path);
    if (!f.exists()) return QStringLiteral("a fájl nem található");
    if (f.isDir()) return QStringLiteral("ez egy mappa, nem fájl");
    if (!f.isReadable()) return QStringLiteral("a fájl nem nyitható meg: nincs olvasási jog");
    return QStringLiteral("a fájl nem nyitható meg");
}

}  // namespace

std::optional<formats::Format> FormatumNevbol(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "dat") return formats::Format::Dat;
    if (suffix == "txt") return formats::Format::Vemsa;
    return formats::ByExtension(path.toStdString());
}

Megnyitott Megnyit(const QString& path, std::optional<formats::Format> format) {
    Megnyitott m;
    if (!format) format = FormatumNevbol(path);
    if (!format) {
        m.hiba = QStringLiteral("%1: ismeretlen fájlformátum.").arg(path);
        return m;
    }
    m.bankfajl = *format == formats::Format::Dat;
    if (m.bankfajl) {
        // The program's own walk of the file: a bank the editor opens is one the program reads.
        const auto r = BeolvasForrasDat(m.bank, path.toStdString());
        if (!r.ok()) {
            m.hiba = r.damaged()
                         ? (r.corrupt() ? QStringLiteral("%1: sérült kérdésbank: %2")
                                        : QStringLiteral("%1: %2"))
                               .arg(path, QString::fromStdString(r.offset >= 0 ? r.message : r.leiras))
                         : QStringLiteral("%1: %2.").arg(path, MiertNem(path));
            m.diagnostics.Add(r.ToDiagnostic(path.toStdString()));
            return m;
        }
    } else {
        auto r = formats::Import(path.toStdString(), *format);
        // One file at a time: its name says enough, and a folder's path pushes the message
        // out of the list's view.
        for (auto& d : r.diagnostics.items()) d.file = QFileInfo(path).fileName().toStdString();
        if (!r.ok()) {
            QStringList lines;
            for (const auto& d : r.diagnostics.items())
                if (d.error()) lines << QString::fromStdString(d.Format());
            m.hiba = QStringLiteral("%1 nem olvasható be:\n%2").arg(path, lines.join('\n'));
            m.diagnostics = std::move(r.diagnostics);
            return m;
        }
        m.bank = std::move(r.bank);
        m.diagnostics = std::move(r.diagnostics);
    }
    EveryText(m.bank, [](std::string& s) {
        if (Jelolt(s)) s = Betoltott(std::move(s));
    });
    m.ok = true;
    return m;
}

std::optional<Forras> FajlForma(const Forras& kept) {
    Forras f = kept;
    bool ok = true;
    EveryText(f, [&ok](std::string& s) {
        if (!ok || !Jelolt(s)) return;
        if (auto bytes = Fajlba(s)) s = std::move(*bytes);
        else ok = false;
    });
    if (!ok) return std::nullopt;
    return f;
}

Mentve Ment(const Forras& kept, const QString& path, formats::Format format) {
    Mentve m;
    std::optional<Forras> converted;
    if (AnyMarked(kept)) {
        converted = FajlForma(kept);
        if (!converted) {
            m.hiba = QStringLiteral("A kérdésbank olyan karaktert tartalmaz, amelyet a Windows-1250 "
                                    "kódlap nem tud tárolni; javítsa az Ellenőrzés listában "
                                    "mutatott helyeken.");
            return m;
        }
    }
    const Forras& bank = converted ? *converted : kept;
    std::string data;
    if (format == formats::Format::Dat) {
        data = Kodol(bank);
        // What is written must load in the program.
        if (const auto check = Ellenoriz(data); !check.ok()) {
            m.hiba = QStringLiteral("Belső hiba: a mentendő kérdésbank nem tölthető be (%1); a "
                                    "fájl nem változott.")
                         .arg(QString::fromStdString(check.message));
            return m;
        }
    } else {
        auto r = formats::Export(bank, format);
        data = std::move(r.data);
        m.diagnostics = std::move(r.diagnostics);
        if (m.diagnostics.HasErrors()) {
            QStringList lines;
            for (const auto& d : m.diagnostics.items())
                if (d.error()) lines << QString::fromStdString(d.message);
            m.hiba = QStringLiteral("Az exportálás nem sikerült:\n%1").arg(lines.join('\n'));
            return m;
        }
    }
    const auto r = SafeWrite(path.toStdString(), data);
    if (!r.ok) {
        m.hiba = QString::fromStdString(r.message);
        return m;
    }
    m.ok = true;
    return m;
}

}  // namespace vemsa::editor
