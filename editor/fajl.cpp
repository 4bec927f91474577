/*
 * Opens a question bank from a path and saves one back, handing failures over as text in the
 * result instead of letting exceptions out. Megnyit and Ment are the outer layer: they run
 * MegnyitFn and MentFn, turn Cancelled into megszakitva and pass other exceptions to Kivetel for a
 * message. Inside, the Dat format has its own reader and encoder, while the other formats go
 * through formats::Import and formats::Export. A save builds its whole output in memory and hands
 * it to SafeWrite last. The test switches are shared state that is used up by the first call that
 * meets it.
 */
#include "editor/fajl.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "bank/loader.h"
#include "bank/safe_file.h"
#include "bank/writer.h"
#include "editor/felismeres.h"

namespace vemsa::editor {

namespace {

// What a file that is not a sound bank most likely is, from its first bytes and the
// loader's finding, and what the teacher can do about it.
QString Magyarazat(const QString& path, const LoadResult& r) {
    // An empty result tells MegnyitFn that there is nothing to add, and it then shows the finding
    // alone. A file that cannot be opened again here gives the same answer.
    if (r.status == LoadStatus::FileTooLarge || r.status == LoadStatus::OutOfMemory ||
        r.status == LoadStatus::ReadFailed)
        return {};  // the finding says it all
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const qint64 size = f.size();
    // Only the start of the file is judged. A character cut in two at the end of the block does no
    // harm, as the tests below look for ASCII marks.
    QByteArray head = f.read(4096);
    // Has to come before the text test: none_of is true for an empty range, so an empty file would
    // be called a text file.
    if (size == 0)
        return QStringLiteral(
            "A fájl üres (0 bájt), nincs benne kérdésbank. Ha egy mentés vagy másolás "
            "szakadt meg, keressen egy korábbi másolatot; új kérdésbankot a Fájl → Új "
            "kérdésbank kezd.");
    if (formats::IsZip(std::string_view(head.constData(), std::size_t(head.size()))))
        return QStringLiteral(
            "Ez egy tömörített fájl (például XLSX- vagy ODS-táblázat), nem kérdésbank: "
            "nevezze át a megfelelő kiterjesztésre (.xlsx, .ods), és úgy nyissa meg.");
    // UTF-16 text is known by its mark alone, because its ASCII letters carry a zero byte ("A" is
    // 41 00 or 00 41) and would fail the control byte test. It is not decoded: the text stays
    // empty, no format matches, and the general text file message is given.
    const bool bom16 = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
    if (head.startsWith("\xEF\xBB\xBF")) head.remove(0, 3);
    // Text: no NUL and no control byte but tab and line ends, in what was read.
    const bool szoveg = bom16 || std::none_of(head.begin(), head.end(), [](char c) {
                            // Where char is signed, the bytes of an accented letter are negative
                            // and would pass for control bytes: "á" is C3 A1 in UTF-8, and both
                            // must count as above 0x20.
                            const auto u = static_cast<unsigned char>(c);
                            return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
                        });
    if (szoveg) {
        const QString text = bom16 ? QString() : QString::fromUtf8(head);
        QString elso;  // the first line that says something
        // Trimming also takes off the carriage return of a Windows line end. If there are only
        // blank and comment lines, elso stays empty and the tests on it fail.
        for (const QString& l : text.split(QLatin1Char('\n'))) {
            const QString t = l.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1Char('#')) &&
                !t.startsWith(QStringLiteral("//"))) {
                elso = t;
                break;
            }
        }
        const QString mint = QStringLiteral(
            "nevezze át a megfelelő kiterjesztésre (%1), vagy a Megnyitás "
            "ablakában válassza ki a típusát; a Mentés ezután kérdésbankot "
            "ír belőle.");
        // The tests run from the most telling mark to the loosest, and the order matters. A line
        // such as "? Alma, vagy körte" has a comma too, and would be called CSV if that test came
        // first.
        if (elso.startsWith(QStringLiteral("= ")) || elso.startsWith(QStringLiteral("? ")))
            return QStringLiteral(
                       "Ez a kérdésbank szöveges formája (szövegfájl), nem a program kérdésbankja. "
                       "Nyissa meg szöveges forrásként (nevezze át .txt-re, vagy a Megnyitás "
                       "ablakában válassza a „Vemsa szöveges forrás” típust), vagy fordítsa "
                       "kérdésbankká: vemsa-bank build %1 -o Vemsa.dat")
                .arg(QFileInfo(path).fileName());
        if (elso.startsWith(QStringLiteral("<?xml")) || elso.startsWith(QStringLiteral("<quiz")))
            return QStringLiteral("Ez egy XML-fájl (például Moodle XML), nem kérdésbank: ") +
                   mint.arg(QStringLiteral(".xml"));
        // Looks at the whole block and not just at elso, since the braces may stand lines below
        // the question's start. It follows the XML test because XML text can hold braces as well,
        // and precedes the CSV test because "::1:: Igaz, hogy 2+2=4? {T}" has a comma.
        if (text.contains(QStringLiteral("::")) || elso.startsWith(QStringLiteral("$CATEGORY")) ||
            (text.contains(QLatin1Char('{')) && text.contains(QLatin1Char('}'))))
            return QStringLiteral("Ez egy GIFT-fájl, nem kérdésbank: ") +
                   mint.arg(QStringLiteral(".gift"));
        if (elso.contains(QLatin1Char(';')) || elso.contains(QLatin1Char('\t')) ||
            elso.contains(QLatin1Char(',')))
            return QStringLiteral("Ez egy CSV-táblázat (szövegfájl), nem kérdésbank: ") +
                   mint.arg(QStringLiteral(".csv"));
        return QStringLiteral(
            "Ez egy szövegfájl, nem a program kérdésbankja: ha kérdések vannak benne, a "
            "Megnyitás ablakában válassza ki a formátumát (GIFT, Aiken, szöveges forrás).");
    }
    // Only content with control bytes gets this far, so the loader's status is what is left to go
    // by. These three statuses share one message, as in each the data ended before the reading
    // did.
    switch (r.status) {
        case LoadStatus::UnexpectedEnd:
        case LoadStatus::CountBeyondEnd:
        case LoadStatus::LengthBeyondEnd:
            return QStringLiteral(
                "A fájl idő előtt véget ér: valószínűleg csonka (megszakadt másolás, "
                "letöltés vagy mentés). Keressen egy korábbi, ép másolatot (biztonsági "
                "mentés, a fájl eredeti helye).");
        default:
            return QStringLiteral(
                "A fájl sérült, vagy nem a program kérdésbankja. Keressen egy korábbi, ép "
                "másolatot.");
    }
}

}  // namespace

