// The results store: the digest, vemsa.conf, the spool's line form, the database with its
// failures, and records that survive a kill at any moment.
#include "results/results.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "bank/scoring.h"
#include "bank/vemsa_conf.h"
#include "results/sha256.h"
#include "tests/bank_fixture.h"
#include "tests/regi_rekord.h"
#include "tests/temp_dir.h"

using namespace vemsa;
using namespace vemsa::results;
using vemsa::test::TempDirTest;

namespace {

// The 56-byte message matters for the padding: with the end marker and the 8-byte length it needs
// 65 bytes, one more than a 64-byte block, so a second block must be added.
TEST(Sha256Test, KnownDigests) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(Sha256Hex(in), want) << in.size();
    // Fed in uneven pieces, across block boundaries.
    Sha256 s;
    const std::string m(1000000, 'a');
    // The increment first moves on by the length just added and only then changes the step, which
    // runs 1, 2, up to 97 and then back to 1. The last substr is clipped at the end of the text,
    // so every byte is fed exactly once.
    for (std::size_t at = 0, step = 1; at < m.size(); at += step, step = step % 97 + 1)
        s.Add(std::string_view(m).substr(at, step));
    EXPECT_EQ(s.Hex(), cases[3].second);
}

class ConfTest : public TempDirTest {
  protected:
    ConfTest() : TempDirTest("vemsa_conf_test") {}
};

TEST_F(ConfTest, ReadsKnownKeysKeepsUnknownOnesAndTheUserWins) {
    std::filesystem::create_directories(dir / "sys/vemsa");
    std::filesystem::create_directories(dir / "user/vemsa");
    // Both keys stand in the system file and only results in the user's, so the merged settings
    // must show one overridden value and one inherited value.
    Write("sys/vemsa/vemsa.conf", "results=/srv/kozos.sqlite\nbank=/srv/Vemsa.dat\n");
    // The user's file packs the awkward forms together: a byte order mark, both comment signs, a
    // section line, a key in another case, blanks around the value with a carriage return, and a
    // line without an equals sign.
    Write("user/vemsa/vemsa.conf",
          "\xEF\xBB\xBF# megjegyzés\n[vemsa]\n; más megjegyzés\n  Results = sajat.sqlite  \r\n"
          "ismeretlen kulcs = marad\nsor egyenlőségjel nélkül\n");
    ::setenv("XDG_CONFIG_DIRS", (dir / "sys").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "user").c_str(), 1);
    // The folders are taken from the environment, so this has to run while both variables are set.
    // They are cleared before the first assertion, since an ASSERT that returns early would
    // otherwise leave them set for later tests.
    const conf::Beallitasok b = conf::Betolt().ertekek;
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(b.count("results"), 1u);
    EXPECT_EQ(b.at("results").ertek, "sajat.sqlite");
    EXPECT_EQ(b.at("results").sor, 4);
    EXPECT_EQ(b.at("bank").ertek, "/srv/Vemsa.dat");
    EXPECT_EQ(b.at("ismeretlen kulcs").ertek, "marad");
    // A relative path is the configuration folder's.
    EXPECT_EQ(HelyBeallitasbol("sajat.sqlite", b.at("results").fajl).utvonal,
              (dir / "user/vemsa/sajat.sqlite").string());
}

// The school's recording holds against a candidate's own file once the administrator locks
// it; a key before [zárolt] stays a default the user may change.
TEST_F(ConfTest, ALockedResultsKeyHoldsAgainstTheUsersFile) {
    std::filesystem::create_directories(dir / "sys/vemsa");
    std::filesystem::create_directories(dir / "user/vemsa");
    ::setenv("XDG_CONFIG_DIRS", (dir / "sys").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "user").c_str(), 1);
    // Each row gives the two files and the expected place. In the third row only bank comes after
    // [zárolt], so the user's off wins and the path is empty; in the fourth an unlocked off in the
    // system file is overridden by the user's path.
    const struct {
        const char *sys, *user;
        bool ki;
        const char* utvonal;
    } cases[] = {
        {"[zárolt]\nresults=/srv/kozos.sqlite\n", "results=off\n", false, "/srv/kozos.sqlite"},
        {"[zárolt]\nresults=/srv/kozos.sqlite\n", "results=~/sajat.sqlite\n", false,
         "/srv/kozos.sqlite"},
        {"results=/srv/kozos.sqlite\n[zárolt]\nbank=/srv/Vemsa.dat\n", "results=off\n", true, ""},
        {"results=off\n", "results=~/sajat.sqlite\n", false, "/home/valaki/sajat.sqlite"},
    };
    ::setenv("HOME", "/home/valaki", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sys) + "|" + c.user);
        // Both files are written anew for each row, so no setting carries over from the row
        // before.
        Write("sys/vemsa/vemsa.conf", c.sys);
        Write("user/vemsa/vemsa.conf", c.user);
        const Hely h = KonfiguraltHely();
        EXPECT_EQ(h.ki, c.ki);
        EXPECT_EQ(h.utvonal, c.utvonal);
    }
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("XDG_CONFIG_HOME");
}

