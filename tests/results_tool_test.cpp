// `vemsa-bank results`: the table, CSV and XLSX with their stable columns, and its errors.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "results/results.h"
#include "tests/temp_dir.h"

using namespace vemsa::results;
using vemsa::test::RunShell;
using vemsa::test::Slurp;
using vemsa::test::TempDirTest;

namespace {

// Each test starts with a store of two finished tests in its own temporary folder and drives the
// built command-line tool on it as a separate process. What is checked is therefore the exit
// status, the standard output, and the files the tool leaves behind. The error stream goes to one
// file in that folder.
class ResultsToolTest : public TempDirTest {
  protected:
    ResultsToolTest() : TempDirTest("vemsa_results_tool_test") {}
    void SetUp() override {
        TempDirTest::SetUp();
        // The store is closed when SetUp returns, before a test lets the tool open the same file.
        Tar tar(Db());
        for (int i = 0; i < 2; ++i) {
            Rekord r;
            r.id = "id-" + std::to_string(i);
            // The loop counter is the last digit of the day, so the records start on 10 and 11
            // December. This holds for single-digit counters only.
            r.kezdet = "2026-12-1" + std::to_string(i) + "T10:00:00Z";
            r.veg = "2026-12-1" + std::to_string(i) + "T10:05:00Z";
            r.felhasznalo = "kati";
            // The name carries both the CSV separator and quotes, so every export that holds it
            // has to quote and escape it.
            r.nev = "Kovács; \"Kati\"";
            r.bank = "/b/Vemsa.dat";
            r.szint = "Kezdő";
            // A chosen topic with no question drawn, as records written before kept it.
            r.temak = {{0, "Földrajz", 1, 2, 50, "elégséges (2)"},
                       {2, "Kémia", 1, 1, 100, "jeles (5)"},
                       {3, "Másik", 0, 0, 0, "elégtelen (1)"}};
            // The totals agree with the questions below: two of three are right, and 2/3 rounds to
            // 67.
            r.jo = 2;
            r.ossz = 3;
            r.szazalek = 67;
            r.jegy = "közepes (3)";
            // Two questions belong to topic 0 and one to topic 2. The second has no tick, which
            // gives the exports an empty cell to write.
            r.kerdesek = {{0, 5, "h1", "Első\nsor", {"a", "b"}, "1", "1", true},
                          {0, 6, "h2", "Második", {"a", "b"}, "", "2", false},
                          {2, 9, "h3", "Harmadik", {"x"}, "1", "1", true}};
            tar.Rogzit(r);
        }
    }
    std::string Db() const { return (dir / "e.sqlite").string(); }
    // The shell splits args, so one string can hold the file and several options. Each run
    // overwrites the error file, so Err() tells about the last call only and has to be read before
    // the next one.
    vemsa::test::ShellRun Tool(const std::string& args) {
        return RunShell(std::string(VEMSA_BANK_TOOL) + " results " + args + " 2>" +
                        (dir / "err").string());
    }
    std::string Err() { return Slurp(dir / "err"); }
};

TEST_F(ResultsToolTest, TablesAndExportsWithStableColumns) {
    const auto table = Tool(Db());
    ASSERT_EQ(table.status, 0) << Err();
    // Position 0 means that the first line of the table begins with this column.
    EXPECT_EQ(table.out.substr(0, table.out.find('\n')).find("kezdés"), 0u);
    EXPECT_NE(table.out.find("Földrajz, Kémia"), std::string::npos);
    EXPECT_NE(table.out.find("2/3"), std::string::npos);
    EXPECT_NE(table.out.find("67%"), std::string::npos);

    // The row counts follow from SetUp: two records, each with three topics and three questions,
    // give 2, 6 and 6.
    struct Case {
        const char* per;
        const char* header;
        int rows;
    };
    const Case cases[] = {
        {"test",
         "azonosító;kezdés;befejezés;felhasználó;név;gép;bank;bank_sha256;szint;időkorlát_perc;"
         "idő_mp;lejárt;témakörök;jó;összes;százalék;jegy;szünet_mp;beiro;rogzitve;gep_cim;"
         "állapot",
         2},
        {"topic",
         "azonosító;kezdés;felhasználó;név;bank;szint;témakör_sorszám;témakör;jó;összes;"
         "százalék;jegy",
         6},
        {"question",
         "azonosító;kezdés;felhasználó;név;bank;sorszám;témakör;hely;kérdés_hash;"
         "kérdés;jelölt;helyes;jó",
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.per);
        const auto csv = Tool(Db() + " --per " + c.per + " --format csv");
        ASSERT_EQ(csv.status, 0) << Err();
        // With 0 as its last position, rfind looks at the very start only. The UTF-8 byte order
        // mark takes three bytes, which is why the header is cut from offset 3.
        ASSERT_EQ(csv.out.rfind("\xEF\xBB\xBF", 0), 0u);
        EXPECT_EQ(csv.out.substr(3, csv.out.find("\r\n") - 3), c.header);
        int lines = 0;
        // Every data row starts with an id right after a line end, so this counts rows and leaves
        // out the header. The bare newline inside a question's text has no CR before it and adds
        // nothing.
        for (std::size_t at = 0; (at = csv.out.find("\r\nid-", at)) != std::string::npos; ++at)
            ++lines;
        EXPECT_EQ(lines, c.rows);
        // A field with the separator or a quote is quoted, its quotes doubled.
        EXPECT_NE(csv.out.find(";\"Kovács; \"\"Kati\"\"\";"), std::string::npos);
    }
    // No question drawn: no percentage, no grade, in the table and the exports.
    const auto topics = Tool(Db() + " --per topic");
    ASSERT_EQ(topics.status, 0) << Err();
    EXPECT_NE(topics.out.find("Másik     0/0        nem volt kérdés  \n"), std::string::npos)
        << topics.out;
    EXPECT_EQ(topics.out.find("elégtelen"), std::string::npos) << topics.out;
    const auto topicCsv = Tool(Db() + " --per topic --format csv");
    // Topic numbers are exported from 1, so index 3 appears as 4. The note stands in the
    // percentage column and the grade after it stays empty.
    EXPECT_NE(topicCsv.out.find(";4;Másik;0;0;nem volt kérdés;\r\n"), std::string::npos)
        << topicCsv.out;
    // No format is given here, so it has to come from the file name's ending. The expected row is
    // the second question of the second record: place 6, no tick, key 2, and 0 for a wrong answer.
    const auto q = Tool(Db() + " --per question -o " + (dir / "k.csv").string());
    ASSERT_EQ(q.status, 0) << Err();
    EXPECT_NE(Slurp(dir / "k.csv")
                  .find("id-1;2026-12-11T10:00:00Z;kati;\"Kovács; \"\"Kati\"\"\";"
                        "/b/Vemsa.dat;2;Földrajz;6;h2;Második;;2;0\r\n"),
              std::string::npos);

    const auto x = Tool(Db() + " --per topic --format xlsx -o " + (dir / "t.xlsx").string());
    ASSERT_EQ(x.status, 0) << Err();
    // Reading a part that is not in the archive raises an exception in Python, so status 0 also
    // proves that both parts exist.
    const auto sheet = RunShell(
        "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
        "print(z.read('xl/worksheets/sheet1.xml').decode()); "
        "print(z.read('[Content_Types].xml').decode())\" " +
        (dir / "t.xlsx").string());
    ASSERT_EQ(sheet.status, 0);
    EXPECT_NE(sheet.out.find("<t xml:space=\"preserve\">témakör_sorszám</t>"), std::string::npos);
    // G is the seventh column, the topic's number. Row 1 is the header and row 2 the first topic,
    // so row 3 is Kémia, whose index 2 is written as 3.
    EXPECT_NE(sheet.out.find("<c r=\"G3\"><v>3</v></c>"), std::string::npos);  // Kémia is topic 3
    EXPECT_NE(sheet.out.find("Kovács; &quot;Kati&quot;"), std::string::npos);
    // One header and six topic rows end at row 7.
    EXPECT_NE(sheet.out.find("<row r=\"7\">"), std::string::npos);
    // Text, never a number cell that a spreadsheet would refuse.
    EXPECT_NE(sheet.out.find("<c r=\"K4\" t=\"inlineStr\"><is><t xml:space=\"preserve\">nem volt "
                             "kérdés</t>"),
              std::string::npos)
        << sheet.out;
}

TEST_F(ResultsToolTest, WrongInputsAreNamed) {
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    // Status 2 goes with a wrong command line, and 1 with a file that cannot be read or written.
    const Case cases[] = {
        {(dir / "nincs.sqlite").string(), 1, "nincs ilyen eredményfájl"},
        {dir.string(), 1, "nem közönséges fájl"},
        {Db() + " --per valami", 2, "--per"},
        {Db() + " --format ods", 2, "--format"},
        {Db() + " --format xlsx", 2, "fájlnév kell"},
        {Db() + " -o ki.txt", 2, "formátuma nem derül ki"},
        {Db() + " " + Db(), 2, "csak egy"},
        {Db() + " --format csv -o " + (dir / "nincs/ki.csv").string(), 1, "ki.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Tool(c.args).status, c.status);
        EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
    }
    Write("szemet.sqlite", std::string(5000, 'x'));
    EXPECT_EQ(Tool((dir / "szemet.sqlite").string()).status, 1);
    EXPECT_NE(Err().find("sérült"), std::string::npos) << Err();
    // Writing to /dev/full fails for want of space although opening it works, so the tool has to
    // notice that its output was lost. Tool() is not used because standard output itself is
    // redirected.
    EXPECT_EQ(RunShell(std::string(VEMSA_BANK_TOOL) + " results " + Db() + " > /dev/full").status,
              1);
}

// Every command refuses a file that is not a store of ours with the same message, and leaves
// it as it was: no tables added, no spool taken in, no trigger run.
TEST_F(ResultsToolTest, FilesNotOursAreRefusedByEveryCommandAndStayAsTheyAre) {
    // When store is set, the statement is run on a copy of the good store, so it alone is the
    // reason for the refusal. Otherwise it is run on a new, empty database.
    struct Case {
        const char* name;
        bool store;
        const char* sql;
        const char* says;
    };
    const Case cases[] = {
        {"another program's database", false, "CREATE TABLE jegyzet(x TEXT)",
         "nem a program eredményfájlja"},
        {"a trigger that raises a grade", true,
         "CREATE TRIGGER t AFTER INSERT ON eredmeny BEGIN"
         " UPDATE eredmeny SET jegy = 'jeles (5)'; END",
         "idegen trigger"},
        {"a newer version", true, "PRAGMA user_version=99", "újabb változata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string f = (dir / "f.sqlite").string();
        // The cases share one file name. A leftover database would make copy_file fail, and a
        // leftover spool would raise the record count checked at the end.
        std::filesystem::remove(f);
        std::filesystem::remove(f + ".spool");
        if (c.store) std::filesystem::copy_file(Db(), f);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        std::string error;
        Rekord r;
        r.id = "spool";
        // A record waits beside the database, so a command that took the spool in before checking
        // the file would show.
        ASSERT_TRUE(SpoolHozzafuz(f + ".spool", r, error));
        const std::string before = Slurp(f);
        EXPECT_EQ(Tool(f).status, 1);
        // Kept because the next run overwrites the error file, and both commands must say exactly
        // the same.
        const std::string said = Err();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(Tool("report " + f).status, 1);
        EXPECT_EQ(Err(), said);
        // Compared as a plain condition, so a failure does not print the whole binary file.
        EXPECT_TRUE(Slurp(f) == before);
        EXPECT_EQ(SpoolRekordok(f + ".spool").size(), 1u);
    }
}

// A workbook's times are dates a spreadsheet computes with, in the school's local time.
TEST_F(ResultsToolTest, WorkbookTimesAreDateCells) {
    const std::string x = (dir / "t.xlsx").string();
    // Built by hand because the time zone has to stand before the program's name. It makes the
    // expected local times independent of the machine's own setting.
    const auto run = RunShell("TZ=Europe/Budapest " + std::string(VEMSA_BANK_TOOL) + " results " +
                              Db() + " --format xlsx -o " + x + " 2>" + (dir / "err").string());
    ASSERT_EQ(run.status, 0) << Err();
    const auto parts = RunShell(
        "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
        // Every part well-formed XML.
        "import xml.dom.minidom as m; [m.parseString(z.read(n)) for n in z.namelist()]; "
        "print(z.read('xl/worksheets/sheet1.xml').decode()); "
        "print(z.read('xl/styles.xml').decode()); "
        "print(z.read('xl/_rels/workbook.xml.rels').decode()); "
        "print(z.read('[Content_Types].xml').decode())\" " +
        x);
    ASSERT_EQ(parts.status, 0);
    const std::string& o = parts.out;
    // 2026-12-10T10:00:00Z is 11:00 in Budapest: 46366 days from 1899-12-30 and 11/24 of one.
    EXPECT_NE(o.find("<c r=\"B2\" s=\"1\"><v>46366.4583333333</v></c>"), std::string::npos) << o;
    // The second record ends at 10:05 UTC, 11:05 in Budapest: 665 of 1440 minutes is 0.4618055556
    // of a day.
    EXPECT_NE(o.find("<c r=\"C3\" s=\"1\"><v>46367.4618055556</v></c>"), std::string::npos) << o;
    EXPECT_NE(o.find("<col min=\"2\" max=\"2\" width=\"21\" customWidth=\"1\"/>"),
              std::string::npos);
    // Style 1 is a date format, and the workbook names the styles part.
    EXPECT_NE(o.find("<numFmt numFmtId=\"164\" formatCode=\"yyyy\\.mm\\.dd\\.\\ hh:mm:ss\"/>"),
              std::string::npos)
        << o;
    EXPECT_NE(o.find("<xf numFmtId=\"164\""), std::string::npos);
    EXPECT_NE(o.find("Target=\"styles.xml\""), std::string::npos);
    EXPECT_NE(o.find("PartName=\"/xl/styles.xml\""), std::string::npos);
}

// Cells a spreadsheet would run as a formula are neutralised in every CSV export, and lists
// of answers are not taken for decimal numbers.
TEST_F(ResultsToolTest, CsvCellsAreNeverFormulasNorListsNumbers) {
    {
        // The block closes the store before the tool reads it. The id, user, name, bank and level
        // below each begin with a character that can start a formula.
        Tar tar(Db());
        Rekord r;
        r.id = "=id";
        r.kezdet = "2026-12-20T10:00:00Z";
        r.felhasznalo = "@kati";
        r.nev = "=cmd|' /C calc'!A0";
        r.bank = "+b";
        r.szint = "-1";
        r.temak = {{0, "=Földrajz", 1, 1, 100, "jeles (5)"}};
        r.jo = r.ossz = 1;
        r.szazalek = 100;
        r.jegy = "jeles (5)";
        r.kerdesek = {{0,
                       1,
                       "h9",
                       "=HYPERLINK(\"http://x\";\"katt\")",
                       {"+1", "-1", "\tx"},
                       "1,3",
                       "1,3",
                       true}};
        ASSERT_EQ(tar.Rogzit(r).hova, Iras::Adatbazis);
    }
    // A cell's start, after an opening quote; what a spreadsheet reads first.
    auto starts = [](const std::string& csv) {
        std::vector<std::string> out;
        bool quoted = false, start = true;
        for (std::size_t i = 0; i < csv.size(); ++i) {
            const char c = csv[i];
            if (start) {
                start = false;
                // An empty cell at the end of a line; a cell holding CR would be quoted.
                if (c == '\r') continue;
                if (c == '"') {
                    quoted = true;
                    out.push_back(csv.substr(i + 1, 2));
                    continue;
                }
                out.push_back(csv.substr(i, 2));
            }
            if (quoted) {
                // A doubled quote is a literal one, so both characters are skipped and the cell
                // stays open.
                if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                    ++i;
                else if (c == '"')
                    quoted = false;
            } else if (c == ';' || c == '\n') {
                start = true;
            }
        }
        return out;
    };
    const std::string report = (dir / "r.csv").string();
    ASSERT_EQ(Tool("report " + Db() + " --csv " + report).status, 0) << Err();
    const std::string exports[] = {Tool(Db() + " --per test --format csv").out,
                                   Tool(Db() + " --per topic --format csv").out,
                                   Tool(Db() + " --per question --format csv").out, Slurp(report)};
    int neutralised = 0;
    for (const auto& csv : exports) {
        for (const auto& cell : starts(csv)) {
            ASSERT_FALSE(cell.empty());
            EXPECT_EQ(std::string("=+-@\t\r").find(cell[0]), std::string::npos) << cell;
            neutralised += cell[0] == '\'';
        }
    }
    // The loop would also pass if the risky cells were missing from the exports, so the count
    // proves that they are there, with an apostrophe in front.
    EXPECT_GE(neutralised, 12);
    // The apostrophe goes inside the quotes, as the cell's first character. The list "1,3" gets a
    // space after its comma, since 1,3 is a number where the comma is the decimal sign.
    EXPECT_NE(exports[2].find(";\"'=HYPERLINK(\"\"http://x\"\";\"\"katt\"\")\";1, 3;1, 3;1\r\n"),
              std::string::npos)
        << exports[2];
    EXPECT_NE(exports[3].find(";'+1;"), std::string::npos) << exports[3];
    // The table on the terminal shows the texts as they are.
    EXPECT_NE(Tool(Db()).out.find("=cmd|' /C calc'!A0"), std::string::npos);
}

}  // namespace
