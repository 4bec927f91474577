#include "bank/vemsa_conf.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bank/codepage.h"

namespace vemsa::conf {

namespace {

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

std::string Haz() {
    std::string h = Env("HOME");
    if (!h.empty()) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

void Elemez(std::istream& in, const std::string& fajl, Beallitasok& into) {
    std::string line;
    int n = 0;
    bool first = true;
    while (std::getline(in, line)) {
        ++n;
        // A byte order mark from a Windows editor.
        if (first) line.erase(0, line.size() - cp1250::WithoutBom(line).size());
        first = false;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(t.substr(0, eq));
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        into[key] = {Trim(t.substr(eq + 1)), fajl, n};
    }
}

bool Olvas(const std::string& path, Beallitasok& into) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return ::access(path.c_str(), F_OK) != 0;
    Elemez(in, path, into);
    return !in.bad();
}

std::vector<std::string> Fajlok() {
    std::vector<std::string> dirs;
    std::string sys = Env("XDG_CONFIG_DIRS");
    if (sys.empty()) sys = "/etc/xdg";
    std::stringstream ss(sys);
    for (std::string d; std::getline(ss, d, ':');)
        if (!d.empty() && d[0] == '/') dirs.insert(dirs.begin(), d);
    std::string user = Env("XDG_CONFIG_HOME");
    if (user.empty() || user[0] != '/') user = Haz() + "/.config";
    dirs.push_back(user);
    for (auto& d : dirs) d += "/vemsa/vemsa.conf";
    return dirs;
}

Beallitasok Betolt() {
    Beallitasok b;
    for (const auto& f : Fajlok()) Olvas(f, b);
    return b;
}

}  // namespace vemsa::conf
