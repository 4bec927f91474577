#pragma once
// Where the candidate's program finds its question bank, in the order a teacher expects:
// the command line, the configuration, the per-user and shared data folders, and last the
// folder of the executable.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vemsa {

struct BankHely {
    std::string utvonal;              // the bank to read; empty when none was found
    std::vector<std::string> nezett;  // every place looked at, in order
};

// What the search reads from its surroundings; the defaults read the process's own.
struct Kornyezet {
    std::function<std::optional<std::string>(const char*)> valtozo;       // an environment variable
    std::function<bool(const std::string&)> letezik;                      // a regular file there
    std::function<std::optional<std::string>(const std::string&)> olvas;  // a small text file
    static Kornyezet Folyamat();
};

// args: the command-line arguments after the program's name; exeDir ends with a separator.
BankHely KeresBank(const std::vector<std::string>& args, const std::string& exeDir,
                   const Kornyezet& env = Kornyezet::Folyamat());

// The message shown when no bank was found: where the program looked and how to get one.
std::string HianyzoBankUzenet(const BankHely& hely);

}  // namespace vemsa