namespace fajl_testing {
namespace {
int hiba = 0;  // 1: out of memory, 2: another exception, at the next open or save
void Dob() {
    // Cleared before the throw, so one request fails one open or save and the following one runs
    // normally.
    const int h = std::exchange(hiba, 0);
    if (h == 1) throw std::bad_alloc();
    if (h == 2) throw std::runtime_error("teszt");
}
}  // namespace
void HibaKovetkezore(bool memoria) {
    hiba = memoria ? 1 : 2;
}
namespace {
// Kept apart from hiba, so that an open can succeed and the failure come later, where Atvetel is
// called.
bool atvetel = false;
}
void AtvetelHibaja() {
    atvetel = true;
}
// Throws once after AtvetelHibaja, then does nothing until it is asked again.
void Atvetel() {
    if (std::exchange(atvetel, false)) throw std::bad_alloc();
}
}  // namespace fajl_testing

// An exception_ptr does not show its type, so it is thrown again and caught by kind; e must not be
// null. length_error counts as lack of memory because containers throw it when asked for more
// elements than they can ever hold.
bool MemoriaHiany(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::length_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString NemFajl(const QString& path) {
    // The tool's own check, so the two refuse the same targets in the same words.
    const auto miert = OutputNotAFile(QFile::encodeName(path).toStdString());
    // An empty string means there is no objection to the target.
    return miert ? QString::fromStdString(*miert) : QString();
}

// The number of hard links: 1 for an ordinary file, 2 when a second name leads to the same data, 0
// when stat fails, as for a path that does not exist. stat follows a symbolic link, so the names
// counted are those of its target.
int Nevei(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return int(st.st_nlink);
}

// When stat fails, the stamp comes back with its default values and van is not set, so look at van
// before the other fields.
Pecset Pecset::Olvas(const QString& path) {
    Pecset p;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return p;
    p.van = true;
    p.eszkoz = st.st_dev;
    p.inode = st.st_ino;
    p.meret = st.st_size;
    // Seconds and nanoseconds in one number, so two changes within a second can still differ: 5 s
    // and 7 ns give 5000000007. The cast comes before the multiplication so that the product is
    // computed in long long.
    p.ido = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return p;
}

// Goes by the name alone. MegnyitFn takes the answer Vemsa as a reason to look into the content,
// and an empty answer as an unknown format.
std::optional<formats::Format> FormatumNevbol(const QString& path) {
    return formats::ByExtension(path.toStdString(), formats::Format::Vemsa);
}

namespace {
// Declared here because Megnyit and Ment stand above the definitions. The unnamed namespace opened
// again below is the same one, so the definitions match these.
Megnyitott MegnyitFn(const QString& path, std::optional<formats::Format> format,
                     const Progress& progress);
Mentve MentFn(const Forras& kept, const QString& path, formats::Format format,
              const Progress& progress);

// Out of memory or any other failure of a reader or writer: a message, and the window and
// the file as they were.
QString Kivetel(const QString& path, const std::exception_ptr& e, bool mentes) {
    // Asked first, since bad_alloc and length_error are std::exceptions too and would otherwise
    // end up below with their bare what() text.
    if (MemoriaHiany(e))
        return mentes ? QStringLiteral(
                            "A(z) %1 mentéséhez nincs elég memória; a fájl nem változott. "
                            "Zárjon be más programokat, majd mentse újra.")
                            .arg(path)
                      : QStringLiteral(
                            "A(z) %1 megnyitásához nincs elég memória: a fájl túl nagy, vagy "
                            "olyat ír le, ami túl nagy. A szerkesztőben lévő kérdésbank nem "
                            "változott.")
                            .arg(path);
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QStringLiteral(
                   "A(z) %1 %2 nem sikerült: %3. A szerkesztőben lévő kérdésbank nem változott.")
            .arg(path, mentes ? QStringLiteral("mentése") : QStringLiteral("megnyitása"),
                 QString::fromLocal8Bit(x.what()));
    } catch (...) {
        return QStringLiteral("A(z) %1 %2 ismeretlen okból nem sikerült.")
            .arg(path, mentes ? QStringLiteral("mentése") : QStringLiteral("megnyitása"));
    }
}
}  // namespace

