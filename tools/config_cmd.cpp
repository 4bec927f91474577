#include "tools/config_cmd.h"

#include <iostream>

#include "bank/read_file.h"
#include "bank/vemsa_conf.h"
#include "results/results.h"
#include "tools/cli.h"
#include "tools/import_export.h"
#include "tools/sugo.h"

namespace vemsa::tool {

int Config(const std::vector<std::string>& args) {
    CommandLine line;
    if (const auto problem = line.Parse(args)) {
        std::cerr << "vemsa-bank config: " << Printable(*problem) << "\n";
        return 2;
    }
    const conf::Konfig k = conf::Betolt();
    std::string out = conf::Leiras(k);
    int status = 0;
    out += "\nA program kérdésbankja: ";
    if (const auto it = k.ertekek.find("bank");
        it != k.ertekek.end() && !it->second.ertek.empty()) {
        const std::string path = conf::Utvonal(it->second);
        out += path + "\n";
        if (const ReadError e = CheckInput(path)) {
            // The program starts with no bank then: said here before a class sits down.
            std::cerr << "vemsa-bank config: a bank= sor (" << Printable(it->second.fajl) << ":"
                      << it->second.sor << ") kérdésbankja nem olvasható: " << Printable(path)
                      << ": " << e.Message() << "\n";
            status = 1;
        }
    } else {
        out +=
            "a bank= sor nem ad meg bankot: a program a szokásos helyeken keresi (a parancssor, "
            "~/.local/share/vemsa/Vemsa.dat, az XDG adatmappák, a program mappája)\n";
    }
    const results::Hely h = results::KonfiguraltHely();
    out += "Az eredmények helye: ";
    if (h.ki)
        out += "sehol: a feljegyzés ki van kapcsolva\n";
    else if (!h.szerver.empty())
        out += "az iskola szervere, " + conf::JelszoNelkul(h.szerver) +
               " (és helyben: " + h.utvonal + ")\n";
    else
        out += h.utvonal + "\n";
    // A value may hold any byte: each line reaches the terminal escaped.
    std::string shown;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t nl = out.find('\n', at);
        shown += Printable(out.substr(at, nl - at)) + "\n";
        at = nl == std::string::npos ? out.size() : nl + 1;
    }
    const int written = KimenetreIr(shown);
    return written ? written : status;
}

}  // namespace vemsa::tool
