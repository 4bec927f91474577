#include "tools/import_export.h"

#include <cerrno>
#include <iostream>
#include <optional>

#include "bank/codepage.h"
#include "bank/limits.h"
#include "bank/loader.h"
#include "bank/safe_file.h"
#include "bank/writer.h"
#include "formats/formats.h"
#include "formats/text_form.h"
#include "tools/cli.h"

namespace vemsa::tool {

namespace {

// The bank's own forms, which the lists of other programs' formats leave out.
bool Own(formats::Format f) {
    return f == formats::Format::Vemsa || f == formats::Format::Dat;
}

// "gift, moodle-xml vagy csv": the formats export writes besides the bank's own.
std::string ExportNames() {
    std::vector<std::string_view> names;
    for (const auto& f : formats::Formats())
        if (f.writable && !Own(f.format)) names.push_back(f.name);
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += std::string(i == 0                  ? ""
                           : i + 1 == names.size() ? " vagy "
                                                   : ", ") +
               std::string(names[i]);
    return out;
}

std::string AllNames() {
    std::string out;
    for (const auto& f : formats::Formats())
        out += std::string(out.empty() ? "" : ", ") + std::string(f.name);
    return out;
}

}  // namespace

std::string ImportExportUsage() {
    std::string formatList, decided, shared;
    for (const auto& f : formats::Formats()) {
        formatList += std::string(formatList.empty() ? "" : ", ") + std::string(f.name) +
                      (f.format == formats::Format::Vemsa ? " (szöveges forrás)"
                       : f.format == formats::Format::Dat ? " (bank)"
                                                          : "");
        for (std::string_view e : f.extensions) {
            const std::string dotted = "." + std::string(e);
            if (formats::ByExtension("x" + dotted) == f.format)
                decided += (decided.empty() ? "" : " ") + dotted;
            else if (shared.find(dotted) == std::string::npos)
                shared += (shared.empty() ? "" : " ") + dotted;
        }
    }
    return "  vemsa-bank import [--format FORMA] [--encoding KÓDOLÁS] [--topic NÉV] [--strict]\n"
           "                   FÁJL... -o KIMENET\n"
           "                                       kérdéseket hoz át más formákból egy "
           "kérdésbankba\n"
           "  vemsa-bank export --format FORMA BANK -o KIMENET\n"
           "                                       a bankot GIFT, Moodle XML vagy CSV formába "
           "írja\n"
           "\n"
           "Formák: " +
           formatList +
           ".\n"
           "--format nélkül a kiterjesztés dönt: " +
           decided + "; a " + shared +
           "\n"
           "fájlhoz meg kell adni a formát. --topic: a kategória nélküli kérdések témaköre "
           "(alapból\n"
           "a fájl neve). --encoding: a szöveges fájlok kódolása (például windows-1252; alapból\n"
           "UTF-8, UTF-16 vagy Windows-1250, a fájlból). --strict: a figyelmeztetések is hibának\n"
           "számítanak. Egy „-” jellel kezdődő fájlnév a „--” után áll.\n";
}

namespace {

constexpr int kOk = 0, kBadInput = 1, kBadUsage = 2;

int Usage(const std::string& problem) {
    std::cerr << "vemsa-bank: " << Printable(problem) << "\n\nHasználat:\n" << ImportExportUsage();
    return kBadUsage;
}

struct Args {
    std::optional<formats::Format> format;
    std::string topic;
    bool strict = false;
    std::vector<std::string> files;
    std::string output;
    std::string encoding;
};

// Options anywhere among the files, as "--format X" or "--format=X"; files after "--" may
// begin with "-".
std::optional<std::string> ParseArgs(const std::vector<std::string>& in, Args& a) {
    std::string format;
    CommandLine line;
    const auto* formatGiven = line.Value("--format", format, "a --format után a forma neve áll");
    line.Value("--topic", a.topic, "a --topic után a témakör neve áll");
    line.Value("--encoding", a.encoding,
               "az --encoding után a kódolás neve áll (például windows-1252)");
    line.Flag("--strict", a.strict);
    const auto* output = line.Value("-o,--output", a.output, "a -o után a kimenő fájl neve áll");
    line.Positionals("FÁJL", a.files);
    if (auto problem = line.Parse(in)) return problem;
    if (formatGiven->count()) {
        a.format = formats::ByName(format);
        if (!a.format) return "ismeretlen forma: " + format;
    }
    // Said here, where it was given: in a file's messages it would seem the file's.
    if (!cp1250::Encode(a.topic).ok()) return "a --topic értéke nem érvényes UTF-8 szöveg";
    if (!a.encoding.empty() && !formats::KnownEncoding(a.encoding))
        return "ismeretlen kódolás: " + a.encoding;
    if (output->count() > 1) return "csak egy -o KIMENET adható meg";
    if (a.files.empty()) return "hiányzik a bemenő fájl";
    if (a.output.empty()) return "hiányzik a -o KIMENET";
    return std::nullopt;
}

void Print(const Diagnostics& d) {
    const auto& items = d.items();
    for (std::size_t i = 0; i < items.size() && i < kMaxPrinted; ++i)
        std::cerr << Printable(items[i].Format()) << "\n";
    const std::size_t all = items.size() + d.Dropped();
    if (all > kMaxPrinted) std::cerr << "… és még " << all - kMaxPrinted << " üzenet.\n";
}

// The exit status once the output is saved: 0, as the file is made, even when the summary
// cannot be shown; that failure is still named.
int Summarised(const std::string& output) {
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        const int err = errno;
        std::cerr << "vemsa-bank: az összefoglaló nem írható ki"
                  << (err ? ": " + WriteFailureReason(err) : std::string()) << "; a(z) "
                  << Printable(output) << " elkészült.\n";
    }
    return kOk;
}

}  // namespace

