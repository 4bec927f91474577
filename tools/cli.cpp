#include "tools/cli.h"

#include <algorithm>

namespace vemsa::tool {

namespace {

bool Dashed(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

std::string Unknown(const std::string& arg) {
    std::string m = "ismeretlen kapcsoló: " + arg;
    if (arg.rfind("--", 0) != 0) m += " (ha ez fájlnév, a „--” után álljon: -- " + arg + ")";
    return m;
}

std::string NoValue(const std::string& flag) {
    return "a(z) " + flag + " kapcsolónak nincs értéke; így írja: " + flag;
}

}  // namespace

CommandLine::CommandLine() {
    // The help is the tool's own text, and what is not known is ours to name in Hungarian.
    app_.set_help_flag();
    app_.allow_extras();
    app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* CommandLine::Value(const std::string& names, std::string& into, std::string missing) {
    CLI::Option* o = app_.add_option(names, into);
    missing_.emplace_back(o, std::move(missing));
    return o;
}

CLI::Option* CommandLine::Flag(const std::string& names, bool& into) {
    return app_.add_flag(names, into)->disable_flag_override();
}

void CommandLine::Positionals(const std::string& name, std::vector<std::string>& into) {
    app_.add_option(name, into);
}

void CommandLine::Positional(const std::string& name, std::string& into, std::string tooMany) {
    app_.add_option(name, into);
    tooMany_ = std::move(tooMany);
}

void CommandLine::StopAtCommand() {
    app_.prefix_command();
}

const std::string* CommandLine::Missing(const std::string& name) const {
    const CLI::Option* o = app_.get_option_no_throw(name);
    for (const auto& [option, message] : missing_)
        if (option == o) return &message;
    return nullptr;
}

std::optional<std::string> CommandLine::Parse(const std::vector<std::string>& args) {
    // This command line's own options: up to "--", or up to the command word.
    auto end = std::find(args.begin(), args.end(), "--");
    if (app_.get_prefix_command())
        end = std::find_if(args.begin(), end, [](const std::string& a) { return !Dashed(a); });

    // Where CLI11 reads otherwise than the tool always has: "--name=" with nothing after the
    // "=" would take the next argument for its value, "-o=x" would write to "=x", and a
    // flag would take "--strict=true" but not "--strict=yes".
    for (auto a = args.begin(); a != end; ++a) {
        const auto eq = a->find('=');
        if (!Dashed(*a) || eq == std::string::npos) continue;
        const std::string name = a->substr(0, eq);
        if (!app_.get_option_no_throw(name)) continue;
        const std::string* missing = Missing(name);
        if (!missing) return NoValue(name);
        if ((*a)[1] != '-')
            return "ismeretlen kapcsoló: " + *a + " (az érték külön szó: " + name + " " +
                   a->substr(eq + 1) + ")";
        if (eq + 1 == a->size()) return *missing;
    }

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app_.parse(reversed);
    } catch (const CLI::ArgumentMismatch&) {
        // Thrown when the arguments run out before an option's value: the option is the last.
        if (const std::string* m = args.empty() ? nullptr : Missing(args.back())) return *m;
        return "egy kapcsoló értéke hiányzik; a helyes alakot a vemsa-bank --help mutatja";
    } catch (const CLI::ParseError&) {
        return "a parancssor nem értelmezhető; a helyes alakot a vemsa-bank --help mutatja";
    }

    // An empty value names nothing: most likely a script's empty variable.
    for (const auto& [option, message] : missing_)
        for (const auto& value : option->results())
            if (value.empty()) return message;

    if (app_.get_prefix_command()) return std::nullopt;
    // What CLI11 left over, in order: before the "--" (the first one), options it does not
    // know; then arguments past the room of the positionals.
    bool marked = false;
    for (const auto& rest : app_.remaining()) {
        if (!marked && rest == "--") {
            marked = true;
            continue;
        }
        if (!marked && Dashed(rest)) return Unknown(rest);
        return tooMany_.empty() ? "fölösleges argumentum: " + rest : tooMany_;
    }
    return std::nullopt;
}

}  // namespace vemsa::tool
