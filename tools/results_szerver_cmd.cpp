/*
 * Carries out the `results` sub-commands that change the results server: registering a bank, and
 * voiding or restoring a result. Both commands take the same path: count the positional arguments,
 * check the address in two steps, then make one call into the results library, which reports
 * failure through an error string. Arguments refused here end in status 2 before that call is
 * made, and a failed call ends in 1. Errors go to standard error, the confirmation to standard
 * output.
 */
#include "tools/results_szerver_cmd.h"

#include <iostream>

#include "results/szerver.h"
#include "tools/cli.h"
#include "tools/import_export.h"

namespace vemsa::tool {

const char* const kResultsSzerverUsage =
    "  vemsa-bank results bank CÍM BANK.dat\n"
    "                                       a bankot regisztrálja az eredményszerveren: a\n"
    "                                       szerver ez alapján értékeli ki a beérkező\n"
    "                                       eredményeket\n"
    "  vemsa-bank results void CÍM AZONOSÍTÓ OK\n"
    "  vemsa-bank results unvoid CÍM AZONOSÍTÓ OK\n"
    "                                       egy eredmény érvénytelenítése (és visszavonása),\n"
    "                                       az ok megadásával; törölni nem lehet\n";

namespace {

// 2 means the arguments were refused and the operation was not started; 1 means it was tried and
// failed.
constexpr int kOk = 0, kBadInput = 1, kBadUsage = 2;

// The message may quote an argument or an error from the library, so it is escaped before it
// reaches the terminal. The status is handed back so that a caller can report and return in one
// statement.
int Hiba(const std::string& m, int status) {
    std::cerr << "vemsa-bank results: " << Printable(m) << "\n";
    return status;
}

// The positional arguments after the sub-command's word, exactly `n` of them.
bool Argumentumok(const std::vector<std::string>& args, std::size_t n,
                  std::vector<std::string>& out, std::string& problem) {
    // args[0] is the sub-command's own word and is skipped, so args must not be empty.
    CommandLine line;
    line.Positionals("ARG", out);
    if (const auto p = line.Parse({args.begin() + 1, args.end()})) {
        problem = *p;
        return false;
    }
    // A wrong count returns false with `problem` still empty; the callers take that as the sign to
    // print their usage line instead.
    return out.size() == n;
}

}  // namespace

int ResultsBank(const std::vector<std::string>& args) {
    const std::string usage =
        "használat: vemsa-bank results bank CÍM BANK.dat (például postgresql://szerver/vemsa "
        "/usr/share/vemsa/Vemsa.dat)";
    std::vector<std::string> a;
    std::string problem;
    if (!Argumentumok(args, 2, a, problem))
        return Hiba(problem.empty() ? usage : problem, kBadUsage);
    // Indexing a[0] and a[1] is valid only after the exact count above. The kind of address is
    // settled first, then CimHiba may still object to its details with a message of its own.
    if (!results::SzerverCim(a[0])) return Hiba(a[0] + ": nem az eredményszerver címe", kBadUsage);
    if (const std::string bad = results::CimHiba(a[0]); !bad.empty()) return Hiba(bad, kBadUsage);
    results::BankAdat adat;
    std::string error;
    if (!results::BankRegisztral(a[0], a[1], adat, error)) return Hiba(error, kBadInput);
    std::cout << a[1] << ": a bank regisztrálva (" << adat.kerdesek
              << " kérdés, SHA-256: " << adat.sha256
              << "); a szerver ezzel értékeli ki az ebből a bankból írt teszteket.\n";
    return kOk;
}

// One body serves both directions: `ervenytelen` is true for void and false for unvoid, and it
// selects the usage line, the change made and the confirmation.
int ResultsVoid(const std::vector<std::string>& args, bool ervenytelen) {
    const std::string usage = std::string("használat: vemsa-bank results ") +
                              (ervenytelen ? "void" : "unvoid") + " CÍM AZONOSÍTÓ OK";
    std::vector<std::string> a;
    std::string problem;
    if (!Argumentumok(args, 3, a, problem))
        return Hiba(problem.empty() ? usage : problem, kBadUsage);
    if (!results::SzerverCim(a[0])) return Hiba(a[0] + ": nem az eredményszerver címe", kBadUsage);
    if (const std::string bad = results::CimHiba(a[0]); !bad.empty()) return Hiba(bad, kBadUsage);
    std::string error;
    // The reason is a single argument, so one of several words has to be quoted in the shell:
    // `void CÍM AZONOSÍTÓ rossz bank` has four arguments and ends in status 2.
    if (!results::Ervenytelenit(a[0], a[1], a[2], ervenytelen, error))
        return Hiba(error, kBadInput);
    std::cout << a[1]
              << (ervenytelen ? ": az eredmény érvénytelen; a jelentések kihagyják.\n"
                              : ": az eredmény újra érvényes.\n");
    return kOk;
}

}  // namespace vemsa::tool
