// The command-line tool as a teacher runs it: exit codes, messages, files left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bank/codepage.h"
#include "bank/writer.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using vemsa::test::Slurp;

// What one run of the tool yields. Tool() fills it from the ShellRun that RunShell() returns, so
// both the tool's own exit codes and those of the shell and of timeout can turn up here.
struct ToolRun {
    // The tests below expect 0 for success, also with warnings, 1 when a file or its contents are
    // refused or output fails, and 2 for a mistake on the command line. A run cut off by timeout
    // gives 124, and -1 means that the shell could not be started or did not exit by itself.
    int status;
    std::string out;  // stdout and stderr together
};

// `out`: where standard output goes instead of the pipe, which keeps standard error.
ToolRun Tool(const std::string& args, const std::string& out = {}) {
    // A tool that waits for ever (on a pipe, say) fails the test instead of stalling it.
    const std::string cmd = "timeout 60 " + std::string(VEMSA_BANK_TOOL) + " " + args + " 2>&1" +
                            (out.empty() ? "" : " >" + out);
    // The shell works redirections from left to right: 2>&1 first ties standard error to the pipe,
    // then >file moves standard output alone. In the other order both would land in the file and
    // r.out would be empty. The arguments reach the shell as they stand, so a caller has to quote
    // names with special characters itself.
    const auto run = vemsa::test::RunShell(cmd);
    return {run.status, run.out};
}

// Each test starts with an empty folder, because SetUp() of the base removes and remakes it. Tests
// may therefore reuse names such as b.dat and count the files left in the folder.
class ToolTest : public vemsa::test::TempDirTest {
  protected:
    // The prefix is followed by the pid, as in vemsa_tool_4321. It holds nothing special to the
    // shell, since most tests put paths into the command without quotes.
    ToolTest() : TempDirTest("vemsa_tool_") {}
};

}  // namespace

// Takes one bank round the whole circle, twice: text to bank with build, and back to text with
// dump. The second round has two right answers, so that check has something to count.
TEST_F(ToolTest, BuildCheckDump) {
    const auto src = Write("b.txt", "= Kémia\n? A víz képlete?\n+ H2O\n- CO2\n+ H₂O\n");
    ToolRun r = Tool("build " + src.string() + " -o " + (dir / "b.dat").string());
    ASSERT_EQ(r.status, 0) << r.out;  // the subscript two, not in Windows-1250, as a reference
    r = Tool("dump " + (dir / "b.dat").string());
    // The reference is turned back into the character itself, so dump gives the same UTF-8 text
    // that was built.
    EXPECT_NE(r.out.find("- CO2\n+ H₂O\n"), std::string::npos) << r.out;

    // Write() replaces the file under the same name, so src still points at the right source, and
    // the next build replaces the bank of the first round.
    Write("b.txt", "= Kémia\n? A víz képlete?\n+ H2O\n- CO2\n+ dihidrogén-monoxid\n");
    r = Tool("build " + src.string() + " -o " + (dir / "b.dat").string());
    ASSERT_EQ(r.status, 0) << r.out;
    r = Tool("check " + (dir / "b.dat").string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("1. Kémia: 1 kérdés"), std::string::npos) << r.out;
    // This counts the questions with more than one "+" answer. Here it is the one question, with
    // H2O and dihidrogén-monoxid.
    EXPECT_NE(r.out.find("Több helyes válasz: 1 kérdés"), std::string::npos) << r.out;
    r = Tool("dump " + (dir / "b.dat").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("? A víz képlete?\n+ H2O\n- CO2\n"), std::string::npos) << r.out;
}

// The source has two mistakes, and both must be reported in one run: the build reads on after the
// first, yet writes nothing.
TEST_F(ToolTest, FailedBuildLeavesTheOldBankUntouched) {
    const auto out = Write("Vemsa.dat", "old bank bytes");
    const auto src = Write("bad.txt", "= T\n? ok\n+ a\n? \\q\n+ b\n+ c \\z\n");
    const ToolRun r = Tool("build " + src.string() + " -o " + out.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("bad.txt:4:3:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bad.txt:6:5:"), std::string::npos) << r.out;
    EXPECT_EQ(Slurp(out), "old bank bytes");
    // Two entries are the source and the old bank. A temporary file left by the failed build would
    // be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
}

