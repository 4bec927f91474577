#pragma once
// vemsa.conf: `key=value` lines, `#` or `;` comments, `[section]` lines ignored but one:
// in a system-wide file, the keys after a line `[zárolt]` are locked, and the user's file
// cannot change them. Unknown keys are kept, not refused, so that each part of the program
// reads only the keys it knows. Read by the program for its bank and by the results for
// where they go.

#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vemsa::conf {

struct Ertek {
    std::string ertek;
    std::string fajl;  // the file that set it, for messages and relative paths
    int sor = 0;
    bool zarolt = false;  // locked by a system-wide file: the user's file cannot change it
};

using Beallitasok = std::map<std::string, Ertek>;

struct Fajl {
    std::string utvonal;
    bool rendszer = false;  // system-wide: may lock keys
};

// The files read and what they set, a later file overriding an earlier one.
struct Konfig {
    Beallitasok ertekek;
    std::vector<std::pair<Fajl, std::string>> fajlok;  // each looked for, and "" or why not read
    std::vector<std::string> megjegyzesek;             // what was ignored, and why (for the log)
};

// What the loading reads from its surroundings; the defaults read the process's own.
using Valtozo = std::function<std::optional<std::string>(const char*)>;
// A file's text; nothing and `miert` empty when there is no such file, nothing and `miert`
// set when it is there but cannot be read.
using Olvaso = std::function<std::optional<std::string>(const std::string&, std::string& miert)>;
std::optional<std::string> FolyamatValtozo(const char* name);
std::optional<std::string> FolyamatOlvaso(const std::string& path, std::string& miert);

// Adds the keys of one file's text to `into`. A key locked by an earlier system-wide file is
// left as it is when the user's file sets it, with a note.
void Elemez(std::istream& in, const Fajl& fajl, Konfig& into);

// The files in the order they are read: the system-wide ones ($XDG_CONFIG_DIRS, by default
// /etc/xdg, the last named first) and then the user's ($XDG_CONFIG_HOME, by default
// ~/.config), each as DIR/vemsa/vemsa.conf. The user's settings win, locked keys aside.
std::vector<Fajl> Fajlok(const Valtozo& env = FolyamatValtozo);

// Every file of Fajlok() read in order.
Konfig Betolt(const Valtozo& env = FolyamatValtozo, const Olvaso& olvas = FolyamatOlvaso);

// The user's home folder: $HOME, or the account's.
std::string Haz(const Valtozo& env = FolyamatValtozo);

// A path as a key gives it, the same for every key that names a file: `~` and `~/…` are in
// the home folder, a relative path is in the folder of the file that set it.
std::string Utvonal(const Ertek& e, const std::string& haz);
std::string Utvonal(const Ertek& e);

// A value with the password of a server's address or connection string as `***`.
std::string JelszoNelkul(std::string value);

// For an administrator: the files looked for, the effective settings one per line as
// `key = value` with the file and line that set it, then the notes. Passwords in a value
// are hidden.
std::string Leiras(const Konfig& k);

}  // namespace vemsa::conf
