/*
 * Finds, reads and merges the configuration files, and interprets and describes the settings that
 * result. Betolt takes the list from Fajlok, least important file first, and passes each text it
 * could read to Elemez, which adds to one shared Konfig. That order carries the rules: a later
 * file overwrites an earlier one, and locks must be in place before the user's file is parsed.
 * Utvonal and Leiras work afterwards from the file and line remembered with each value.
 * Environment and file reading come in as functions, so a caller can replace both.
 */
#include "bank/vemsa_conf.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "bank/codepage.h"
#include "bank/read_file.h"

namespace vemsa::conf {

namespace {

// Stripping "\r" too lets files with Windows line ends parse alike. Text of blanks alone becomes
// empty.
std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Changes ASCII letters only, so the bytes of accented UTF-8 letters and the length of the text
// stay as they were. JelszoNelkul relies on the length: positions found in the lowered copy are
// used in the original.
std::string Kisbetus(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// "[zárolt]", in any case, or without the accent as a terminal without it types it.
bool ZaroltSzakasz(const std::string& line) {
    // The length test comes first: back() needs a character, and size() - 2 must not wrap.
    if (line.size() < 2 || line.back() != ']') return false;
    std::string name = Kisbetus(Trim(line.substr(1, line.size() - 2)));
    // Kisbetus leaves "Á" (C3 81) alone; changing its second byte to A1 makes it "á", so
    // "[ZÁROLT]" matches as well.
    if (const auto a = name.find("\xC3\x81"); a != std::string::npos) name[a + 1] = '\xA1';
    return name == "z\xC3\xA1rolt" || name == "zarolt";
}

std::string Hely(const std::string& fajl, int sor) {
    return fajl + ":" + std::to_string(sor);
}

}  // namespace

std::string JelszoNelkul(std::string v) {
    if (const auto scheme = v.find("://"); scheme != std::string::npos) {
        const auto at = v.find('@', scheme + 3);
        const auto slash = v.find('/', scheme + 3);
        // An "@" after the first slash belongs to the path, not to a user name and password.
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            const auto colon = v.find(':', scheme + 3);
            if (colon != std::string::npos && colon < at)
                v.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // libpq's `password=…`, bare or quoted, wherever it stands.
    for (std::size_t at = Kisbetus(v).find("password"); at != std::string::npos;
         at = Kisbetus(v).find("password", at + 1)) {
        // Steps over the eight letters of "password". Blanks may surround the equals sign; without
        // one the word is passed over and the search goes on.
        const std::size_t eq = v.find_first_not_of(" \t", at + 8);
        if (eq == std::string::npos || v[eq] != '=') continue;
        const std::size_t start = v.find_first_not_of(" \t", eq + 1);
        if (start == std::string::npos) break;
        std::size_t end;
        if (v[start] == '\'') {
            end = v.find('\'', start + 1);
            // An unclosed quote hides everything to the end of the value.
            end = end == std::string::npos ? v.size() : end + 1;
        } else {
            end = v.find_first_of(" \t&", start);
            if (end == std::string::npos) end = v.size();
        }
        // The text may change length here, so the loop lowers it afresh before searching on.
        v.replace(start, end - start, "***");
    }
    return v;
}

std::optional<std::string> FolyamatValtozo(const char* name) {
    if (const char* v = std::getenv(name)) return std::string(v);
    return std::nullopt;
}

std::optional<std::string> FolyamatOlvaso(const std::string& path, std::string& miert) {
    std::string text;
    // A configuration is a few lines; a megabyte is no configuration.
    if (const ReadError e = ReadWholeFile(path, text, 1 << 20)) {
        // A missing file leaves `miert` untouched, so the caller must pass it in empty, as Betolt
        // does.
        if (e.kind != ReadError::Kind::NotFound) miert = e.Message();
        return std::nullopt;
    }
    return text;
}

std::string Haz(const Valtozo& env) {
    // An empty HOME counts as unset. The account's entry comes next, and "/" is the last resort,
    // so the result is never empty unless the account's own folder is.
    if (const auto h = env("HOME"); h && !h->empty()) return *h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

void Elemez(std::istream& in, const Fajl& fajl, Konfig& into) {
    std::string line;
    int n = 0;
    // `zarolt` starts false for each file, so a locked section ends with its file. Within the file
    // no other section line ends it.
    bool first = true, zarolt = false;
    while (std::getline(in, line)) {
        // Counted before anything is skipped, so that notes and Leiras give the line number an
        // editor shows.
        ++n;
        // A byte order mark from a Windows editor.
        if (first) line.erase(0, line.size() - cp1250::WithoutBom(line).size());
        first = false;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t[0] == '[') {
            if (!ZaroltSzakasz(t)) continue;
            if (fajl.rendszer)
                zarolt = true;
            else
                into.megjegyzesek.push_back(
                    Hely(fajl.utvonal, n) +
                    ": a [zárolt] szakasz csak a rendszerszintű vemsa.conf fájlban zárol; itt "
                    "az utána álló kulcsok közönséges beállítások");
            continue;
        }
        // Splits at the first equals sign, so a value may contain more of them. A line without one
        // is dropped without a note.
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Kisbetus(Trim(t.substr(0, eq)));
        const auto it = into.ertekek.find(key);
        const bool zarva = it != into.ertekek.end() && it->second.zarolt;
        // A lock binds only the user's file; another system-wide file may still change the value,
        // and the key stays locked.
        if (zarva && !fajl.rendszer) {
            into.megjegyzesek.push_back(
                Hely(fajl.utvonal, n) + ": a(z) „" + key + "” kulcsot a rendszergazda zárolta (" +
                Hely(it->second.fajl, it->second.sor) + "), ezért ez a sor nem érvényes");
            continue;
        }
        // Among system-wide files the later one still wins, and a lock once set stays.
        into.ertekek[key] = {Trim(t.substr(eq + 1)), fajl.utvonal, n,
                             fajl.rendszer && (zarolt || zarva)};
    }
}

std::vector<Fajl> Fajlok(const Valtozo& env) {
    std::vector<Fajl> out;
    const auto sys = env("XDG_CONFIG_DIRS");
    // The default applies only when the variable is unset or empty. A list of relative folders
    // alone yields no system-wide file.
    std::stringstream ss(sys && !sys->empty() ? *sys : "/etc/xdg");
    for (std::string d; std::getline(ss, d, ':');)
        if (!d.empty() && d[0] == '/') out.insert(out.begin(), {d, true});
    const auto user = env("XDG_CONFIG_HOME");
    // The user's folder goes last, so its settings override. A relative XDG_CONFIG_HOME is ignored
    // like an empty one.
    out.push_back(
        {user && !user->empty() && (*user)[0] == '/' ? *user : Haz(env) + "/.config", false});
    for (auto& f : out) {
        if (f.utvonal.back() != '/') f.utvonal += '/';
        f.utvonal += "vemsa/vemsa.conf";
    }
    return out;
}

Konfig Betolt(const Valtozo& env, const Olvaso& olvas) {
    Konfig k;
    for (const Fajl& f : Fajlok(env)) {
        std::string miert;
        const std::optional<std::string> text = olvas(f.utvonal, miert);
        // Every file looked for is recorded: with an empty reason when read, otherwise with the
        // reader's reason or the text for a missing file.
        k.fajlok.emplace_back(f, text || !miert.empty() ? miert : "nincs ilyen fájl");
        if (!text) {
            // Missing is the usual case; there but unreadable loses what it sets, locks too.
            if (!miert.empty())
                k.megjegyzesek.push_back(f.utvonal + ": a fájl nem olvasható (" + miert +
                                         "), ezért a beállításai nem érvényesek");
            continue;
        }
        std::istringstream in(*text);
        Elemez(in, f, k);
    }
    return k;
}

std::string Utvonal(const Ertek& e, const std::string& haz) {
    const std::string& v = e.ertek;
    if (v == "~") return haz;
    if (v.rfind("~/", 0) == 0) {
        // Trailing slashes go, as the rest of the value brings its own: "/home/u/" and "~/x" give
        // "/home/u/x", and a home of "/" gives "/x".
        std::string h = haz;
        while (!h.empty() && h.back() == '/') h.pop_back();
        return h + v.substr(1);
    }
    // An empty value stays empty rather than turning into the configuration's folder.
    if (v.empty() || v[0] == '/') return v;
    const auto slash = e.fajl.rfind('/');
    if (slash == std::string::npos) return v;
    // "a.dat" set in /etc/xdg/vemsa/vemsa.conf becomes /etc/xdg/vemsa/a.dat.
    return e.fajl.substr(0, slash + 1) + v;
}

// Takes the home folder from the process's own environment, even if the settings were loaded with
// another `env`.
std::string Utvonal(const Ertek& e) {
    return Utvonal(e, Haz());
}

std::string Leiras(const Konfig& k) {
    std::string s =
        "A vemsa.conf fájljai, olvasási sorrendben (a később olvasott felülírja a korábbit, a "
        "zárolt kulcsokat kivéve):\n";
    for (const auto& [f, miert] : k.fajlok)
        s += "  " + f.utvonal + (f.rendszer ? " (rendszerszintű" : " (a felhasználóé") +
             (miert.empty() ? "" : "; " + miert) + ")\n";
    s += "Érvényes beállítások:\n";
    if (k.ertekek.empty()) s += "  (egy fájl sem állít be semmit: minden az alapértelmezés)\n";
    // The map keeps its keys sorted, so settings appear by name, not in file order.
    for (const auto& [key, e] : k.ertekek)
        s += "  " + key + " = " + JelszoNelkul(e.ertek) + "    [" + Hely(e.fajl, e.sor) +
             (e.zarolt ? ", zárolt" : "") + "]\n";
    if (!k.megjegyzesek.empty()) {
        s += "Figyelmen kívül hagyva:\n";
        for (const auto& m : k.megjegyzesek) s += "  " + m + "\n";
    }
    return s;
}

}  // namespace vemsa::conf