// The explicit length of 16 is needed because the bytes contain zeros, at which a plain C string
// would end. They are a count of 1 in four bytes, low byte first, then the length 0x64 = 100, then
// just 8 bytes of text.
TEST_F(ToolTest, DamagedBankNamesTheOffset) {
    // One topic whose name claims 100 bytes.
    const auto bad = Write("bad.dat", std::string("\x01\0\0\0\x64\0\0\0abcdefgh", 16));
    for (const char* cmd : {"check ", "dump "}) {
        const ToolRun r = Tool(cmd + bad.string());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("sérült"), std::string::npos) << r.out;
        // The message points at the length that cannot be true, not at the end of the file.
        // Counted from 0, it begins at byte 4, right after the count.
        EXPECT_NE(r.out.find("4. bájtjánál"), std::string::npos) << r.out;
    }
    // A missing file gives 1 and not 2, because the command line itself is well formed.
    EXPECT_EQ(Tool("check " + (dir / "missing.dat").string()).status, 1);
}

// A bank beyond the loader's limit is too large, with the limit, not damaged. The file is
// sparse: 3 GB that take no disk.
TEST_F(ToolTest, OutsizedBankIsCalledTooLarge) {
    const auto big = Write("nagy.dat", "");
    // Growing the empty file sets its size without writing any data. The size has to be above
    // 2147483648, the limit named in the message.
    fs::resize_file(big, 3'000'000'000);
    for (const char* cmd : {"check ", "dump "}) {
        const ToolRun r = Tool(cmd + big.string());
        EXPECT_EQ(r.status, 1) << r.out;
        // "sérült" means damaged. The size has to be judged before the contents, which are all
        // zeros here.
        EXPECT_EQ(r.out.find("sérült"), std::string::npos) << r.out;
        // The sizes in brackets are divided by 1024 three times and rounded to one decimal, with a
        // Hungarian comma: 3000000000 / 1073741824 = 2.79, shown as 2,8.
        EXPECT_NE(r.out.find("túl nagy: 3000000000 bájt (2,8 GiB); a program legfeljebb "
                             "2147483648 bájtos (2,0 GiB)"),
                  std::string::npos)
            << r.out;
    }
}

// What the program shows only cut short is warned of alike by build, import and check; the
// bank is written all the same.
TEST_F(ToolTest, TextsBeyondTheLimitsAreWarnedOf) {
    // The question has 4001 characters, the number the warning must repeat.
    std::string text = "= T\n? " + std::string(4001, 'k') + "\n+ a\n";
    // With "+ a" these 29 make 30 answers, four more than can be shown. They are numbered b0 to
    // b28 to keep them different, so that no warning about like answers joins the two expected
    // ones.
    for (int i = 0; i < 29; ++i) text += "- b" + std::to_string(i) + "\n";
    const auto src = Write("s.txt", text);
    const auto dat = dir / "b.dat";
    const std::string many =
        "A(z) 1. kérdésnek 30 válasza van; a program legfeljebb 26 választ mutat";
    const std::string longText = "A(z) 1. kérdés szövege 4001 karakter hosszú";
    // Both commands write to the same file, so the check after the loop reads the bank that import
    // made last.
    for (const char* cmd : {"build ", "import --format vemsa "}) {
        const ToolRun r = Tool(std::string(cmd) + src.string() + " -o " + dat.string());
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(many), std::string::npos) << cmd << r.out;
        EXPECT_NE(r.out.find(longText), std::string::npos) << cmd << r.out;
        EXPECT_NE(r.out.find("figyelmeztetés"), std::string::npos) << cmd << r.out;
    }
    const ToolRun r = Tool("check " + dat.string());
    EXPECT_EQ(r.status, 0) << r.out;
    // Exactly two warnings: the number of answers and the length of the text. The right answer "a"
    // is there so that a third, about a question without one, does not appear.
    EXPECT_NE(r.out.find(": betölthető, 2 figyelmeztetéssel. 1 témakör"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(many), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(longText), std::string::npos) << r.out;
}

// A dash a word processor made of "- ", an invisible character, a Cyrillic letter: each is
// warned of by build and import, refused by a strict import, and warned of by check.
TEST_F(ToolTest, TextsThatDeceiveAreWarnedOf) {
    const auto src = Write("f.txt",
                           "= Földrajz\n? Melyik folyó folyik át Szegeden?\n+ Tisza\n– Duna\n"
                           "— Rába\n? Melyik a magyar folyó?\n+ Tisza\n- Tisz\u0430\n"
                           "- Ti\u200bsza\n");
    const auto dat = dir / "f.dat";
    const std::string dash =
        "f.txt:4:1: figyelmeztetés: Ez a sor valószínűleg hibás válasz: „–” "
        "helyett „-” kell";
    for (const char* cmd : {"build ", "import --format vemsa "}) {
        const ToolRun r = Tool(std::string(cmd) + src.string() + " -o " + dat.string());
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(dash), std::string::npos) << cmd << r.out;
        EXPECT_NE(r.out.find("f.txt:5:1: figyelmeztetés: Ez a sor valószínűleg hibás válasz: „—”"),
                  std::string::npos)
            << cmd << r.out;
        EXPECT_NE(r.out.find("f.txt:8:1: figyelmeztetés: ez a válasz ugyanúgy néz ki"),
                  std::string::npos)
            << cmd << r.out;
        EXPECT_NE(r.out.find("f.txt:9:5: figyelmeztetés: láthatatlan karakter"), std::string::npos)
            << cmd << r.out;
    }
    // The loop has left a bank here. Unless it is removed, the check below that the strict import
    // wrote nothing would find the old file and fail.
    fs::remove(dat);
    ToolRun r = Tool("import --strict --format vemsa " + src.string() + " -o " + dat.string());
    EXPECT_EQ(r.status, 1) << r.out;
    // The same finding at the same place is now called "hiba", an error, in place of
    // "figyelmeztetés", a warning.
    EXPECT_NE(r.out.find("f.txt:4:1: hiba: Ez a sor valószínűleg hibás válasz"), std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dat));

    // Makes the bank again for check, since the strict import left none.
    ASSERT_EQ(Tool("build " + src.string() + " -o " + dat.string()).status, 0);
    r = Tool("check " + dat.string());
    EXPECT_EQ(r.status, 0) << r.out;
    // The count takes in all findings of the bank; four of the five are looked for by their text
    // below.
    EXPECT_NE(r.out.find("betölthető, 5 figyelmeztetéssel"), std::string::npos) << r.out;
    // A bank has no source lines, so check names question, answer and line within the answer. The
    // two dash lines were taken as further lines of the answer "Tisza", which makes them its 2nd
    // and 3rd.
    EXPECT_NE(r.out.find("A(z) 1. kérdés 1. válaszának 2. sora: ez a sor valószínűleg hibás "
                         "válasz: „–” helyett „-” kell"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("A(z) 1. kérdés 1. válaszának 3. sora"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("A(z) 2. kérdés 2. válasza ugyanúgy néz ki, mint a(z) 1. válasz"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("A(z) 2. kérdés 3. válaszának szövege: láthatatlan karakter a szövegben "
                         "(U+200B"),
              std::string::npos)
        << r.out;
}

// Status 2 stands for a command line that cannot be carried out: no command, an unknown one, a
// build without -o, and one file name too many.
TEST_F(ToolTest, CommandLine) {
    EXPECT_EQ(Tool("").status, 2);
    EXPECT_EQ(Tool("frobnicate").status, 2);
    EXPECT_EQ(Tool("build only-source").status, 2);
    EXPECT_EQ(Tool("check a b").status, 2);
    ToolRun r = Tool("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Használat"), std::string::npos);
    // Made from the formats' table: every name, and the extensions that decide alone.
    EXPECT_NE(
        r.out.find("Formák: gift, aiken, moodle-xml, csv, xlsx, ods, vemsa (szöveges forrás), "
                   "dat (bank).\n--format nélkül a kiterjesztés dönt: .gift .xml .csv .tsv "
                   ".xlsx .ods .dat; a .txt\n"),
        std::string::npos)
        << r.out;
    r = Tool("--version");
    EXPECT_EQ(r.status, 0);
    // Stops after the "1." so that a new minor version does not break the test.
    EXPECT_NE(r.out.find("vemsa-bank 1."), std::string::npos);
}

// Every command and sub-command answers --help in Hungarian, wherever it stands among the
// arguments, and the usage after a mistake names every command.
TEST_F(ToolTest, EveryCommandHasItsHelp) {
    // The arguments of one run, and a piece of text its help must contain.
    const struct {
        const char *args, *says;
    } cases[] = {
        {"build --help", "Használat: vemsa-bank build FORRÁS -o KIMENET"},
        {"build x.txt -h", "  = Témakör neve"},
        {"dump --help", "Használat: vemsa-bank dump FÁJL"},
        {"check --help", "Használat: vemsa-bank check FÁJL"},
        {"import --help", "vemsa-bank import [--format FORMA]"},
        {"export --format gift x.dat --help", "vemsa-bank export --format FORMA"},
        {"results --help", "--per test|topic|question"},
        {"results e.sqlite --help", "vemsa-bank results report --help"},
        {"results init --help", "Használat: vemsa-bank results init CÍM"},
        {"results repair x.sqlite --help", "Használat: vemsa-bank results repair FÁJL"},
        {"results report --bank b.dat -h", "Használat: vemsa-bank results report [FORRÁS]"},
        {"results bank --help", "Használat: vemsa-bank results bank CÍM BANK.dat"},
        {"results unvoid u id --help", "vemsa-bank results unvoid CÍM AZONOSÍTÓ OK"},
        {"config --help", "Használat: vemsa-bank config"},
    };
    // None of the files named in the cases is made by this test. A command that did its work
    // before it looked for --help would fail on them instead of returning 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // "ismeretlen" means unknown: neither --help nor an argument beside it may be complained
        // of.
        EXPECT_EQ(r.out.find("ismeretlen"), std::string::npos) << r.out;
    }
    // After "--" it is a file's name.
    EXPECT_NE(Tool("dump -- --help").out.find("--help: a fájl nem található"), std::string::npos);

    const ToolRun wrong = Tool("frobnicate"), help = Tool("--help");
    EXPECT_EQ(wrong.status, 2);
    for (const char* cmd : {"build", "dump", "check", "import", "export", "results", "config"}) {
        // The usage after a mistake lists the commands indented by two spaces, while the full help
        // writes them after the program's name. The space after the name keeps a longer word from
        // matching.
        EXPECT_NE(wrong.out.find("\n  " + std::string(cmd) + " "), std::string::npos) << cmd;
        EXPECT_NE(help.out.find("vemsa-bank " + std::string(cmd) + " "), std::string::npos) << cmd;
    }
    EXPECT_NE(wrong.out.find("vemsa-bank PARANCS --help"), std::string::npos) << wrong.out;
}

