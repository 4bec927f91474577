#include "bank/hely.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "bank/read_file.h"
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

}  // namespace

Kornyezet Kornyezet::Folyamat() {
    Kornyezet k;
    k.valtozo = conf::FolyamatValtozo;
    k.letezik = [](const std::string& path) {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    };
    k.olvas = conf::FolyamatOlvaso;
    k.miert = [](const std::string& path) { return CheckInput(path).Message(); };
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
    auto nemOlvashato = [&](const std::string& path) {
        std::string why = env.miert ? env.miert(path) : std::string();
        h.hiba = why.empty() ? "a fájl nem található" : why;
    };
    // A bank named on the command line is the one meant: no other is tried in its place.
    for (const std::string& a : args)
        if (!a.empty() && a[0] != '-') {
            if (!probal(a)) nemOlvashato(a);
            return h;
        }
    // So is the school's: a share not mounted must not put the sample bank before a class.
    const conf::Konfig k = conf::Betolt(env.valtozo, env.olvas);
    if (const auto it = k.ertekek.find("bank");
        it != k.ertekek.end() && !it->second.ertek.empty()) {
        h.beallitva = it->second.fajl;
        h.beallitvaSor = it->second.sor;
        const std::string path = conf::Utvonal(it->second, conf::Haz(env.valtozo));
        if (!probal(path)) nemOlvashato(path);
        return h;
    }
    for (const std::string& dir : Mappak(env, "XDG_DATA_HOME", "XDG_DATA_DIRS", "/.local/share",
                                         "/usr/local/share:/usr/share"))
        if (probal(Ut(dir, "vemsa/Vemsa.dat"))) return h;
    probal(exeDir + "Vemsa.dat");
    return h;
}

std::string HianyzoBankUzenet(const BankHely& hely) {
    if (!hely.beallitva.empty() && !hely.nezett.empty()) {
        return "A beállított kérdésbank nem olvasható:\n  " + hely.nezett.back() + "\n  (" +
               hely.hiba + ")\n\nEzt a bankot a(z) " + hely.beallitva + " " +
               std::to_string(hely.beallitvaSor) +
               ". sorának bank= beállítása nevezi meg; a program helyette más kérdésbankot nem "
               "tölt be. Ha a bank hálózati meghajtón van, ellenőrizze, hogy a meghajtó "
               "csatlakoztatva van-e, majd indítsa újra a programot; ha az út hibás, javítsa a "
               "bank= sort, vagy szóljon a rendszergazdának.";
    }
    std::string s = "Nem található kérdésbank. A program itt kereste:\n";
    for (const std::string& p : hely.nezett) s += "  " + p + "\n";
    s += "\nKérdésbankot a kérdésszerkesztő (vemsa-szerkeszto) vagy a vemsa-bank build parancs "
         "készít. Tegye a ~/.local/share/vemsa/Vemsa.dat helyre, írja az útját a "
         "~/.config/vemsa/vemsa.conf fájl bank= sorába, vagy adja meg a parancssorban: "
         "vemsa BANK.dat";
    return s;
}

}  // namespace vemsa