Megnyitott Megnyit(const QString& path, std::optional<formats::Format> format,
                   const Progress& progress) {
    try {
        // Stands inside the try, so a test's failure takes the same way out as a real one.
        fajl_testing::Dob();
        return MegnyitFn(path, format, progress);
    } catch (const Cancelled&) {
        // Caught ahead of the catch-all, or a cancelled open would be reported as an error. The
        // result is a new one: whatever MegnyitFn had read so far is gone with its own m.
        Megnyitott m;
        m.megszakitva = true;
        return m;
    } catch (...) {
        Megnyitott m;
        m.hiba = Kivetel(path, std::current_exception(), false);
        return m;
    }
}

Mentve Ment(const Forras& kept, const QString& path, formats::Format format,
            const Progress& progress) {
    try {
        // As in Megnyit, a cancelled save gives megszakitva without a message, and any other
        // exception gives hiba.
        fajl_testing::Dob();
        return MentFn(kept, path, format, progress);
    } catch (const Cancelled&) {
        Mentve m;
        m.megszakitva = true;
        return m;
    } catch (...) {
        Mentve m;
        m.hiba = Kivetel(path, std::current_exception(), true);
        return m;
    }
}

namespace {

Megnyitott MegnyitFn(const QString& path, std::optional<formats::Format> format,
                     const Progress& progress) {
    Megnyitott m;
    // A .txt may hold Aiken or GIFT as well as the text form: its content tells.
    if (!format && FormatumNevbol(path) == formats::Format::Vemsa) format = TxtFormatum(path);
    // A format the caller chose is never overruled; the name decides only if nothing has been
    // settled yet.
    if (!format) format = FormatumNevbol(path);
    if (!format) {
        m.hiba = QStringLiteral("%1: ismeretlen fájlformátum.").arg(path);
        return m;
    }
    // Set before the reading, so it also holds in a result that reports a failure.
    m.bankfajl = *format == formats::Format::Dat;
    if (m.bankfajl) {
        // The program's own walk of the file: a bank the editor opens is one the program reads.
        const auto r = BeolvasForrasDat(m.bank, path.toStdString(), progress);
        if (!r.ok()) {
            // What it means and what to do, then the precise finding.
            const QString reszlet = QString::fromStdString(r.offset >= 0 ? r.message : r.leiras);
            // Only a corrupt file gets an explanation. The message then takes one of three forms:
            // the read error if the file is not damaged, the finding alone if there is no
            // explanation, or the explanation followed by the finding.
            const QString mit = r.corrupt() ? Magyarazat(path, r) : QString();
            m.hiba =
                !r.damaged()
                    ? QStringLiteral("%1: %2.").arg(path, QString::fromStdString(r.read.Message()))
                : mit.isEmpty()
                    ? QStringLiteral("%1 nem nyitható meg: %2").arg(path, reszlet)
                    : QStringLiteral("%1 nem nyitható meg kérdésbankként.\n\n%2\n\nRészletek: %3")
                          .arg(path, mit, reszlet);
            m.diagnostics.Add(r.ToDiagnostic(path.toStdString()));
            return m;
        }
    } else {
        formats::ImportOptions options;
        // Asks for the questions that could be read even when others have errors; the decision on
        // reszben below depends on it.
        options.partial = true;
        // Import is not given progress, so on this path it is reached only just before and just
        // after the import.
        Report(&progress, 0, 0);
        auto r = formats::Import(path.toStdString(), *format, options);
        Report(&progress, 0, 0);
        // One file at a time: its name says enough, and a folder's path pushes the message
        // out of the list's view.
        for (auto& d : r.diagnostics.items()) d.file = QFileInfo(path).fileName().toStdString();
        // A file read in part opens with its errors, each at its line, for the teacher to
        // mend; one of which nothing was read, or with a fault of the whole file, is refused.
        bool reszben = !r.bank.kerdesek.empty();
        for (const auto& d : r.diagnostics.items())
            if (d.error() && d.line <= 0) reszben = false;
        if (!r.ok() && !reszben) {
            // The box stays small: every message is in the window's list.
            constexpr int kSorok = 8;
            QStringList lines;
            // Counts the errors that no longer fit: with 11 errors, 8 are listed and the closing
            // line speaks of 3 more. Warnings are neither listed nor counted.
            int tobb = 0;
            for (const auto& d : r.diagnostics.items())
                if (d.error() && lines.size() < kSorok)
                    lines << QString::fromStdString(d.Format());
                else if (d.error())
                    ++tobb;
            if (tobb > 0)
                lines << QStringLiteral("… és további %1 hiba: mind az Importálás lapon látható.")
                             .arg(tobb);
            if (*format == formats::Format::Vemsa)
                lines << QStringLiteral(
                    "\nHa a fájl Aiken vagy GIFT formátumú, a Megnyitás ablakban válassza "
                    "az „Aiken (*.txt)” vagy a „GIFT (*.gift *.txt)” fájltípust.");
            m.hiba = QStringLiteral("%1 nem olvasható be:\n%2").arg(path, lines.join('\n'));
            // Moved only now, as the lines of the message were made from these items.
            m.diagnostics = std::move(r.diagnostics);
            return m;
        }
        m.bank = std::move(r.bank);
        m.diagnostics = std::move(r.diagnostics);
    }
    // Does not mean free of errors: a file read in part gets here with its errors in diagnostics,
    // so the caller has to look at both.
    m.ok = true;
    return m;
}

}  // namespace