// An administrator sees each effective setting with the file and line it came from, what
// the user's file tried to change in vain, and whether the school's bank is there.
TEST_F(ToolTest, ConfigSaysWhereEachSettingComesFrom) {
    // The folders must exist before Write(), because opening a file for writing does not create
    // them.
    fs::create_directories(dir / "sys/vemsa");
    fs::create_directories(dir / "user/vemsa");
    const std::string sys = Write("sys/vemsa/vemsa.conf",
                                  "# iskola\nbank=~/iskola.dat\n[zárolt]\nresults=/srv/e.sqlite\n")
                                .string();
    const std::string user = Write("user/vemsa/vemsa.conf", "results=off\n").string();
    ::setenv("XDG_CONFIG_DIRS", (dir / "sys").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "user").c_str(), 1);
    // A copy is needed, because the pointer from getenv() need not stay valid once setenv()
    // changes HOME. HOME is pointed at the test's folder because the "~" in the bank's setting is
    // resolved from it.
    const std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
    ::setenv("HOME", dir.c_str(), 1);
    // The tool inherits the environment of the test, so both runs have to come before the
    // variables are put back. The first run is made while the bank does not exist yet.
    const ToolRun missing = Tool("config");
    // An empty file will do, as config looks at whether the bank is there and does not load it.
    Write("iskola.dat", "");
    const ToolRun there = Tool("config");
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", home.c_str(), 1);

    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_EQ(there.status, 0) << there.out;
    const std::string bank = (dir / "iskola.dat").string();
    // The setting is shown as it was written, with "~", while the line about the bank in use gives
    // the full path.
    for (const std::string& says :
         {"  bank = ~/iskola.dat    [" + sys + ":2]\n",
          "  results = /srv/e.sqlite    [" + sys + ":4, zárolt]\n",
          user + ":1: a(z) „results” kulcsot a rendszergazda zárolta (" + sys + ":4)",
          "A program kérdésbankja: " + bank + "\n",
          std::string("Az eredmények helye: /srv/e.sqlite\n")})
        EXPECT_NE(there.out.find(says), std::string::npos) << says << "\n" << there.out;
    EXPECT_NE(missing.out.find(bank + ": a fájl nem található"), std::string::npos) << missing.out;
    EXPECT_EQ(Tool("config x").status, 2);
}

