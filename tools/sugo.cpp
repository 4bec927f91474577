/*
 * Holds the tool's help texts and writes them to standard output. Pieces that several texts share
 * are kept once as constants and joined on request, so the full help and a command's own help
 * cannot drift apart in them. The tool's Run first asks SugotKer whether the arguments want help,
 * then looks up the text with Sugo, first for the command with its next word and then for the
 * command alone, and passes what it finds to KimenetreIr, whose result becomes the exit status.
 * The texts are plain data, not tied to the code that parses the commands, so a changed option or
 * command has to be changed here too.
 */
#include "tools/sugo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>

#include "bank/safe_file.h"
#include "tools/import_export.h"
#include "tools/results_cmd.h"
#include "tools/results_szerver_cmd.h"

namespace vemsa::tool {

// Usage in vemsa_bank.cpp prints this on standard error after naming the mistake. The list is
// separate from the dispatch in Run, so a new command needs a line here as well.
const char* const kRovidHasznalat =
    "Használat: vemsa-bank PARANCS [ARGUMENTUMOK]\n"
    "Parancsok:\n"
    "  build     szöveges forrásból kérdésbankot készít\n"
    "  dump      a kérdésbankot forrásszövegként kiírja\n"
    "  check     betölti a kérdésbankot, és összefoglalót ír róla\n"
    "  import    kérdéseket hoz át más formákból egy kérdésbankba\n"
    "  export    a kérdésbankot más formába írja\n"
    "  results   a kiértékelt tesztek eredményei (results init, results report)\n"
    "  config    a vemsa.conf érvényes beállításai, és hogy melyik fájlból valók\n"
    "Részletek: vemsa-bank --help, és parancsonként vemsa-bank PARANCS --help\n";

namespace {

// Covers only the commands without a usage block of their own; TeljesSugo appends import, export
// and results from the constants and functions that belong to them.
const char* const kParancsok =
    "Használat:\n"
    "  vemsa-bank build FORRÁS -o KIMENET   szöveges forrásból kérdésbankot (Vemsa.dat) készít\n"
    "  vemsa-bank dump FÁJL                 a kérdésbankot forrásszövegként kiírja\n"
    "  vemsa-bank check FÁJL                betölti a kérdésbankot, és összefoglalót ír róla\n"
    "  vemsa-bank config                    a vemsa.conf érvényes beállításai, mindegyik\n"
    "                                       mellett a fájl és a sor, ahonnan való\n"
    "  vemsa-bank --help | --version        ez a leírás, illetve a program változata\n"
    "  vemsa-bank PARANCS --help            a parancs részletes leírása\n";

// Used both in the full help and at the end of the build command's help, so the source syntax is
// described in one place.
const char* const kForras =
    "A forrás UTF-8 szöveg. Sorai:\n"
    "  = Témakör neve     ettől kezdve ebbe a témakörbe kerülnek a kérdések\n"
    "  ? Kérdés szövege   új kérdés; a jel nélküli következő sorok folytatják\n"
    "  + Válasz           helyes válasz\n"
    "  - Válasz           hibás válasz\n"
    "  # megjegyzés\n";

// Ends with its own line break, so that a text can close with it or go on after it, as the results
// and build helps do.
const char* const kSugoKapcsolo = "  -h, --help          ez a leírás\n";

// The two usage blocks are joined with nothing between them, so the first must end in a line
// break. Each sub-command named in the closing lines needs its own branch in Sugo; without one,
// its --help would fall back to this same text.
std::string ResultsSugo() {
    return std::string("Használat:\n") + kResultsUsage + kResultsSzerverUsage +
           "\n"
           "FÁJL nélkül a vemsa.conf results= sora dönt, ha az sincs, a program saját\n"
           "eredményfájlja (~/.local/share/vemsa/eredmenyek.sqlite).\n"
           "  --per test|topic|question   soronként egy teszt (alapból), egy teszt egy\n"
           "                              témaköre, vagy egy teszt egy kérdése\n"
           "  --format csv|xlsx           a kimenet formája; -o mellett a kiterjesztés is\n"
           "                              eldönti\n"
           "  -o KIMENET                  ebbe a fájlba ír („-”: a szabványos kimenetre)\n" +
           std::string(kSugoKapcsolo) +
           "Az alparancsoké: vemsa-bank results init --help, vemsa-bank results report --help,\n"
           "vemsa-bank results repair --help, vemsa-bank results bank --help,\n"
           "vemsa-bank results void --help\n";
}

}  // namespace

// Blank lines are put only around the source syntax. The usage blocks after it follow each other
// directly, so each has to bring its own line ends.
std::string TeljesSugo() {
    return std::string(kParancsok) + "\n" + kForras + "\n" + ImportExportUsage() + kResultsUsage +
           kResultsSzerverUsage;
}

// The key is compared whole: either a command, or a command and its next word joined by one space.
// For `results report --help` Run asks for "results report" and finds it. For `build --help` it
// first asks for "build --help", gets nothing, and then asks for "build".
std::optional<std::string> Sugo(const std::string& parancs) {
    // The literal is wrapped in std::string because two character pointers cannot be added; the
    // other branches that start with a literal and append kSugoKapcsolo do the same. The promise
    // that the output stays unchanged on an error rests on Build returning before it reaches
    // SafeWrite.
    if (parancs == "build")
        return std::string(
                   "Használat: vemsa-bank build FORRÁS -o KIMENET\n\n"
                   "Szöveges forrásból kérdésbankot (Vemsa.dat) készít. A forrás UTF-8, UTF-16\n"
                   "vagy Windows-1250 kódolású lehet. A hibák és a figyelmeztetések a sorukkal\n"
                   "együtt a szabványos hibakimenetre kerülnek; hiba esetén a KIMENET nem\n"
                   "változik.\n"
                   "  -o KIMENET          a kész kérdésbank fájlja\n") +
               kSugoKapcsolo + "\n" + kForras;
    if (parancs == "dump")
        return std::string(
                   "Használat: vemsa-bank dump FÁJL\n\n"
                   "A kérdésbankot a szabványos kimenetre írja, a build parancs forrásának\n"
                   "alakjában.\n") +
               kSugoKapcsolo;
    // The exit status promised here is the kBadInput that Check returns when the loader refuses
    // the file, so the two have to change together.
    if (parancs == "check")
        return std::string(
                   "Használat: vemsa-bank check FÁJL\n\n"
                   "Betölti a kérdésbankot, ahogy a program tölti be, és összefoglalót ír\n"
                   "róla: a témakörök és kérdéseik száma, a válaszok száma kérdésenként, a több\n"
                   "és a semmilyen helyes választ tartalmazó kérdések, és a figyelmeztetések.\n"
                   "Sérült bank esetén a kilépési kód 1.\n") +
               kSugoKapcsolo;
    // Both commands share one text. No std::string wrapper is needed here, since
    // ImportExportUsage() already makes the sum a string.
    if (parancs == "import" || parancs == "export")
        return "Használat:\n" + ImportExportUsage() + kSugoKapcsolo;
    if (parancs == "config")
        return std::string(
                   "Használat: vemsa-bank config\n\n"
                   "Kiírja, mely vemsa.conf fájlokat olvas a program és milyen sorrendben, az\n"
                   "érvényes beállításokat („kulcs = érték”), mindegyik mellett a fájlt és a\n"
                   "sort, ahonnan való, és hogy zárolt-e; a felhasználó fájljának azokat a\n"
                   "sorait, amelyek zárolt kulcsot írnának felül, és ezért nem érvényesek; végül\n"
                   "a kérdésbankot és az eredmények helyét, ahogy a beállításokból következik.\n"
                   "A rendszerszintű fájlban (/etc/xdg/vemsa/vemsa.conf) a [zárolt] sor utáni\n"
                   "kulcsokat a felhasználó fájlja nem írhatja felül.\n"
                   "Kilépési kód: 0, vagy 1, ha a bank= sor olyan kérdésbankot nevez meg,\n"
                   "amely nem olvasható.\n") +
               kSugoKapcsolo;
    // An exact match, so the sub-command keys below are not caught by it. It also answers for a
    // next word that has no text of its own: `results eredmenyek.sqlite --help` ends up here on
    // Run's second lookup.
    if (parancs == "results") return ResultsSugo();
    if (parancs == "results init")
        return std::string(
                   "Használat: vemsa-bank results init CÍM\n\n"
                   "Az iskola eredményszerverén (PostgreSQL; CÍM például\n"
                   "postgresql://szerver/vemsa) létrehozza, vagy a program változatához\n"
                   "igazítja az eredmények sémáját (vemsa), és a vemsa_jelolt, vemsa_tanar\n"
                   "szerepeket. A jelszó nem kerülhet a címbe: a ~/.pgpass fájlból jön.\n") +
               kSugoKapcsolo;
    // Run answers the help request before it calls Results, so ResultsBank does not have to know
    // the option. The argument order shown here must stay that of its usage line.
    if (parancs == "results bank")
        return std::string(
                   "Használat: vemsa-bank results bank CÍM BANK.dat\n\n"
                   "A kérdésbankot regisztrálja az iskola eredményszerverén: a fájl SHA-256\n"
                   "lenyomatát, és kérdésenként a témakörét, a helyét, a lenyomatát és a\n"
                   "helyes válaszait. A szerver ezután az ebből a bankból írt tesztek minden\n"
                   "kérdését a regisztrált kulcs szerint értékeli ki, és a saját eredményét\n"
                   "tárolja; amelyik teszt bankja vagy kérdése nincs regisztrálva, az „nem\n"
                   "ellenőrizhető” jelzést kap, és a jelentés kihagyja. A kulcsokat csak a\n"
                   "vemsa_tanar szerep olvashatja és írhatja. Ugyanazt a bankot újra\n"
                   "regisztrálni nem árt: a korábbi adatai helyébe lép.\n") +
               kSugoKapcsolo;
    // One text for both words, just as ResultsVoid is one function for both directions.
    if (parancs == "results void" || parancs == "results unvoid")
        return std::string(
                   "Használat: vemsa-bank results void CÍM AZONOSÍTÓ OK\n"
                   "           vemsa-bank results unvoid CÍM AZONOSÍTÓ OK\n\n"
                   "Az eredményszerveren egy eredményt érvénytelenít (void), vagy az\n"
                   "érvénytelenítést visszavonja (unvoid). Az okot meg kell adni; a szerver\n"
                   "megőrzi, ki, mikor és miért tette. Törölni nem lehet. A jelentés az\n"
                   "érvénytelen eredményeket kihagyja és felsorolja. Csak a vemsa_tanar\n"
                   "szerep teheti. AZONOSÍTÓ a teszt azonosítója (a results kimenetének\n"
                   "első oszlopa).\n") +
               kSugoKapcsolo;
    if (parancs == "results repair")
        return std::string(
                   "Használat: vemsa-bank results repair FÁJL\n\n"
                   "Egy sérült eredményfájlból új eredményfájlba menti, ami még kiolvasható\n"
                   "belőle; a sérült fájl FÁJL.serult-ÉÉÉÉHHNN-ÓÓPPMM néven megmarad, az új a\n"
                   "helyére kerül. A várakozó eredmények (FÁJL.spool) a program következő\n"
                   "indításakor kerülnek bele. A program ne fusson közben.\n") +
               kSugoKapcsolo;
    if (parancs == "results report")
        return std::string(
                   "Használat: vemsa-bank results report [FORRÁS] [KAPCSOLÓK]\n\n"
                   "Mit mondanak a válaszok: kérdésenként a könnyűség, a diszkrimináció és a\n"
                   "válaszok jelölése, témakörönként és jelöltenként az átlag és a szórás.\n"
                   "FORRÁS egy eredményfájl vagy egy postgresql:// szerver; nélküle a\n"
                   "vemsa.conf results= sora dönt. Két bank tesztjei sosem keverednek:\n"
                   "--bank nélkül bankfájlonként külön jelentés készül.\n"
                   "  --bank BANK.dat     a kérdésbank, amelynek tesztjeiről a jelentés szól:\n"
                   "                      ebből a fájlból, vagy korábbi változatából húzott\n"
                   "                      tesztek (a többi kihagyva, a számuk kiírva)\n"
                   "  --bank-hash KEZDET  csak a bankfájl SHA-256 lenyomatának ezzel kezdődő\n"
                   "                      bankjai\n"
                   "  --bank-path ÚTVONAL csak az ezen az útvonalon rögzített bank tesztjei\n"
                   "  --since DÁTUM       csak az ettől a naptól (ÉÉÉÉ-HH-NN) kezdett tesztek\n"
                   "  --topic TÉMAKÖR     csak ennek a témakörnek a kérdései\n"
                   "  --xlsx KIMENET.xlsx munkafüzet a kérdések, a témakörök és a jelöltek\n"
                   "                      lapjával\n"
                   "  --csv KIMENET.csv   a kérdések és válaszaik táblája\n") +
               kSugoKapcsolo;
    // No text is not an error here. When both lookups come back empty, Run goes on to its
    // dispatch, so `vemsa-bank valami --help` is reported as an unknown command with status 2.
    return std::nullopt;
}

bool SugotKer(const std::vector<std::string>& args) {
    // Without a "--", find returns the end and the whole list is searched. With one, what follows
    // it is a plain argument: `dump -- -h` dumps a file named -h.
    const auto end = std::find(args.begin(), args.end(), "--");
    // Whole arguments are compared, with no regard to their role, so `build a.txt -o --help` also
    // shows the help instead of taking --help as the output's name.
    return std::any_of(args.begin(), end,
                       [](const std::string& a) { return a == "-h" || a == "--help"; });
}

// Writes straight to the descriptor, so that a full disk or a closed output is noticed here and
// turned into the exit status. It goes round the buffer of std::cout: anything still waiting there
// would come out after this text.
int KimenetreIr(const std::string& text) {
    // A view of what is still to be written; it points into the caller's string, which outlives
    // the call.
    std::string_view s = text;
    while (!s.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, s.data(), s.size());
        // A signal came before any byte was written, so the view is unchanged and the same write
        // can be repeated without losing or doubling text.
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 is treated as a failure too, since repeating it could loop forever. It
        // does not set errno, so EIO stands in as the reason.
        if (n <= 0) {
            std::cerr << "vemsa-bank: a kimenet nem írható: "
                      << WriteFailureReason(n < 0 ? errno : EIO) << "\n";
            // Bytes accepted by earlier rounds stay written; only the rest is given up.
            return 1;
        }
        // A write may take only part of the text: if 4096 of 5000 bytes were accepted, 904 remain
        // for the next round. Here n is above zero and at most the size of the view, so the cast
        // and the cut stay in range.
        s.remove_prefix(std::size_t(n));
    }
    // Reached once the view is empty, so an empty text writes nothing and also counts as success.
    return 0;
}

}  // namespace vemsa::tool