// An absolute data folder in the environment decides the default place; without it the path is
// built from HOME. Any other value in the setting is taken as a path.
TEST(ResultsPlace, OffDefaultAndPaths) {
    ::setenv("XDG_DATA_HOME", "/adat", 1);
    EXPECT_EQ(AlapHely().utvonal, "/adat/vemsa/eredmenyek.sqlite");
    for (const char* off : {"off", "OFF", "ki", "0", "no"})
        EXPECT_TRUE(HelyBeallitasbol(off, "/e/v.conf").ki);
    // An empty value counts as the default, not as off, so a bare "results=" keeps recording on.
    for (const char* def : {"", "on", "default"})
        EXPECT_EQ(HelyBeallitasbol(def, "/e/v.conf").utvonal, "/adat/vemsa/eredmenyek.sqlite");
    EXPECT_EQ(HelyBeallitasbol("/x/y.sqlite", "/e/v.conf").utvonal, "/x/y.sqlite");
    ::setenv("HOME", "/home/valaki", 1);
    EXPECT_EQ(HelyBeallitasbol("~/e.sqlite", "/e/v.conf").utvonal, "/home/valaki/e.sqlite");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(AlapHely().utvonal, "/home/valaki/.local/share/vemsa/eredmenyek.sqlite");
}

// Builds a valid record whose texts hold what a line-based format finds hard: tabs, CR and LF,
// backslashes, an empty answer and accented letters. Each call takes a new id, so two samples are
// two different records to the store.
Rekord Minta(int questions = 3) {
    Rekord r;
    r.id = UjAzonosito();
    r.kezdet = "2026-12-16T10:00:00Z";
    r.veg = "2026-12-16T10:07:30Z";
    r.felhasznalo = "kati";
    r.nev = "Kovács Katalin";
    r.gep = "gep1";
    r.bank = "/usr/lib/vemsa/Vemsa.dat";
    r.bankSha256 = std::string(64, 'f');
    r.szint = "Haladó";
    r.idokorlatPerc = 10;
    // This agrees with the two times above: 7 minutes 30 seconds is 450 seconds.
    r.idoMp = 450;
    // The second topic has a total of 0, meaning nothing was drawn from it; the progress test
    // relies on that.
    r.temak = {{0, "Föld\trajz", 1, 2, 50, "elégséges (2)"},
               {2, "Tört\\énelem", 0, 0, 0, "elégtelen (1)"}};
    // Question 0 is left unmarked and wrong, the later ones are marked "1,3" and right. Each has
    // three answers, a number the row counts in the store tests depend on.
    for (int q = 0; q < questions; ++q)
        r.kerdesek.push_back({0,
                              7 + q,
                              std::string(64, '0' + q % 10),
                              "Melyik\r\nfolyó?\\n",
                              {"Tisza", "", "Ma\tros"},
                              q ? "1,3" : "",
                              "1,3",
                              q != 0});
    // The totals are fixed figures, not counted from the questions, so tests may only compare them
    // with what was put in.
    r.jo = 1;
    r.ossz = questions;
    r.szazalek = 33;
    r.jegy = "elégtelen (1)";
    return r;
}

// Compares two records through their spool lines, so a field counts as equal only as far as
// SpoolSor writes it; a new field must get into the line to be covered here.
void ExpectSame(const Rekord& a, const Rekord& b) {
    EXPECT_EQ(SpoolSor(a), SpoolSor(b));
}

TEST(Spool, RoundTripsAndRefusesEveryTornOrAlteredLine) {
    const Rekord r = Minta();
    const std::string line = SpoolSor(r);
    // The spool separates records by newlines, so the line breaks inside a question's text must be
    // escaped.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto back = SpoolOlvas(line);
    ASSERT_TRUE(back);
    ExpectSame(*back, r);
    EXPECT_EQ(back->kerdesek[0].valaszok[2], "Ma\tros");
    // Every proper prefix is tried, the empty one included, because a kill during an append can
    // cut the line after any byte.
    for (std::size_t n = 0; n < line.size(); ++n) EXPECT_FALSE(SpoolOlvas(line.substr(0, n))) << n;
    std::string altered = line;
    // Flipping one bit leaves the length as it was, so the refusal cannot come from a length check
    // alone.
    altered[40] ^= 1;
    EXPECT_FALSE(SpoolOlvas(altered));
}