// What the command-line library finds wrong is said in Hungarian, naming the argument, and
// nothing is written. Where the library would read otherwise than the tool always has ("--x="
// taking the next word, "-o=x" a file "=x"), the tool says so.
TEST_F(ToolTest, CommandLineErrorsAreSaidInHungarian) {
    // The source is valid and the output's folder exists, so that nothing but the mistake on the
    // command line can keep the bank from being written.
    const std::string src = Write("s.txt", "= T\n? q\n+ a\n").string(),
                      out = (dir / "o.dat").string();
    const std::string import = "import --format vemsa " + src + " ";
    const struct {
        std::string args, says;
    } cases[] = {
        {"", "vemsa-bank: hiányzik a parancs"},
        {"--frob", "vemsa-bank: ismeretlen parancs: --frob"},
        {"--version=1", "a(z) --version kapcsolónak nincs értéke; így írja: --version"},
        {import + "-o " + out + " --frob", "vemsa-bank: ismeretlen kapcsoló: --frob\n"},
        {"check -x", "ismeretlen kapcsoló: -x (ha ez fájlnév, a „--” után álljon: -- -x)"},
        {import + "-o " + out + " --topic", "a --topic után a témakör neve áll"},
        {import + "-o " + out + " --topic ''", "a --topic után a témakör neve áll"},
        {"import --format= " + src + " -o " + out, "a --format után a forma neve áll"},
        {import + "--output= " + out, "a -o után a kimenő fájl neve áll"},
        {import + "-o=" + out, "ismeretlen kapcsoló: -o=" + out + " (az érték külön szó: -o "},
        {import + "--strict=igen -o " + out, "a(z) --strict kapcsolónak nincs értéke"},
        {import + "-o " + out + " -o " + out, "csak egy -o KIMENET adható meg"},
        {"build " + src + " -o", "a build parancs alakja: build FORRÁS -o KIMENET"},
        {"check " + src + " " + src, "a(z) check parancs egy fájlnevet vár"},
        {"results a b", "vemsa-bank results: csak egy eredményfájl adható meg"},
        {"results --per", "a --per értéke test, topic vagy question lehet"},
        {"results report --csv", "a --csv után a kimenet neve jön"},
        {"results report a b", "csak egy forrás adható meg"},
        {"results bank service=vemsa", "használat: vemsa-bank results bank CÍM BANK.dat"},
        {"results bank e.sqlite b.dat", "e.sqlite: nem az eredményszerver címe"},
        {"results void service=vemsa id", "használat: vemsa-bank results void CÍM AZONOSÍTÓ OK"},
    };
    // An empty --topic is written as '' in the cases, since the shell would otherwise drop it and
    // the tool would see no argument at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // Pieces of the library's English messages. The first lacks its initial so that it matches
        // both "Expected" and "expected".
        for (const char* english : {"xpected", "required", "--help for", "not expected", "missing"})
            EXPECT_EQ(r.out.find(english), std::string::npos) << r.out;
        // Many of the cases name this file with -o, so a command that wrote first and complained
        // later would be caught here.
        EXPECT_FALSE(fs::exists(out));
    }
}

