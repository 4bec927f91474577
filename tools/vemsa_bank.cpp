// vemsa-bank: builds a question bank from text, turns a bank back into text, checks one,
// brings questions in and out, reads the results, and shows the settings.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bank/file_format.h"
#include "bank/gyanus.h"
#include "bank/limits.h"
#include "bank/loader.h"
#include "bank/read_file.h"
#include "bank/safe_file.h"
#include "formats/formats.h"
#include "formats/text_form.h"
#include "tools/cli.h"
#include "tools/config_cmd.h"
#include "tools/import_export.h"
#include "tools/results_cmd.h"
#include "tools/sugo.h"

namespace {

constexpr int kOk = 0, kBadInput = 1, kBadUsage = 2;

// Paths and messages that quote them reach the terminal escaped: a file's name is data too.
using vemsa::tool::Printable;

int Usage(const std::string& problem) {
    std::cerr << "vemsa-bank: " << Printable(problem) << "\n\n" << vemsa::tool::kRovidHasznalat;
    return kBadUsage;
}

// Standard output through write(2), so that a failure is seen and named: `check > /dev/full`
// must not end in success.
class Out {
  public:
    ~Out() { Flush(); }
    Out& operator<<(std::string_view s) {
        if (buf_.size() + s.size() > kChunk) Flush();
        if (s.size() >= kChunk)
            Put(s);
        else
            buf_.append(s);
        return *this;
    }
    Out& operator<<(std::size_t n) { return *this << std::string_view(std::to_string(n)); }
    Out& operator<<(std::int32_t n) { return *this << std::string_view(std::to_string(n)); }
    // The exit status: a write that failed is reported with its reason.
    int Finish(int status) {
        Flush();
        if (err_ == 0) return status;
        std::cerr << "vemsa-bank: a kimenet nem írható: " << vemsa::WriteFailureReason(err_)
                  << "\n";
        return kBadInput;
    }