// A line an earlier version left in a spool is read back whole, and the record is written
// to the same bytes.
TEST(Spool, ALineWrittenBeforeIsReadBackAndWrittenAlike) {
    const Rekord want = test::RegiRekord();
    // Writer and reader are each held to the same stored bytes. A round trip alone would still
    // pass if both changed together, and spools already on disk would then become unreadable.
    EXPECT_EQ(SpoolSor(want), test::kRegiSpoolSor);
    const auto r = SpoolOlvas(test::kRegiSpoolSor);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nev, want.nev);
    EXPECT_TRUE(r->lejart);
    EXPECT_EQ(r->idoMp, 450);
    ASSERT_EQ(r->temak.size(), 2u);
    EXPECT_EQ(r->temak[1].nev, want.temak[1].nev);
    EXPECT_EQ(r->temak[1].ossz, 1);
    ASSERT_EQ(r->kerdesek.size(), 2u);
    EXPECT_EQ(r->kerdesek[0].szoveg, want.kerdesek[0].szoveg);
    EXPECT_EQ(r->kerdesek[0].valaszok, want.kerdesek[0].valaszok);
    EXPECT_EQ(r->kerdesek[0].helyes, "1,3");
    EXPECT_FALSE(r->kerdesek[0].jo);
    EXPECT_EQ(r->kerdesek[1].hely, 12);
    EXPECT_TRUE(r->kerdesek[1].jo);
    EXPECT_EQ(SpoolSor(*r), test::kRegiSpoolSor);
}

// A record with a pause takes the later form of the line; one without keeps the form older
// programs read (above).
TEST(Spool, APauseTakesTheLaterFormAndComesBack) {
    Rekord r = test::RegiRekord();
    r.szunetMp = 75;
    const std::string line = SpoolSor(r);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // without scanning the line.
    EXPECT_EQ(line.rfind("vemsa-eredmeny-2\t", 0), 0u);
    const auto back = SpoolOlvas(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->szunetMp, 75);
    EXPECT_EQ(SpoolSor(*back), line);
    // A line in the earlier form has no pause to read, and the record must then show 0.
    EXPECT_EQ(SpoolOlvas(test::kRegiSpoolSor)->szunetMp, 0);
}

TEST(Record, FromTheEvaluatedBank) {
    // A plus before an answer marks it as right and a minus as wrong. The texts are in a
    // single-byte encoding, with \xF5 for ő, while the record must come out in UTF-8.
    Bank bank =
        test::Load(test::Source({"Egy", "Kett\xF5"}, {test::Q(0, "Els\xF5?", {"+a", "-b", "+c"}),
                                                      test::Q(1, "M\xE1sodik?", {"-x", "+y"}),
                                                      test::Q(0, "Harmadik?", {"+p"})}));
    // All three questions are drawn, so chance cannot decide which ones the test sees.
    Sorsol(bank, 3, KivalasztasLista({true, true}));
    // Question 1 answered right, question 2 wrongly, question 3 not at all.
    bank.Kerdesek[0].Jelolt[0] = bank.Kerdesek[0].Jelolt[2] = 1;
    bank.Kerdesek[1].Jelolt[0] = 1;
    const Eredmeny e = Ertekel(bank, KivalasztasLista({true, true}));
    const Rekord r = Osszeallit(bank, e);
    ASSERT_EQ(r.kerdesek.size(), 3u);
    // The marks are indexed from 0 in the bank but written from 1 in the record: Jelolt[0] and
    // Jelolt[2] become "1,3".
    EXPECT_EQ(r.kerdesek[0].jelolt, "1,3");
    EXPECT_EQ(r.kerdesek[0].helyes, "1,3");
    EXPECT_TRUE(r.kerdesek[0].jo);
    EXPECT_EQ(r.kerdesek[1].jelolt, "1");
    EXPECT_EQ(r.kerdesek[1].helyes, "2");
    EXPECT_FALSE(r.kerdesek[1].jo);
    EXPECT_EQ(r.kerdesek[2].jelolt, "");
    EXPECT_EQ(r.kerdesek[1].hely, 2);
    EXPECT_EQ(r.kerdesek[1].szoveg, "Második?");
    EXPECT_EQ(r.temak[1].nev, "Kettő");
    EXPECT_EQ(r.jo, e.osszesen.jo);
    EXPECT_EQ(r.szazalek, e.osszesen.szazalek);
    EXPECT_EQ(r.jegy, e.osszesen.jegy);
    // The hash follows the text, the answers and the key, and nothing else.
    auto hash = [](const Forras& f) {
        // One question is drawn from a bank of one, so at(0) is certain to be the question whose
        // hash is wanted.
        Bank b = test::Load(f);
        Sorsol(b, 1, KivalasztasLista({true}));
        return Osszeallit(b, Ertekel(b, KivalasztasLista({true}))).kerdesek.at(0).hash;
    };
    const std::string h = hash(test::Source({"T"}, {test::Q(0, "ab", {"+c"})}));
    EXPECT_EQ(h, hash(test::Source({"Más"}, {test::Q(0, "ab", {"+c"})})));
    // "ab" with "c" and "a" with "bc" give the same characters when joined, so the hash must also
    // take in where each text ends.
    EXPECT_NE(h, hash(test::Source({"T"}, {test::Q(0, "a", {"+bc"})})));
    EXPECT_NE(h, hash(test::Source({"T"}, {test::Q(0, "ab", {"-c"})})));
    EXPECT_NE(h, hash(test::Source({"T"}, {test::Q(0, "ab", {"+c", "-d"})})));
}