// After "--" a file's name may begin with "-", and Hungarian names pass as they are.
TEST_F(ToolTest, FileNamesAfterTheDoubleDash) {
    Write("-ő.txt", "= T\n? q\n+ a\n");
    Write("-ő.gift", "Mi? {=ez ~az}\n");
    // Changes into the folder first, because a full path begins with "/" and would not put the
    // leading "-" to the test. The path in VEMSA_BANK_TOOL has to hold from there too.
    const auto Run = [&](const std::string& args) {
        return vemsa::test::RunShell("cd '" + dir.string() + "' && " + VEMSA_BANK_TOOL + " " +
                                     args + " 2>&1");
    };
    // The order counts, as each command reads what an earlier one wrote: build makes -kérdés.dat,
    // check reads it, import joins it with the GIFT file into -bővebb.dat, and export turns that
    // into -ki.gift.
    for (const char* args : {"build -o -kérdés.dat -- -ő.txt", "check -- -kérdés.dat",
                             "import -o -bővebb.dat -- -ő.gift -kérdés.dat",
                             "export --format gift -o -ki.gift -- -bővebb.dat"}) {
        const auto r = Run(args);
        EXPECT_EQ(r.status, 0) << args << r.out;
    }
    // This question comes from the GIFT file, where "=" marks the right answer and "~" a wrong
    // one.
    EXPECT_NE(Run("dump -- -bővebb.dat").out.find("? Mi?\n+ ez\n- az\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "-ki.gift"));
}

TEST_F(ToolTest, BuildNeverOverwritesItsSource) {
    const auto src = Write("same.txt", "= T\n? q\n+ a\n");
    fs::create_directory(dir / "sub");
    // The second path is the same file spelt through sub/.., so comparing the names as text would
    // not be enough. The folder sub has to exist for that path to resolve.
    for (const auto& out : {src, dir / "sub" / ".." / "same.txt"}) {
        const ToolRun r = Tool("build " + src.string() + " -o " + out.string());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("ugyanaz a fájl, mint a bemenet"), std::string::npos) << r.out;
    }
    EXPECT_EQ(Slurp(src), "= T\n? q\n+ a\n");
    const ToolRun r = Tool("build " + src.string() + " -o " + (dir / "sub").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("egy mappa"), std::string::npos) << r.out;
}

// An output that is not a regular file is refused by every command that writes, naming what
// it is; a pipe is never opened, so no command waits on it. A save through one name of a
// hard-linked bank says that the other names keep the old one.
TEST_F(ToolTest, OutputThatIsNoFileIsRefused) {
    // The source is good, so each refusal below is due to the output alone.
    const auto src = Write("s.txt", "= T\n? q\n+ a\n");
    const auto dat = dir / "b.dat";
    ASSERT_EQ(Tool("build " + src.string() + " -o " + dat.string()).status, 0);
    // Nobody opens the other end of this pipe. A command that opened it for writing would hang
    // until timeout ends it with 124, and the expected 1 would not come.
    ASSERT_EQ(::mkfifo((dir / "cso").c_str(), 0600), 0);
    // /dev/null takes whatever is written to it, so its refusal must come from a look at what it
    // is, not from a failed write.
    const std::vector<std::pair<std::string, std::string>> outputs = {
        {(dir / "cso").string(), "egy csővezeték (FIFO), nem közönséges fájl"},
        {"/dev/full", "egy karakteres eszköz"},
        {"/dev/null", "egy karakteres eszköz"}};
    for (const auto& [out, what] : outputs)
        for (const std::string& cmd :
             {"build " + src.string(), "import --format vemsa " + src.string(),
              "export --format gift " + dat.string()}) {
            const ToolRun r = Tool(cmd + " -o " + out);
            EXPECT_EQ(r.status, 1) << cmd << r.out;
            EXPECT_NE(r.out.find(what), std::string::npos) << cmd << r.out;
        }
    fs::create_hard_link(dat, dir / "masik.dat");
    const auto before = Slurp(dat);
    // The new question makes the new bank differ from the old one. Otherwise the comparison at the
    // end would hold whichever file the other name led to.
    Write("s.txt", "= T\n? q2\n+ a\n");
    const ToolRun r = Tool("build " + src.string() + " -o " + dat.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(
        r.out.find("figyelem: A(z) „" + dat.string() + "” fájlnak további 1 neve (hard link)"),
        std::string::npos)
        << r.out;
    // The save puts a new file under the name b.dat, and masik.dat goes on naming the old
    // contents.
    EXPECT_EQ(Slurp(dir / "masik.dat"), before);
}

// Writing to /dev/full fails as on a full disk. The tool has to notice this on its standard output
// and must not end with 0 after losing text.
TEST_F(ToolTest, WriteFailuresAreNamedAndFail) {
    const auto src = Write("b.txt", "= T\n? q\n+ a\n");
    const auto dat = dir / "b.dat";
    ASSERT_EQ(Tool("build " + src.string() + " -o " + dat.string()).status, 0);
    for (const char* cmd : {"check ", "dump ", "--help"}) {
        // The --help case takes no file, so the bank's path is added to the two commands alone.
        const std::string args = std::string(cmd) + (cmd[0] == '-' ? "" : dat.string());
        // Standard output goes to the device and the pipe holds just standard error, so the
        // message must be found there.
        const ToolRun r = Tool(args, "/dev/full");
        EXPECT_EQ(r.status, 1) << cmd << r.out;
        EXPECT_NE(r.out.find("a kimenet nem írható: megtelt a lemez"), std::string::npos) << r.out;
        // The same command with an output that accepts everything succeeds, which shows that the 1
        // above came from the write.
        EXPECT_EQ(Tool(args, "/dev/null").status, 0) << cmd;
    }
}

TEST_F(ToolTest, CheckShowsControlBytesEscaped) {
    vemsa::Forras f;
    // 0xED is "í" in Windows-1250 and must still be shown as a letter. Around it stand escape
    // sequences, a bell and 0x81, a byte that this code page leaves without a character.
    f.temak.push_back({"C\xEDm\x1b]0;x\x07\x1b[2J\x81", 0});
    f.kerdesek.push_back({0, "q", {}});
    f.SzamolDb();
    const auto dat = Write("ctl.dat", vemsa::Kodol(f));
    const ToolRun r = Tool("check " + dat.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    // Each control byte becomes four visible characters, such as \x1b, while the harmless rest of
    // the sequence, "[2J", stays as it is.
    EXPECT_NE(r.out.find("1. Cím\\x1b]0;x\\x07\\x1b[2J\\x81: 1 kérdés"), std::string::npos)
        << r.out;
}

// An error may quote the source: a terminal's control sequence in it is shown escaped.
TEST_F(ToolTest, BuildErrorsShowTheSourceEscaped) {
    // The literal is split after \x9b because a hex escape takes all the hex digits that follow,
    // and the "2" would join it. The bytes C2 9B are U+009B, a one-character start of a control
    // sequence, and FF is never valid in UTF-8.
    const auto src = Write("ctl.txt",
                           "= T\n? a\\\xc2\x9b"
                           "2J\n? b\\\xff\n");
    const ToolRun r = Tool("build " + src.string() + " -o " + (dir / "x.dat").string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\xff'), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ctl.txt:2:4: hiba: ismeretlen jelölés: „\\\\xc2\\x9b”"),
              std::string::npos)
        << r.out;
}

// A file's name is data too: a name that holds a terminal's control sequence is shown escaped.
TEST_F(ToolTest, PathsAreShownEscaped) {
    const auto src = Write("n\x1b[2J.txt", "= T\n? q\n+ a\n");
    const std::string dat = (dir / "n\x1b[2J.dat").string();
    ASSERT_EQ(Tool("build '" + src.string() + "' -o '" + dat + "'").status, 0);
    // One run that works and others that meet errors: a text source given as a bank, an output
    // that is its own source, and a folder that does not exist. The check is on how the name is
    // shown, so no status is asked for.
    for (const std::string& args :
         {"check '" + dat + "'", "check '" + src.string() + "'",
          "build '" + src.string() + "' -o '" + src.string() + "'",
          "import --format vemsa '" + src.string() + "' -o '" + dir.string() + "/no/n\x1b[2J'"}) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("n\\x1b[2J"), std::string::npos) << args << r.out;
    }
}

TEST_F(ToolTest, ManyErrorsArePrintedUpToACap) {
    std::string text = "= T\n";
    for (int i = 0; i < 80; ++i) text += "? \\q\n";
    const auto src = Write("bad.txt", text);
    const ToolRun r = Tool("build " + src.string() + " -o " + (dir / "x.dat").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("bad.txt:51:3: hiba:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("bad.txt:52:3:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("… és még 30 hiba."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("80 hiba; "), std::string::npos) << r.out;

    // Warnings are counted as warnings, and the bank is built.
    std::string warned = "= T\n";
    // Each question takes two lines and has no right answer, which earns one warning. The 80
    // warnings are cut at 50 like the errors.
    for (int i = 0; i < 80; ++i) warned += "? q\n- a\n";
    const ToolRun w =
        Tool("build " + Write("w.txt", warned).string() + " -o " + (dir / "w.dat").string());
    EXPECT_EQ(w.status, 0) << w.out;
    EXPECT_NE(w.out.find("w.txt:2:1: figyelmeztetés: nincs helyes válasz"), std::string::npos)
        << w.out;
    EXPECT_NE(w.out.find("… és még 30 figyelmeztetés."), std::string::npos) << w.out;
    EXPECT_TRUE(fs::exists(dir / "w.dat"));
}

// A bank past the loader's limit is refused at the line that takes it there, by build and by
// every import, and nothing is written. The limit is lowered for the test.
TEST_F(ToolTest, OutsizedBankIsRefusedAtItsLine) {
    ::setenv("VEMSA_TESTING_MAX_BANK_SIZE", "60", 1);
    // Clears the variable however the test is left. It belongs to the whole process, so later
    // tests would otherwise run their tools with a limit of 60 bytes.
    struct Unset {
        ~Unset() { ::unsetenv("VEMSA_TESTING_MAX_BANK_SIZE"); }
    } unset;
    const auto src = Write("big.txt", "= T\n? q\n+ a\n? " + std::string(100, 'x') + "\n- b\n");
    const auto gift = Write("big.gift", "Q? {=a ~b}\n\n" + std::string(100, 'x') + " {=a ~b}\n");
    const auto out = (dir / "big.dat").string();
    for (const std::string& args : {"build " + src.string() + " -o " + out,
                                    "import --format vemsa " + src.string() + " -o " + out,
                                    "import " + gift.string() + " -o " + out}) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 1) << args << r.out;
        // Both text runs name a line of the source, while the GIFT run names a question, so the
        // expected message is chosen by the file in the arguments.
        const bool text = args.find("big.txt") != std::string::npos;
        EXPECT_NE(r.out.find(text ? "big.txt:4:3: hiba: ezzel a sorral a kérdésbank nagyobb lenne"
                                  : "big.gift:3:1: hiba: ezzel a kérdéssel a kérdésbank nagyobb"),
                  std::string::npos)
            << args << r.out;
        EXPECT_NE(r.out.find("legfeljebb 60 bájt"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(out));
    }
    // Files that fit one by one may not fit together.
    const auto one = Write("one.gift", "Q? {=a ~b}\n");
    // The same file twice: one copy is within the limit and two are not. No single line is to
    // blame, so the message speaks of the files together.
    const ToolRun r = Tool("import " + one.string() + " " + one.string() + " -o " + out);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("a fájlok együtt nagyobb kérdésbankot adnának"), std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(out));
}

// What is not a regular file is named once, with what it is, by every command; a pipe or a
// device is never opened (a pipe would keep the tool waiting for a writer).
TEST_F(ToolTest, InputThatIsNoFileIsNamedOnce) {
    fs::create_directory(dir / "mappa");
    ASSERT_EQ(::mkfifo((dir / "cso").c_str(), 0600), 0);
    // Each path with the reason expected for it. The last one does not exist and has an escape
    // byte in its name, so it also tests how the name is shown.
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {"/dev/zero", "ez egy eszköz, nem közönséges fájl"},
        {(dir / "mappa").string(), "ez egy mappa, nem fájl"},
        {(dir / "cso").string(), "ez egy csővezeték (FIFO), nem közönséges fájl"},
        {(dir / "nincs\x1b[2J.dat").string(), "a fájl nem található"}};
    const std::string out = " -o " + (dir / "ki.dat").string();
    for (const auto& [path, why] : inputs) {
        std::string shown = path;  // as the tool shows it: the escape byte escaped
        if (const auto esc = shown.find('\x1b'); esc != std::string::npos)
            shown.replace(esc, 1, "\\x1b");
        for (const std::string cmd :
             {"check ", "dump ", "build ", "import --format gift ", "export --format gift "}) {
            // The first letter tells the commands apart: build, import and export need an -o,
            // while check and dump take none.
            const bool writes = cmd[0] == 'b' || cmd[0] == 'i' || cmd[0] == 'e';
            const ToolRun r = Tool(cmd + "'" + path + "'" + (writes ? out : ""));
            EXPECT_EQ(r.status, 1) << cmd << path << r.out;
            EXPECT_NE(r.out.find(why), std::string::npos) << cmd << r.out;
            EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << cmd << r.out;
            const std::size_t first = r.out.find(shown);
            // This has to stop the test, because first + 1 would wrap round to 0 if the name were
            // not found, and the next search would prove nothing.
            ASSERT_NE(first, std::string::npos) << cmd << r.out;
            // Searching on from just after the first find shows that the name is not repeated, for
            // instance by a second message about the same file.
            EXPECT_EQ(r.out.find(shown, first + 1), std::string::npos) << cmd << r.out;
        }
    }
    EXPECT_FALSE(fs::exists(dir / "ki.dat"));
}