namespace {

Mentve MentFn(const Forras& bank, const QString& path, formats::Format format,
              const Progress& progress) {
    Mentve m;
    std::string data;
    if (format == formats::Format::Dat) {
        // The bytes are made and loaded back in memory, so a failure in either step returns or
        // throws before SafeWrite is called on the path.
        data = Kodol(bank, progress);
        // What is written must load in the program.
        if (const auto check = Ellenoriz(data, progress); !check.ok()) {
            m.hiba = QStringLiteral(
                         "Belső hiba: a mentendő kérdésbank nem tölthető be (%1); a "
                         "fájl nem változott.")
                         .arg(QString::fromStdString(check.message));
            return m;
        }
    } else {
        Report(&progress, 0, 0);
        auto r = formats::Export(bank, format);
        Report(&progress, 0, 0);
        data = std::move(r.data);
        m.diagnostics = std::move(r.diagnostics);
        // Only errors stop the export. Warnings stay in m.diagnostics and go back with a
        // successful save.
        if (m.diagnostics.HasErrors()) {
            QStringList lines;
            for (const auto& d : m.diagnostics.items())
                if (d.error()) lines << QString::fromStdString(d.message);
            m.hiba = QStringLiteral("Az exportálás nem sikerült:\n%1").arg(lines.join('\n'));
            return m;
        }
    }
    const auto r = SafeWrite(path.toStdString(), data, {}, progress);
    // SafeWrite reports a cancel in its result, and throwing it on gives Ment a single way to
    // megszakitva. It is tested before r.ok so that a cancel is not shown as a failed write.
    if (r.cancelled) throw Cancelled{};
    if (!r.ok) {
        m.hiba = QString::fromStdString(r.message);
        return m;
    }
    m.ok = true;
    return m;
}

}  // namespace

}  // namespace vemsa::editor