  private:
    static constexpr std::size_t kChunk = 1 << 16;
    void Flush() {
        Put(buf_);
        buf_.clear();
    }
    void Put(std::string_view s) {
        while (!s.empty() && err_ == 0) {
            const ssize_t n = ::write(STDOUT_FILENO, s.data(), s.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err_ = n < 0 ? errno : EIO;
                return;
            }
            s.remove_prefix(std::size_t(n));
        }
    }
    std::string buf_;
    int err_ = 0;
};

// Diagnostics up to the tool's cap, the rest counted.
void PrintCapped(const vemsa::Diagnostics& d) {
    using vemsa::tool::kMaxPrinted;
    const auto& items = d.items();
    for (std::size_t i = 0; i < items.size() && i < kMaxPrinted; ++i)
        std::cerr << Printable(items[i].Format()) << "\n";
    const std::size_t all = items.size() + d.Dropped();
    if (all > kMaxPrinted) std::cerr << "… és még " << all - kMaxPrinted << " figyelmeztetés.\n";
}

int Build(const std::string& sourcePath, const std::string& outPath) {
    // Said before the source is read: a pipe as output would otherwise be found only at the end.
    if (const auto why = vemsa::OutputNotAFile(outPath)) {
        std::cerr << "vemsa-bank: " << Printable(*why) << "\n";
        return kBadInput;
    }
    std::string text;
    if (const auto e = vemsa::ReadWholeFile(sourcePath, text)) {
        std::cerr << "vemsa-bank: " << Printable(sourcePath) << ": " << e.Message() << "\n";
        return kBadInput;
    }
    if (vemsa::formats::IsZip(text)) {
        std::cerr << "vemsa-bank: " << Printable(sourcePath)
                  << ": a fájl munkafüzet (zip), nem szöveg: a „vemsa-bank import” olvassa be\n";
        return kBadInput;
    }
    if (vemsa::Diagnostics binary; vemsa::formats::NotText(text, binary)) {
        binary.SetFile(sourcePath);
        auto& d = binary.items().front();
        // A bank needs no building: it is what build makes.
        if (d.code == "file.bank")
            d.message =
                "a fájl már kérdésbank (.dat), nem szöveg: nem kell felépíteni; szöveges "
                "formáját a „vemsa-bank dump” adja";
        std::cerr << Printable(d.Format()) << "\n";
        return kBadInput;
    }
    if (vemsa::formats::FromUtf16(text) == vemsa::formats::Utf16::Malformed) {
        std::cerr << "vemsa-bank: " << Printable(sourcePath)
                  << ": a fájl UTF-16 kódolású, de hibás: mentse UTF-8 kódolással\n";
        return kBadInput;
    }
    vemsa::formats::FromWindows1250(text);
    auto built = vemsa::formats::text_form::Build(text);
    std::string().swap(text);
    // Most likely the wrong file: said as import says it, and built all the same.
    if (!built.diagnostics.HasErrors() && built.questions == 0)
        built.diagnostics.Warning("text.empty", "egyetlen kérdés sincs benne");
    built.diagnostics.SetFile(sourcePath);
    const auto& items = built.diagnostics.items();
    using vemsa::tool::kMaxPrinted;
    // A message may quote the source, which can hold any byte.
    for (std::size_t i = 0; i < items.size() && i < kMaxPrinted; ++i)
        std::cerr << Printable(items[i].Format()) << "\n";
    const std::size_t all = items.size() + built.diagnostics.Dropped();
    if (all > kMaxPrinted)
        std::cerr << "… és még " << all - kMaxPrinted
                  << (built.diagnostics.HasErrors() ? " hiba.\n" : " figyelmeztetés.\n");
    if (built.diagnostics.HasErrors()) {
        std::cerr << "vemsa-bank: " << built.diagnostics.ErrorCount() << " hiba; a(z) "
                  << Printable(outPath) << " nem készült el.\n";
        return kBadInput;
    }
    // What is written must load in the program: every check and limit of its loader.
    if (const auto r = vemsa::Ellenoriz(built.bytes.view()); !r.ok()) {
        std::cerr << "vemsa-bank: a kész kérdésbankot a program nem tudná betölteni, ezért a(z) "
                  << Printable(outPath) << " nem készült el: " << r.message << "\n";
        return kBadInput;
    }
    // What the candidate would see cut short, said as the editor's checks say it.
    {
        vemsa::Bank shown;
        const auto view = built.bytes.view();
        if (vemsa::BeolvasKep(shown, std::vector<char>(view.begin(), view.end())).ok()) {
            vemsa::Diagnostics limits;
            vemsa::korlat::Figyelmeztet(shown, limits);
            limits.SetFile(outPath);
            PrintCapped(limits);
        }
    }
    const auto saved = vemsa::SafeWrite(outPath, built.bytes.view(), {sourcePath});
    vemsa::tool::PrintWarnings(saved);
    if (!saved.ok) {
        std::cerr << "vemsa-bank: " << Printable(saved.message) << "\n";
        return kBadInput;
    }
    return kOk;
}

// Why a bank cannot be read, the path said once, escaped.
void Damaged(const std::string& path, const vemsa::LoadResult& r) {
    const std::string why =
        r.read ? r.read.Message() : (r.corrupt() ? "sérült kérdésbank: " : "") + r.message;
    std::cerr << Printable(path) << ": " << why << "\n";
}

int Dump(const std::string& path) {
    vemsa::Forras bank;
    if (const auto r = vemsa::BeolvasForrasDat(bank, path); !r.ok()) {
        Damaged(path, r);
        return kBadInput;
    }
    const std::string text = vemsa::formats::text_form::Dump(bank);
    bank = vemsa::Forras{};  // the text is all that is left to write
    Out out;
    out << text;
    return out.Finish(kOk);
}

int Check(const std::string& path) {
    // The program's own loader, so that the verdict is the program's.
    vemsa::Bank bank;
    if (const auto r = vemsa::BeolvasDat(bank, path); !r.ok()) {
        Damaged(path, r);
        return kBadInput;
    }
    std::size_t answers = 0, several = 0, none = 0;
    std::map<std::size_t, std::size_t> perCount;
    for (const auto& q : bank.Kerdesek) {
        answers += q.ValaszLista.size();
        ++perCount[q.ValaszLista.size()];
        std::size_t right = 0;
        for (auto h : q.Helyes) right += h;
        if (right > 1) ++several;
        if (right == 0) ++none;
    }
    vemsa::Diagnostics limits;
    vemsa::korlat::Figyelmeztet(bank, limits);
    vemsa::gyanus::Figyelmeztet(bank, limits);
    Out out;
    const std::size_t warnings = limits.items().size() + limits.Dropped();
    out << Printable(path) << ": "
        << (warnings ? "betölthető, " + std::to_string(warnings) + " figyelmeztetéssel" : "rendben")
        << ". " << bank.Temak.size() << " témakör, " << bank.KerdesekDb << " kérdés, " << answers
        << " válasz.\n\nTémakörök:\n";
    for (std::size_t t = 0; t < bank.Temak.size(); ++t)
        out << "  " << t + 1 << ". " << vemsa::formats::text_form::Escaped(bank.Temak[t]) << ": "
            << bank.TemaDb[t] << " kérdés\n";
    out << "\nVálaszok száma kérdésenként:\n";
    for (auto [n, count] : perCount) out << "  " << n << " válasz: " << count << " kérdés\n";
    out << "\nTöbb helyes válasz: " << several << " kérdés\n"
        << "Nincs helyes válasz: " << none << " kérdés\n";
    if (warnings) {
        out << "\nFigyelmeztetések:\n";
        using vemsa::tool::kMaxPrinted;
        for (std::size_t i = 0; i < limits.items().size() && i < kMaxPrinted; ++i)
            out << "  " << Printable(limits.items()[i].message) << "\n";
        if (warnings > kMaxPrinted) out << "  … és még " << warnings - kMaxPrinted << ".\n";
    }
    return out.Finish(kOk);
}

int Run(const std::vector<std::string>& args) {
    using vemsa::tool::CommandLine;
    bool help = false, version = false;
    CommandLine line;
    line.Flag("-h,--help", help);
    line.Flag("--version", version);
    line.StopAtCommand();
    if (const auto problem = line.Parse(args)) return Usage(*problem);
    if (help) return vemsa::tool::KimenetreIr(vemsa::tool::TeljesSugo());
    if (version) {
        Out out;
        out << "vemsa-bank " VEMSA_VERSION "\n";
        return out.Finish(kOk);
    }
    const std::vector<std::string> command = line.Rest();
    if (command.empty()) return Usage("hiányzik a parancs");
    const std::string& cmd = command[0];
    const std::vector<std::string> rest(command.begin() + 1, command.end());
    if (vemsa::tool::SugotKer(rest)) {
        // A sub-command's own help first ("results report --help"), else the command's.
        auto text = rest.empty() ? std::nullopt : vemsa::tool::Sugo(cmd + " " + rest[0]);
        if (!text) text = vemsa::tool::Sugo(cmd);
        if (text) return vemsa::tool::KimenetreIr(*text);
    }
    if (cmd == "config") return vemsa::tool::Config(rest);
    if (cmd == "import") return vemsa::tool::Import(rest);
    if (cmd == "export") return vemsa::tool::Export(rest);
    if (cmd == "results") return vemsa::tool::Results(rest);
    if (cmd == "build") {
        const std::string form = "a build parancs alakja: build FORRÁS -o KIMENET";
        std::string source, output;
        CommandLine build;
        const auto* o = build.Value("-o", output, form);
        build.Positional("FORRÁS", source, form);
        if (const auto problem = build.Parse(rest)) return Usage(*problem);
        if (source.empty() || o->count() != 1) return Usage(form);
        return Build(source, output);
    }
    if (cmd == "dump" || cmd == "check") {
        const std::string form = "a(z) " + cmd + " parancs egy fájlnevet vár";
        std::string file;
        CommandLine one;
        one.Positional("FÁJL", file, form);
        if (const auto problem = one.Parse(rest)) return Usage(*problem);
        if (file.empty()) return Usage(form);
        return cmd == "dump" ? Dump(file) : Check(file);
    }
    return Usage("ismeretlen parancs: " + cmd);
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Tests only: a lower bank size limit than 2 GiB, so that the tests of an outsized bank
    // need not write gigabytes. Not documented to users.
    if (const char* limit = std::getenv("VEMSA_TESTING_MAX_BANK_SIZE")) {
        vemsa::bankfile_testing::SetMaxSize(std::strtoull(limit, nullptr, 10));
    }
    try {
        return Run({argv + 1, argv + argc});
    } catch (const std::bad_alloc&) {
        // A save starts only once everything is in memory, so no output file was touched.
        std::cerr << "vemsa-bank: elfogyott a memória.\n";
        return kBadInput;
    }
}