TEST(Record, ATopicWithNoQuestionDrawnIsNotFailed) {
    // Two topics chosen, one question drawn: the second topic had none.
    Bank bank = test::Load(test::Source(
        {"Egy", "M\xE1sik"}, {test::Q(0, "Els\xF5?", {"+a", "-b"}), test::Q(1, "X?", {"+x"})}));
    // The draw uses the first topic only while the evaluation below is given both. That makes the
    // empty second topic certain instead of leaving it to chance.
    Sorsol(bank, 1, KivalasztasLista({true, false}));
    const Rekord r = Osszeallit(bank, Ertekel(bank, KivalasztasLista({true, true})));
    ASSERT_EQ(r.temak.size(), 2u);
    EXPECT_EQ(r.temak[1].nev, "Másik");
    EXPECT_EQ(r.temak[1].ossz, 0);
    EXPECT_FALSE(r.temak[1].VoltKerdes());
    // A topic with every answer wrong would also have 0 percent, so the percentage cannot tell the
    // two apart; VoltKerdes and the empty grade do.
    EXPECT_EQ(r.temak[1].szazalek, 0);
    EXPECT_EQ(r.temak[1].jegy, "");
    EXPECT_TRUE(r.temak[0].VoltKerdes());
    EXPECT_NE(r.temak[0].jegy, "");
}

class StoreTest : public TempDirTest {
  protected:
    StoreTest() : TempDirTest("vemsa_results_test") {}
    // The fault and the timeout outlive a single Tar object, so they are put back here, where it
    // also happens after a test that stopped at a failed assertion.
    void TearDown() override {
        results_testing::SetWriteFault(nullptr);
        results_testing::SetBusyTimeout(2000);
        TempDirTest::TearDown();
    }
    // The two folders do not exist when a test begins, so opening the store must also create them.
    std::string Db() const { return (dir / "a/b/eredmenyek.sqlite").string(); }
    // Counts rows over a connection of its own, so the result does not depend on the store's
    // reading code. If the query cannot be prepared, the statement stays null, stepping it does
    // not return a row, and the result is -1.
    int Count(const std::string& table) {
        sqlite3* db = nullptr;
        sqlite3_open(Db().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &s, nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    }
};

TEST_F(StoreTest, RecordsReadsBackAndListsPerCandidate) {
    Tar tar(Db());
    ASSERT_TRUE(tar.Nyitva()) << tar.Hiba();
    const Rekord r = Minta();
    EXPECT_EQ(tar.Rogzit(r).hova, Iras::Adatbazis);
    Rekord other = Minta(1);
    other.felhasznalo = "jani";
    // This record is added second but starts a day earlier, so the list below can be in the right
    // order only if it is sorted by start time and not by insertion.
    other.kezdet = "2026-12-15T09:00:00Z";
    EXPECT_EQ(tar.Rogzit(other).hova, Iras::Adatbazis);
    const auto back = tar.Betolt(r.id);
    ASSERT_TRUE(back);
    ExpectSame(*back, r);
    const auto list = tar.Lista("kati");
    ASSERT_EQ(list.size(), 1u);
    // The list names every chosen topic, even the one from which nothing was drawn; the progress
    // below does not.
    EXPECT_EQ(list[0].temak, "Föld\trajz, Tört\\énelem");
    EXPECT_EQ(list[0].szazalek, 33);
    EXPECT_EQ(tar.Lista().size(), 2u);
    EXPECT_EQ(tar.Lista()[0].id, other.id);  // oldest first
    // The progress leaves out a topic of which nothing was drawn.
    const auto points = tar.Haladas("kati");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].tema, "Föld\trajz");
    // The same record again (a spooled copy) is not a second record.
    EXPECT_EQ(tar.Rogzit(r).hova, Iras::Adatbazis);
    // Two records with 3 + 1 = 4 questions and 4 × 3 = 12 answers; the repeated record has added
    // no rows to any of the three tables.
    EXPECT_EQ(Count("eredmeny"), 2);
    EXPECT_EQ(Count("kerdes"), 4);
    EXPECT_EQ(Count("valasz"), 12);
}

