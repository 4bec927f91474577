#include "bank/hely.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bank/vemsa_conf.h"

namespace vemsa {

namespace {

std::vector<std::string> Mappak(const Kornyezet& env, const char* home, const char* dirs,
                                const std::string& homeDefault, const std::string& dirsDefault) {
    std::vector<std::string> out;
    const std::optional<std::string> h = env.valtozo(home);
    if (h && !h->empty() && (*h)[0] == '/') {
        out.push_back(*h);
    } else if (const std::optional<std::string> user = env.valtozo("HOME");
               user && !user->empty()) {
        out.push_back(*user + homeDefault);
    }
    std::optional<std::string> d = env.valtozo(dirs);
    std::stringstream list(d && !d->empty() ? *d : dirsDefault);
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty() && dir[0] == '/') out.push_back(dir);
    return out;
}

std::string Ut(std::string dir, const std::string& name) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + name;
}

// The value of `bank=` in a configuration text; the last one counts.
std::optional<std::string> BankSor(const std::string& text) {
    conf::Beallitasok b;
    std::istringstream in(text);
    conf::Elemez(in, {}, b);
    const auto it = b.find("bank");
    if (it == b.end() || it->second.ertek.empty()) return std::nullopt;
    return it->second.ertek;
}

}  // namespace

Kornyezet Kornyezet::Folyamat() {
    Kornyezet k;
    k.valtozo = [](const char* name) -> std::optional<std::string> {
        if (const char* v = std::getenv(name)) return std::string(v);
        return std::nullopt;
    };
    k.letezik = [](const std::string& path) {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    };
    k.olvas = [](const std::string& path) -> std::optional<std::string> {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
        if (std::filesystem::file_size(path, ec) > 64 * 1024 || ec) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return k;
}

BankHely KeresBank(const std::vector<std::string>& args, const std::string& exeDir,
                   const Kornyezet& env) {
    BankHely h;
    auto probal = [&](const std::string& path) {
        h.nezett.push_back(path);
        if (!env.letezik(path)) return false;
        h.utvonal = path;
        return true;
    };
    // A bank named on the command line is the one meant: no other is tried in its place.
    for (const std::string& a : args)
        if (!a.empty() && a[0] != '-') {
            probal(a);
            return h;
        }
    for (const std::string& dir :
         Mappak(env, "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "/.config", "/etc/xdg")) {
        const std::string conf = Ut(dir, "vemsa/vemsa.conf");
        const std::optional<std::string> text = env.olvas(conf);
        if (!text) continue;
        if (std::optional<std::string> bank = BankSor(*text)) {
            std::string path = *bank;
            if (path[0] != '/') path = Ut(std::filesystem::path(conf).parent_path().string(), path);
            if (probal(path)) return h;
        }
    }
    for (const std::string& dir : Mappak(env, "XDG_DATA_HOME", "XDG_DATA_DIRS", "/.local/share",
                                         "/usr/local/share:/usr/share"))
        if (probal(Ut(dir, "vemsa/Vemsa.dat"))) return h;
    probal(exeDir + "Vemsa.dat");
    return h;
}

std::string HianyzoBankUzenet(const BankHely& hely) {
    std::string s = "Nem található kérdésbank. A program itt kereste:\n";
    for (const std::string& p : hely.nezett) s += "  " + p + "\n";
    s += "\nKérdésbankot a kérdésszerkesztő (vemsa-szerkeszto) vagy a vemsa-bank build parancs "
         "készít. Tegye a ~/.local/share/vemsa/Vemsa.dat helyre, írja az útját a "
         "~/.config/vemsa/vemsa.conf fájl bank= sorába, vagy adja meg a parancssorban: "
         "vemsa BANK.dat";
    return s;
}

}  // namespace vemsa