std::string Printable(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto ch = cp1250::DecodeUtf8(utf8, i);
        const bool control = ch.cp < 0x20 || ch.cp == 0x7F || (ch.cp >= 0x80 && ch.cp < 0xA0);
        if (ch.valid && !control) {
            out.append(utf8.substr(i, ch.length));
        } else {
            for (std::size_t k = 0; k < ch.length; ++k) {
                static const char* hex = "0123456789abcdef";
                const auto b = std::uint8_t(utf8[i + k]);
                out += "\\x";
                out += hex[b >> 4];
                out += hex[b & 15];
            }
        }
        i += ch.length;
    }
    return out;
}

void PrintWarnings(const SaveResult& saved) {
    for (const auto& w : saved.warnings)
        std::cerr << "vemsa-bank: figyelem: " << Printable(w) << "\n";
}

int Import(const std::vector<std::string>& args) {
    Args a;
    if (auto problem = ParseArgs(args, a)) return Usage(*problem);
    std::vector<formats::Format> kinds;
    for (const auto& f : a.files) {
        const auto kind = a.format ? a.format : formats::ByExtension(f);
        if (!kind)
            return Usage("a(z) " + f +
                         " formája nem derül ki a kiterjesztéséből: adja meg a --format "
                         "kapcsolóval (" +
                         AllNames() + ")");
        kinds.push_back(*kind);
    }
    formats::ImportOptions options;
    options.topic = a.topic;
    options.encoding = a.encoding;
    std::vector<Forras> parts;
    std::size_t errors = 0;
    std::string summary;
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        auto r = formats::Import(a.files[i], kinds[i], options);
        // A file of another kind, or of no questions at all, is most likely the wrong file.
        const bool bank = kinds[i] == formats::Format::Dat || kinds[i] == formats::Format::Vemsa;
        if (r.ok() && !bank && r.read == 0 && r.skipped == 0) {
            r.diagnostics.Warning("import.empty", "egyetlen kérdés sincs benne");
            r.diagnostics.SetFile(a.files[i]);
        }
        if (a.strict) r.diagnostics.Strict();
        Print(r.diagnostics);
        errors += r.diagnostics.ErrorCount();
        summary += Printable(a.files[i]) + ": " + std::to_string(r.read) + " kérdés beolvasva, " +
                   std::to_string(r.skipped) + " kihagyva" +
                   (r.regraded ? ", " + std::to_string(r.regraded) + " pontozása eltér a forrásétól"
                               : std::string()) +
                   "\n";
        if (r.ok()) parts.push_back(std::move(r.bank));
    }
    if (errors > 0) {
        std::cerr << "vemsa-bank: " << errors << " hiba; a(z) " << Printable(a.output)
                  << " nem készült el.\n";
        return kBadInput;
    }
    // Merged in one pass: file by file, the merged topics would be gone over for each.
    Forras bank;
    bank.EgyesitMind(std::move(parts));
    const std::string bytes = Kodol(bank);
    // What is written must load in the program.
    if (const auto r = Ellenoriz(bytes); !r.ok()) {
        // Each file is refused at its own place past the limit; files that fit one by one
        // may still not fit together.
        if (r.status == LoadStatus::FileTooLarge)
            std::cerr << "vemsa-bank: a fájlok együtt nagyobb kérdésbankot adnának, mint amit a "
                         "program betölt: "
                      << r.message << " A(z) " << Printable(a.output) << " nem készült el.\n";
        else
            std::cerr << "vemsa-bank: belső hiba, a kész bank nem tölthető be: " << r.message
                      << "\n";
        return kBadInput;
    }
    {
        Diagnostics limits;
        korlat::Figyelmeztet(bank, limits);
        limits.SetFile(a.output);
        Print(limits);
    }
    // A bank among the inputs may be the output (adding questions to it): every input is
    // already read. Any other input is the teacher's source, never to be replaced by a bank.
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < a.files.size(); ++i)
        if (kinds[i] != formats::Format::Dat) sources.push_back(a.files[i]);
    const auto saved = SafeWrite(a.output, bytes, sources);
    PrintWarnings(saved);
    if (!saved.ok) {
        std::cerr << "vemsa-bank: " << Printable(saved.message) << "\n";
        return kBadInput;
    }
    std::cout << summary << Printable(a.output) << ": " << bank.temak.size() << " témakör, "
              << bank.kerdesek.size() << " kérdés\n";
    for (const auto& t : bank.temak)
        std::cout << "  " << formats::text_form::Escaped(t.nev) << ": " << t.db << " kérdés\n";
    return Summarised(a.output);
}

