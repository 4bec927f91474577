#pragma once
// The command lines of vemsa-bank's commands, read by CLI11. What CLI11 would complain of in
// English is said here in Hungarian: which argument is wrong, and what to write instead.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vemsa::tool {

class CommandLine {
  public:
    CommandLine();
    // An option that takes a value. `missing` is said when the value is left out or empty.
    // Given twice, the last value counts (the option's count() tells).
    CLI::Option* Value(const std::string& names, std::string& into, std::string missing);
    CLI::Option* Flag(const std::string& names, bool& into);
    // The arguments that are no options: any number, or one, `tooMany` said for a second.
    void Positionals(const std::string& name, std::vector<std::string>& into);
    void Positional(const std::string& name, std::string& into, std::string tooMany);
    // The first argument that is no option, and all after it, are left for Rest(): the
    // command word and its own arguments.
    void StopAtCommand();

    // Reads `args` (without the program's name): the problem, or nothing.
    std::optional<std::string> Parse(const std::vector<std::string>& args);
    std::vector<std::string> Rest() const { return app_.remaining(); }

  private:
    // What is said for a value option named so; null for a flag or an unknown name.
    const std::string* Missing(const std::string& name) const;

    CLI::App app_;
    std::vector<std::pair<const CLI::Option*, std::string>> missing_;
    std::string tooMany_;
};

}  // namespace vemsa::tool
