// vemsa-bank: builds a question bank from text, turns a bank back into text, and checks one.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bank/codepage.h"
#include "bank/loader.h"
#include "bank/safe_file.h"
#include "bank/writer.h"
#include "formats/text_form.h"

namespace {

constexpr int kOk = 0, kBadInput = 1, kBadUsage = 2;

const char* kUsage =
    "Használat:\n"
    "  vemsa-bank build FORRÁS -o KIMENET   szöveges forrásból kérdésbankot (Vemsa.dat) készít\n"
    "  vemsa-bank dump FÁJL                 a kérdésbankot forrásszövegként kiírja\n"
    "  vemsa-bank check FÁJL                betölti a kérdésbankot, és összefoglalót ír róla\n"
    "  vemsa-bank --help | --version\n"
    "\n"
    "A forrás UTF-8 szöveg. Sorai:\n"
    "  = Témakör neve     ettől kezdve ebbe a témakörbe kerülnek a kérdések\n"
    "  ? Kérdés szövege   új kérdés; a jel nélküli következő sorok folytatják\n"
    "  + Válasz           helyes válasz\n"
    "  - Válasz           hibás válasz\n"
    "  # megjegyzés\n";

int Usage(const std::string& problem) {
    std::cerr << "vemsa-bank: " << problem << "\n\n" << kUsage;
    return kBadUsage;
}

bool ReadFile(const std::string& path, std::string& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": a fájl nem található vagy nem közönséges fájl";
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (ec || !f) {
        error = path + ": a fájl nem nyitható meg";
        return false;
    }
    out.resize(size);
    if (std::fread(out.data(), 1, size, f.get()) != size) {
        error = path + ": a fájl nem olvasható végig";
        return false;
    }
    return true;
}

int Build(const std::string& sourcePath, const std::string& outPath) {
    std::string text, error;
    if (!ReadFile(sourcePath, text, error)) {
        std::cerr << "vemsa-bank: " << error << "\n";
        return kBadInput;
    }
    const auto parsed = vemsa::source::Parse(text);
    for (const auto& h : parsed.hibak)
        std::cerr << sourcePath << ":" << h.line << ":" << h.column << ": hiba: " << h.message
                  << "\n";
    if (!parsed.hibak.empty()) {
        std::cerr << "vemsa-bank: " << parsed.hibak.size() << " hiba; a(z) " << outPath
                  << " nem készült el.\n";
        return kBadInput;
    }
    const std::string bytes = vemsa::Kodol(parsed.forras);
    // What is written must load in the program.
    vemsa::Bank check;
    if (const auto r = vemsa::BeolvasKep(check, {bytes.begin(), bytes.end()}); !r.ok()) {
        std::cerr << "vemsa-bank: belső hiba, a kész bank nem tölthető be: " << r.message << "\n";
        return kBadInput;
    }
    if (const auto saved = vemsa::SafeWrite(outPath, bytes, {sourcePath}); !saved.ok) {
        std::cerr << "vemsa-bank: " << saved.message << "\n";
        return kBadInput;
    }
    return kOk;
}

bool Load(const std::string& path, vemsa::Bank& bank) {
    const auto r = vemsa::BeolvasDat(bank, path);
    if (r.ok()) return true;
    if (r.damaged())
        std::cerr << path << ": sérült kérdésbank: " << r.message << "\n";
    else
        std::cerr << path << ": " << r.message << "\n";
    return false;
}

int Dump(const std::string& path) {
    vemsa::Bank bank;
    if (!Load(path, bank)) return kBadInput;
    std::cout << vemsa::source::Dump(bank);
    return std::cout.flush() ? kOk : kBadInput;
}

int Check(const std::string& path) {
    vemsa::Bank bank;
    if (!Load(path, bank)) return kBadInput;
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
    std::cout << path << ": rendben. " << bank.Temak.size() << " témakör, " << bank.KerdesekDb
              << " kérdés, " << answers << " válasz.\n\nTémakörök:\n";
    for (std::size_t t = 0; t < bank.Temak.size(); ++t)
        std::cout << "  " << t + 1 << ". " << vemsa::cp1250::ToUtf8(bank.Temak[t]) << ": "
                  << bank.TemaDb[t] << " kérdés\n";
    std::cout << "\nVálaszok száma kérdésenként:\n";
    for (auto [n, count] : perCount) std::cout << "  " << n << " válasz: " << count << " kérdés\n";
    std::cout << "\nTöbb helyes válasz: " << several << " kérdés\n"
              << "Nincs helyes válasz: " << none << " kérdés\n";
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("hiányzik a parancs");
    const std::string& cmd = args[0];
    if (cmd == "--help" || cmd == "-h") {
        std::cout << kUsage;
        return kOk;
    }
    if (cmd == "--version") {
        std::cout << "vemsa-bank " VEMSA_VERSION "\n";
        return kOk;
    }
    if (cmd == "build") {
        if (args.size() == 4 && args[2] == "-o") return Build(args[1], args[3]);
        if (args.size() == 4 && args[1] == "-o") return Build(args[3], args[2]);
        return Usage("a build parancs alakja: build FORRÁS -o KIMENET");
    }
    if (cmd == "dump" || cmd == "check") {
        if (args.size() != 2) return Usage("a(z) " + cmd + " parancs egy fájlnevet vár");
        return cmd == "dump" ? Dump(args[1]) : Check(args[1]);
    }
    return Usage("ismeretlen parancs: " + cmd);
}