// A store the version before left (no pause column) is brought forward: its records read
// with no pause, and a new one keeps its pause.
TEST_F(StoreTest, AStoreFromBeforeThePauseIsBroughtForward) {
    const Rekord old = Minta();
    {
        // The store is closed at the end of this block, so the schema can be changed below without
        // another connection open on the file.
        Tar tar(Db());
        ASSERT_EQ(tar.Rogzit(old).hova, Iras::Adatbazis);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
    // Removing the column and setting the version number together makes the file look like the
    // older store. With only one of the two, the upgrade at opening would not be tested.
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE eredmeny DROP COLUMN szunet_mp; PRAGMA user_version=3",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Tar tar(Db());
    ASSERT_TRUE(tar.Nyitva()) << tar.Hiba();
    const auto back = tar.Betolt(old.id);
    ASSERT_TRUE(back);
    ExpectSame(*back, old);
    Rekord paused = Minta(1);
    paused.szunetMp = 75;
    ASSERT_EQ(tar.Rogzit(paused).hova, Iras::Adatbazis);
    EXPECT_EQ(tar.Betolt(paused.id)->szunetMp, 75);
}

TEST_F(StoreTest, AFailedWriteIsSpooledAndAddedOnceAtTheNextStart) {
    const Rekord a = Minta(), b = Minta(2);
    std::string spool;
    {
        Tar tar(Db());
        // The fault is set after opening, so the store itself is in order and just the writing of
        // records fails.
        results_testing::SetWriteFault("próba hiba");
        const Iras w = tar.Rogzit(a);
        EXPECT_EQ(w.hova, Iras::Spool);
        EXPECT_NE(w.uzenet.find("próba hiba"), std::string::npos);
        EXPECT_EQ(tar.Rogzit(b).hova, Iras::Spool);
        // The lines are copied now because the next opening takes them in and removes the file;
        // the copy is needed to offer the same spool twice.
        spool = test::Slurp(tar.SpoolUtvonal());
        results_testing::SetWriteFault(nullptr);
    }
    // A kill while appending left a torn line, and the spool is drained twice (the second
    // as if killed before the spool was removed).
    const std::string torn = SpoolSor(Minta()).substr(0, 100);
    // The torn piece comes first and ends in a newline, so the reader has to skip a bad line and
    // still take the two good ones after it.
    Write("a/b/eredmenyek.sqlite.spool", torn + "\n" + spool);
    for (int run = 0; run < 2; ++run) {
        Tar tar(Db());
        // The constructor has already emptied the spool by this point, and the unreadable line
        // does not keep the file in place.
        EXPECT_FALSE(std::filesystem::exists(tar.SpoolUtvonal()));
        ASSERT_TRUE(tar.Betolt(a.id));
        ExpectSame(*tar.Betolt(b.id), b);
        Write("a/b/eredmenyek.sqlite.spool", spool);
    }
    EXPECT_EQ(Count("eredmeny"), 2);
    // 3 + 2 = 5 questions after two drains of the same lines; a record already stored under its id
    // must not gain a second set of rows.
    EXPECT_EQ(Count("kerdes"), 5);
}

TEST_F(StoreTest, DatabasesItCannotWriteSendRecordsToTheSpool) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* says;
    };
    const Case cases[] = {
        {"damaged", [this] { Write("a/b/eredmenyek.sqlite", std::string(8192, 'x')); }, "sérült"},
        {"newer schema",
         [this] {
             // Setting the version writes the database header, which is enough to create a file
             // that is a valid database from a later version.
             sqlite3* db = nullptr;
             sqlite3_open(Db().c_str(), &db);
             sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "újabb változata"},
        {"a folder in its place", [this] { std::filesystem::create_directories(Db()); }, "nem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole folder goes, spool included, so the line read at the end can come only from
        // this case.
        std::filesystem::remove_all(dir / "a");
        std::filesystem::create_directories(dir / "a/b");
        c.prepare();
        Tar tar(Db());
        EXPECT_FALSE(tar.Nyitva());
        const Rekord r = Minta();
        const Iras w = tar.Rogzit(r);
        EXPECT_EQ(w.hova, Iras::Spool);
        EXPECT_NE(w.uzenet.find(c.says), std::string::npos) << w.uzenet;
        // SpoolOlvas takes a line without its newline, so the last byte is cut off. The rest
        // parses only if the spool holds exactly one record.
        EXPECT_TRUE(SpoolOlvas(
            test::Slurp(tar.SpoolUtvonal()).substr(0, test::Slurp(tar.SpoolUtvonal()).size() - 1)));
    }
}

TEST_F(StoreTest, ALockedDatabaseWaitsThenSpools) {
    // A short wait keeps the test quick; the lock is held throughout the write, so waiting longer
    // would not help.
    results_testing::SetBusyTimeout(50);
    // The store is opened before the lock is taken, so that the write meets it and not the
    // opening.
    Tar tar(Db());
    sqlite3* other = nullptr;
    sqlite3_open(Db().c_str(), &other);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Rekord r = Minta();
    const Iras w = tar.Rogzit(r);
    EXPECT_EQ(w.hova, Iras::Spool);
    EXPECT_NE(w.uzenet.find("zárolja"), std::string::npos) << w.uzenet;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The next write takes the spooled one along.
    EXPECT_EQ(tar.Rogzit(Minta()).hova, Iras::Adatbazis);
    // The spooled record is found without reopening the store, so a successful write must empty
    // the spool too, not just the constructor.
    EXPECT_TRUE(tar.Betolt(r.id));
}

TEST_F(StoreTest, NoFolderForEitherKeepsNothingButSaysWhy) {
    // A file where the folder should be: unwritable even for root.
    Write("a", "");
    Tar tar(Db());
    // The spool lies beside the database, so the same obstacle stops both and the only thing left
    // is to report it.
    const Iras w = tar.Rogzit(Minta());
    EXPECT_EQ(w.hova, Iras::Sehova);
    EXPECT_FALSE(w.uzenet.empty());
}

// A program recording in a loop is killed at random moments; every record it acknowledged
// is then present, complete and once, and nothing half-written is.
TEST_F(StoreTest, KilledAtAnyMomentEveryRecordIsWholeOrAbsent) {
    // The seed fixes the list of delays, but the point the helper has reached at each kill still
    // varies with the machine's load.
    std::mt19937 rng(12345);
    std::set<std::string> acknowledged;
    // All rounds use the same database, so each helper starts on whatever the previous kill left
    // behind.
    for (int round = 0; round < 25; ++round) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        // The child sends its standard output into the pipe and becomes the helper. The exit with
        // 127 is reached only if that fails, and it skips the test program's own exit handlers.
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execl(VEMSA_KILL_HELPER, VEMSA_KILL_HELPER, Db().c_str(), "40", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        // The delay is between 20 and 169 ms, so kills fall both early and well into the
        // recording.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 150));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A helper that ended by itself, for example with 127 because it could not be started,
        // would make the round prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper stopped by itself: " << status;
        std::string ids;
        char buf[4096];
        // What the helper wrote before the kill is still in the pipe. The loop ends because the
        // parent has closed its writing end and the child's went with the process; otherwise read
        // would block.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) ids.append(buf, std::size_t(n));
        ::close(out[0]);
        // Only whole lines were acknowledged.
        for (std::size_t at = 0, nl; (nl = ids.find('\n', at)) != std::string::npos; at = nl + 1)
            acknowledged.insert(ids.substr(at, nl - at));
    }
    // Without enough acknowledged records the checks below would pass on an almost empty store.
    ASSERT_GT(acknowledged.size(), 10u);
    Tar tar(Db());
    ASSERT_TRUE(tar.Nyitva()) << tar.Hiba();
    EXPECT_FALSE(std::filesystem::exists(tar.SpoolUtvonal()));
    for (const auto& id : acknowledged) EXPECT_TRUE(tar.Betolt(id)) << id;
    // Every record present is whole: its topics, its 40 questions and their answers.
    sqlite3* db = nullptr;
    sqlite3_open(Db().c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT e.id, (SELECT count(*) FROM tema WHERE eredmeny = e.id),"
                       " (SELECT count(*) FROM kerdes WHERE eredmeny = e.id),"
                       " (SELECT count(*) FROM valasz WHERE eredmeny = e.id) FROM eredmeny e",
                       -1, &s, nullptr);
    int records = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++records;
        EXPECT_EQ(sqlite3_column_int(s, 1), 2);
        EXPECT_EQ(sqlite3_column_int(s, 2), 40);
        // 40 questions with two answers each make 80 rows; any other number would mean that part
        // of a record had been committed.
        EXPECT_EQ(sqlite3_column_int(s, 3), 80);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    // At most one record per round was written but not yet acknowledged when the kill came.
    EXPECT_GE(records, int(acknowledged.size()));
    // The upper bound is one unacknowledged record for each of the 25 rounds.
    EXPECT_LE(records, int(acknowledged.size()) + 25);
}

// Runs SQL on a file as another program would, bypassing the store.
void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << msg;
    sqlite3_free(msg);
    sqlite3_close(db);
}

