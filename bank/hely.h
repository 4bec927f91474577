#pragma once
// Where the candidate's program finds its question bank, in the order a teacher expects:
// the command line, the configuration, the per-user and shared data folders, and last the
// folder of the executable.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bank/vemsa_conf.h"

namespace vemsa {

struct BankHely {
    std::string utvonal;              // the bank to read; empty when none was found
    std::vector<std::string> nezett;  // every place looked at, in order
    std::string beallitva{};          // the vemsa.conf whose bank= line named the bank, if one did
    int beallitvaSor = 0;             // and its line
    std::string hiba{};  // why the bank named (command line or bank=) is no file to read
};

// What the search reads from its surroundings; the defaults read the process's own.
struct Kornyezet {
    conf::Valtozo valtozo;                            // an environment variable
    std::function<bool(const std::string&)> letezik;  // a regular file there
    conf::Olvaso olvas;                               // a configuration file
    // Why a path is no regular file, in Hungarian; unset: "a fájl nem található".
    std::function<std::string(const std::string&)> miert;
    static Kornyezet Folyamat();
};

// args: the command-line arguments after the program's name; exeDir ends with a separator.
// A bank named on the command line or by the configuration's bank= key is the one meant:
// when it cannot be read, no other bank is looked for in its place.
BankHely KeresBank(const std::vector<std::string>& args, const std::string& exeDir,
                   const Kornyezet& env = Kornyezet::Folyamat());

// The message shown when no bank was found: the bank= line and what is wrong with the bank it
// names, or where the program looked and how to get a bank.
std::string HianyzoBankUzenet(const BankHely& hely);

}  // namespace vemsa
