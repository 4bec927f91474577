#pragma once
// vemsa.conf: `key=value` lines, `#` or `;` comments, `[section]` lines ignored. Unknown keys
// are kept, not refused, so that each part of the program reads only the keys it knows.
// Read by the program for its bank and by the results for where they go.

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace vemsa::conf {

struct Ertek {
    std::string ertek;
    std::string fajl;  // the file that set it, for messages and relative paths
    int sor = 0;
};

using Beallitasok = std::map<std::string, Ertek>;

// Adds the keys of one file's text to `into`, each noted as set by `fajl`.
void Elemez(std::istream& in, const std::string& fajl, Beallitasok& into);

// Adds the keys of one file to `into`, a later file overriding an earlier one. A missing
// file adds nothing and is no error; returns false only when the file exists but cannot be read.
bool Olvas(const std::string& path, Beallitasok& into);

// The files in the order they are read: the system-wide ones ($XDG_CONFIG_DIRS, by default
// /etc/xdg, the last named first) and then the user's ($XDG_CONFIG_HOME, by default
// ~/.config), each as DIR/vemsa/vemsa.conf. The user's settings win.
std::vector<std::string> Fajlok();

// Every file of Fajlok() read in order.
Beallitasok Betolt();

// The user's home folder: $HOME, or the account's.
std::string Haz();

}  // namespace vemsa::conf