// A file that is not a store of ours, or one of a newer version, is refused alike by the
// program's own store, by a reader and by the report's connection: nothing stored in it
// runs, nothing is converted, and its spool waits.
TEST_F(StoreTest, FilesNotOursAreRefusedAlikeAndNeverChanged) {
    struct Case {
        const char* name;
        bool store;  // a store of ours, then changed
        const char* sql;
        const char* says;
    };
    // The expected texts also pin the order of the checks: the endless view has to be recognised
    // from the schema, because a query that reads it through would never finish.
    const Case cases[] = {
        {"another program's database", false,
         "CREATE TABLE jegyzet(x TEXT); INSERT INTO jegyzet VALUES('a')",
         "nem a program eredményfájlja (más adatbázis"},
        {"our tables without our version", true, "PRAGMA user_version=0",
         "nem a program eredményfájlja (más adatbázis"},
        {"a trigger that changes a grade", true,
         "CREATE TRIGGER t AFTER INSERT ON eredmeny BEGIN"
         " UPDATE eredmeny SET jegy = 'jeles (5)'; END",
         "idegen trigger van benne: t"},
        {"the results an endless view", true,
         "DROP TABLE eredmeny; CREATE VIEW eredmeny AS WITH RECURSIVE n(i) AS"
         " (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i AS id FROM n",
         "idegen nézet van benne: eredmeny"},
        {"a newer version", true, "PRAGMA user_version=99", "újabb változata írta (99."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "a");
        std::filesystem::create_directories(dir / "a/b");
        if (c.store) {
            // The store is closed before the SQL below changes it, so the next opening meets the
            // altered file afresh.
            Tar tar(Db());
            ASSERT_EQ(tar.Rogzit(Minta()).hova, Iras::Adatbazis);
        }
        Sql(Db(), c.sql);
        std::string error;
        ASSERT_TRUE(SpoolHozzafuz(Db() + ".spool", Minta(), error)) << error;
        ::chmod(Db().c_str(), 0644);
        // The bytes are taken after the last deliberate change, so any difference found later
        // comes from the opening attempts.
        const std::string before = test::Slurp(Db());
        {
            Tar own(Db());
            EXPECT_FALSE(own.Nyitva());
            EXPECT_NE(own.Hiba().find(c.says), std::string::npos) << own.Hiba();
            const Iras w = own.Rogzit(Minta());
            EXPECT_EQ(w.hova, Iras::Spool);
            EXPECT_TRUE(w.tartos);
            Tar read(Db(), Nyitas::Olvasas);
            EXPECT_FALSE(read.Nyitva());
            // The same text is expected from all three ways in, so a change to one check must
            // reach the others as well.
            EXPECT_EQ(read.Hiba(), own.Hiba());
            EXPECT_EQ(OlvasoKapcsolat(Db(), error), nullptr);
            EXPECT_EQ(error, own.Hiba());
        }
        // Comparing inside EXPECT_TRUE keeps the whole binary file out of the output when it
        // fails.
        EXPECT_TRUE(test::Slurp(Db()) == before);
        struct stat st {};
        ASSERT_EQ(::stat(Db().c_str(), &st), 0);
        // The permissions stay as they were too: only a store recognised as ours is narrowed at
        // opening, as a later test shows.
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        // One line was waiting and one came from the refused write above; neither may be taken in
        // or lost.
        EXPECT_EQ(SpoolRekordok(Db() + ".spool").size(), 2u);
    }
}