int Export(const std::vector<std::string>& args) {
    Args a;
    if (auto problem = ParseArgs(args, a)) return Usage(*problem);
    if (!a.format)
        return Usage("az export parancsnak meg kell adni a formát: --format " + ExportNames());
    if (!formats::Info(*a.format).writable)
        return Usage(std::string("ebbe a formába nem tudok kiírni: ") +
                     std::string(formats::Name(*a.format)) + " (" + ExportNames() + ")");
    if (a.files.size() != 1) return Usage("az export parancs egy bankot vár");
    if (!a.topic.empty()) return Usage("a --topic csak az import parancshoz tartozik");
    if (!a.encoding.empty()) return Usage("az --encoding csak az import parancshoz tartozik");
    const std::string& in = a.files[0];
    // A bank: the text form for .txt, the bank file for any name that says nothing else.
    const auto kind =
        formats::ByExtension(in, formats::Format::Vemsa).value_or(formats::Format::Dat);
    auto r = formats::Import(in, kind);
    if (a.strict) r.diagnostics.Strict();
    Print(r.diagnostics);
    if (!r.ok()) {
        // Each error names the input already.
        std::cerr << "vemsa-bank: " << r.diagnostics.ErrorCount() << " hiba; a(z) "
                  << Printable(a.output) << " nem készült el.\n";
        return kBadInput;
    }
    auto out = formats::Export(r.bank, *a.format);
    if (a.strict) out.diagnostics.Strict();
    out.diagnostics.SetFile(a.output);
    Print(out.diagnostics);
    if (out.diagnostics.HasErrors()) {
        std::cerr << "vemsa-bank: " << out.diagnostics.ErrorCount() << " hiba; a(z) "
                  << Printable(a.output) << " nem készült el.\n";
        return kBadInput;
    }
    const auto saved = SafeWrite(a.output, out.data, {in});
    PrintWarnings(saved);
    if (!saved.ok) {
        std::cerr << "vemsa-bank: " << Printable(saved.message) << "\n";
        return kBadInput;
    }
    std::cout << Printable(a.output) << ": " << r.bank.temak.size() << " témakör, "
              << r.bank.kerdesek.size() << " kérdés kiírva (" << formats::Name(*a.format) << ")";
    if (out.diagnostics.WarningCount() > 0)
        std::cout << ", " << out.diagnostics.WarningCount() << " figyelmeztetéssel";
    std::cout << "\n";
    return Summarised(a.output);
}

}  // namespace vemsa::tool