// A source saved by a Windows editor as "Unicode" (UTF-16 with its mark) or "ANSI" builds the
// same bank as its UTF-8 form; a broken one is refused, and an empty source is named.
TEST_F(ToolTest, BuildReadsWindowsEncodingsAndNamesAnEmptySource) {
    // The letters "ö" and "ő" exist in Windows-1250 too, so the same text can be saved in all
    // three encodings.
    const std::string text = "= Föld\r\n? Mi?\r\n+ igen ő\r\n";
    std::string utf16 = "\xFF\xFE";
    // There is no step in the loop's head, as a character takes one or more bytes of UTF-8. Each
    // is written as two bytes, low one first to match the mark FF FE, which is enough for
    // characters below U+10000, as here.
    for (std::size_t i = 0; i < text.size();) {
        const auto ch = vemsa::cp1250::DecodeUtf8(text, i);
        i += ch.length;
        utf16 += char(ch.cp & 0xFF);
        utf16 += char(ch.cp >> 8);
    }
    const auto out8 = dir / "8.dat", out16 = dir / "16.dat";
    ASSERT_EQ(Tool("build " + Write("8.txt", text).string() + " -o " + out8.string()).status, 0);
    const ToolRun r = Tool("build " + Write("16.txt", utf16).string() + " -o " + out16.string());
    ASSERT_EQ(r.status, 0) << r.out;
    // The banks must be equal byte for byte: neither the encoding nor its mark may leave a trace.
    EXPECT_EQ(Slurp(out16), Slurp(out8));
    // And one saved as "ANSI", Windows-1250.
    const auto ansi = dir / "ansi.dat";
    ASSERT_EQ(Tool("build " + Write("ansi.txt", vemsa::cp1250::FromUtf8(text).bytes).string() +
                   " -o " + ansi.string())
                  .status,
              0);
    EXPECT_EQ(Slurp(ansi), Slurp(out8));

    // Every UTF-16 unit takes two bytes, so one more byte leaves half a unit at the end.
    const ToolRun bad =
        Tool("build " + Write("bad.txt", utf16 + "x").string() + " -o " + out16.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("bad.txt: a fájl UTF-16 kódolású, de hibás"), std::string::npos)
        << bad.out;

    // These are the first bytes of a zip file, with the length given because of the zeros among
    // them. The contents decide, and the message tells a teacher that a workbook was given in
    // place of text.
    const ToolRun zip =
        Tool("build " + Write("t.xlsx", std::string("PK\x03\x04\x14\x00\x06\x00", 8)).string() +
             " -o " + (dir / "t.dat").string());
    EXPECT_EQ(zip.status, 1);
    EXPECT_NE(zip.out.find("t.xlsx: a fájl munkafüzet (zip), nem szöveg"), std::string::npos)
        << zip.out;

    // A comment and a topic without questions. This is a warning and not an error, so the status
    // stays 0.
    const ToolRun empty = Tool("build " + Write("ures.txt", "# semmi\n= T\n").string() + " -o " +
                               (dir / "ures.dat").string());
    EXPECT_EQ(empty.status, 0);
    EXPECT_NE(empty.out.find("ures.txt: figyelmeztetés: egyetlen kérdés sincs benne"),
              std::string::npos)
        << empty.out;
}