// A file that is only read is not changed, not even an older store of ours, and the spool
// beside it stays for its owner's program.
TEST_F(StoreTest, ReadingChangesNothingAndTakesNoSpool) {
    const Rekord a = Minta(), b = Minta(2);
    {
        Tar tar(Db());
        ASSERT_EQ(tar.Rogzit(a).hova, Iras::Adatbazis);
    }
    // The file is now in the older form, which a normal opening would convert. A reader has to
    // cope with the absent column instead.
    Sql(Db(), "ALTER TABLE eredmeny DROP COLUMN szunet_mp; PRAGMA user_version=3");
    std::string error;
    ASSERT_TRUE(SpoolHozzafuz(Db() + ".spool", b, error)) << error;
    const std::string before = test::Slurp(Db());
    {
        Tar read(Db(), Nyitas::Olvasas);
        ASSERT_TRUE(read.Nyitva()) << read.Hiba();
        // Only the stored record is listed; the one waiting in the spool does not show up for a
        // reader.
        ASSERT_EQ(read.Lista().size(), 1u);
        ExpectSame(*read.Betolt(a.id), a);
        // A reader does not fall back to the spool either, which the count of one line at the end
        // confirms.
        EXPECT_EQ(read.Rogzit(b).hova, Iras::Sehova);
        sqlite3* db = OlvasoKapcsolat(Db(), error);
        ASSERT_TRUE(db) << error;
        // The connection itself must refuse changes, since whoever holds it can run any SQL on it.
        EXPECT_NE(sqlite3_exec(db, "DELETE FROM eredmeny", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    EXPECT_TRUE(test::Slurp(Db()) == before);
    EXPECT_EQ(SpoolRekordok(Db() + ".spool").size(), 1u);
}

TEST_F(StoreTest, AStoreAndItsCompanionsAreTheOwnersOrAGroupFoldersGroups) {
    // This common mask takes the write bit from the group, so a mode of 0660 can come about only
    // if the store sets it explicitly.
    const mode_t umask = ::umask(022);
    // Returns -1 for a missing file, so a companion that was never created fails the comparison
    // instead of being passed over.
    auto mode = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    struct Case {
        const char* name;
        const char* folder;
        int folderMode;
        int want;
    };
    // The editor's publishing leaves the data folder 0755; an administrator's group folder
    // is setgid and writable by the group.
    const Case cases[] = {{"a folder others can read", "a/b", 0755, 0600},
                          {"a group folder", "g", 02770, 0660}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(dir / c.folder);
        // The mode is set separately because chmod, unlike creating the folder, is not reduced by
        // the mask.
        ASSERT_EQ(::chmod((dir / c.folder).c_str(), mode_t(c.folderMode)), 0);
        const std::string db = (dir / c.folder / "e.sqlite").string();
        Tar tar(db);
        ASSERT_EQ(tar.Rogzit(Minta()).hova, Iras::Adatbazis);
        // The companions are looked at while the store is still open, since SQLite normally
        // removes them when the last connection closes.
        for (const char* tag : {"", "-wal", "-shm"}) EXPECT_EQ(mode(db + tag), c.want) << tag;
    }
    // A store an earlier version made readable by everyone is narrowed at its next opening.
    { Tar tar(Db()); }
    ::chmod(Db().c_str(), 0644);
    Tar tar(Db());
    EXPECT_EQ(mode(Db()), 0600);
    ::umask(umask);
}

// A field far beyond what a record holds is refused, one beyond the text limits is cut.
TEST_F(StoreTest, FieldsBeyondTheLimitsAreCutOrRefused) {
    Rekord r = Minta();
    r.kerdesek[0].szoveg = std::string(10000, 'k');
    r.kerdesek[0].valaszok[0] = std::string(3000, 'v');
    {
        Tar tar(Db());
        // Cutting a text does not count as a failure: the write reports the database, and the
        // shortened text shows only on reading back.
        ASSERT_EQ(tar.Rogzit(r).hova, Iras::Adatbazis);
        const auto back = tar.Betolt(r.id);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kerdesek[0].szoveg, std::string(4000, 'k'));
        EXPECT_EQ(back->kerdesek[0].valaszok[0], std::string(1000, 'v'));
    }
    // The SQL repeats one character 20,000,000 times, which is over 16 MB. It goes past the store
    // because recording would have cut the text to 4000.
    Sql(Db(), "UPDATE kerdes SET szoveg = printf('%.*c', 20000000, 'x') WHERE sorszam = 2");
    Tar read(Db(), Nyitas::Olvasas);
    read.Mind();
    EXPECT_NE(read.Hiba().find("hosszabb 16 MB-nál"), std::string::npos) << read.Hiba();
}

// A damaged store says so, keeps what comes in for it, and a repair brings back what can be
// read into a new file, the damaged one kept; the spool then gets in.
TEST_F(StoreTest, ADamagedStoreIsRepairedIntoANewFileKeepingTheOld) {
    std::vector<Rekord> rs;
    {
        Tar tar(Db());
        // Many records spread the rows over many pages, so losing one page costs a few records and
        // not most of them.
        for (int i = 0; i < 300; ++i) {
            Rekord r = Minta();
            r.kerdesek[0].valaszok[0] = "válasz-" + std::to_string(i);
            ASSERT_EQ(tar.Rogzit(r).hova, Iras::Adatbazis);
            rs.push_back(r);
        }
    }
    // The page of the last records' rows is lost: what is written next would go there.
    std::string bytes = test::Slurp(Db());
    // The id directly followed by the start time is searched for because a row's values lie side
    // by side in the file. Dividing and multiplying by the page size rounds down to the page's
    // first byte: offset 10000 would give 8192.
    const std::size_t page = 4096,
                      at = bytes.find(rs.back().id + "2026-12-16T10:00:00Z") / page * page;
    // Page 0 holds the database header; destroying it would test an unrecognisable file instead of
    // a damaged one.
    ASSERT_GT(at, 0u);
    bytes.replace(at, page, std::string(page, 'Z'));
    Write("a/b/eredmenyek.sqlite", bytes);
    const Rekord waiting = Minta(1);
    std::string error;
    ASSERT_TRUE(SpoolHozzafuz(Db() + ".spool", waiting, error)) << error;
    {
        Tar tar(Db());
        tar.Mind();
        // Once the damage is known, new records go to the spool even though part of the database
        // can still be read.
        EXPECT_EQ(tar.Rogzit(Minta(2)).hova, Iras::Spool);
        EXPECT_NE(tar.Hiba().find("sérült"), std::string::npos) << tar.Hiba();
        EXPECT_NE(tar.Hiba().find("vemsa-bank results repair " + Db()), std::string::npos);
        EXPECT_TRUE(tar.Tartos());
    }
    // The line added before opening and the one just refused by the database are both still
    // waiting.
    EXPECT_EQ(SpoolRekordok(Db() + ".spool").size(), 2u);

    const Javitas j = Tar::Javit(Db());
    ASSERT_TRUE(j.ok) << j.uzenet;
    // Some records must be lost with the page, but fewer than 50 of the 300.
    EXPECT_GT(j.rekordok, 250);
    EXPECT_LT(j.rekordok, 300);
    // The path in regi leads to the damaged file, kept byte for byte, so another attempt at
    // recovery remains possible.
    EXPECT_TRUE(test::Slurp(j.regi) == bytes);
    Tar tar(Db());
    ASSERT_TRUE(tar.Nyitva()) << tar.Hiba();
    const auto all = tar.Mind();
    EXPECT_TRUE(tar.Hiba().empty()) << tar.Hiba();
    // Opening the repaired store takes in the two spooled records on top of those the repair
    // brought back.
    EXPECT_EQ(int(all.size()), j.rekordok + 2);
    ExpectSame(*tar.Betolt(rs[0].id), rs[0]);
    ExpectSame(*tar.Betolt(waiting.id), waiting);
}

}  // namespace
