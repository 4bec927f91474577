// What the answers tell the teacher: the item analysis against a published worked example,
// the flags, changed questions kept apart, the file read in one pass giving what whole
// records give, and `vemsa-bank results report` with its exports and errors.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "bank/loader.h"
#include "bank/writer.h"
#include "results/jelentes.h"
#include "results/sha256.h"
#include "tests/temp_dir.h"

using namespace vemsa::results;
using vemsa::test::RunShell;
using vemsa::test::Slurp;
using vemsa::test::TempDirTest;

namespace {

// Tests of two-answer questions "q1".."qN" (answer 1 right), one per row of 0/1 item scores.
std::vector<Rekord> Tesztek(const std::vector<std::string>& sorok,
                            const std::vector<std::string>& nevek = {}) {
    std::vector<Rekord> rs;
    for (std::size_t i = 0; i < sorok.size(); ++i) {
        Rekord r;
        r.id = "t" + std::to_string(i);
        r.kezdet =
            "2026-10-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "T08:00:00Z";
        r.felhasznalo = "u" + std::to_string(i);
        r.nev = i < nevek.size() ? nevek[i] : "";
        r.temak = {{0, "Témakör", 0, 0, 0, ""}};
        for (std::size_t q = 0; q < sorok[i].size(); ++q) {
            const bool jo = sorok[i][q] == '1';
            r.kerdesek.push_back({0,
                                  std::int64_t(q + 1),
                                  "q" + std::to_string(q + 1),
                                  "Kérdés " + std::to_string(q + 1),
                                  {"a", "b"},
                                  jo ? "1" : "2",
                                  "1",
                                  jo});
            r.jo += jo;
        }
        r.ossz = std::int32_t(sorok[i].size());
        r.temak[0].jo = r.jo;
        r.temak[0].ossz = r.ossz;
        rs.push_back(std::move(r));
    }
    return rs;
}

const KerdesStat& Kerdes(const Jelentes& j, const std::string& hash) {
    for (const auto& k : j.kerdesek)
        if (k.hash == hash) return k;
    throw std::runtime_error("no question " + hash);
}

// "Item Analysis Worksheet" (studylib.net, document 25270846; no author or year given): ten
// students, ten items, listed from high to low; its answer table gives, per item, the upper
// and the lower half's number right, the difficulty p and the discrimination D = (U - L) / 5.
// The corrected point-biserial is not in that source: computed here by hand with
// r = (M_p - M_q) / s_y * sqrt(p q) (Crocker & Algina, Introduction to Classical and Modern
// Test Theory, 1986, ch. 14), y the rest score (total without the item), s_y its population
// deviation. Item 9: right by Joe (rest 9), Hannah (4), Anita (2): M_p = 5.0; wrong by the
// other seven, rests 9,7,7,7,6,6,5: M_q = 6.714; s_y = 2.040; p = .3:
// r = -1.714 / 2.040 * 0.458 = -0.385.
const std::vector<std::string> kMunkalap = {
    "1111111111",  // Joe 100
    "1111111101",  // Dave 90
    "1101111100",  // Sujie 70
    "0111110101",  // Darrell 70
    "1110111001",  // Eliza 70
    "1110110100",  // Zoe 60
    "0110110101",  // Grace 60
    "0111001010",  // Hannah 50
    "1110100001",  // Ricky 50
    "0100010010",  // Anita 30
};

TEST(ItemAnalysis, MatchesThePublishedWorkedExample) {
    JelentesBeallitas b;
    b.csoportArany = 0.5;  // the worksheet's halves
    const Jelentes j = Keszit(Tesztek(kMunkalap), b);
    EXPECT_EQ(j.tesztek, 10);
    EXPECT_EQ(j.csoportMeret, 5);
    struct Case {
        int item, upper, lower;
        double p, d;
        std::optional<double> r;  // by hand, see above
    };
    const Case cases[] = {
        {1, 4, 2, .60, .4, 0.3122},  {2, 5, 5, 1.0, 0, std::nullopt}, {3, 4, 4, .80, 0, 0.1954},
        {4, 4, 1, .50, .6, 0.3586},  {5, 5, 3, .80, .4, 0.5071},      {6, 5, 3, .80, .4, 0.1954},
        {7, 4, 1, .50, .6, 0.3586},  {8, 4, 2, .60, .4, 0.4480},      {9, 1, 2, .30, -.2, -0.3852},
        {10, 4, 2, .60, .4, 0.3122},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const KerdesStat& k = Kerdes(j, "q" + std::to_string(c.item));
        EXPECT_EQ(k.kihuzva, 10);
        EXPECT_EQ(k.felsoJo, c.upper);
        EXPECT_EQ(k.alsoJo, c.lower);
        EXPECT_NEAR(k.konnyuseg, c.p, 1e-12);
        ASSERT_TRUE(k.diszkrim);
        EXPECT_NEAR(*k.diszkrim, c.d, 1e-12);
        ASSERT_EQ(k.pontBiszer.has_value(), c.r.has_value());
        if (c.r) {
            EXPECT_NEAR(*k.pontBiszer, *c.r, 5e-5);
        }
        // The wrong answer is the one ticked by those who missed it.
        EXPECT_EQ(k.valaszok[0].mind, k.jo);
        EXPECT_EQ(k.valaszok[1].mind, 10 - k.jo);
        EXPECT_EQ(k.valaszok[0].felso, c.upper);
        EXPECT_EQ(k.valaszok[1].also, 5 - c.lower);
    }
    // The class: mean 65 %, population deviation 19.10 points.
    EXPECT_NEAR(j.atlag, 65.0, 1e-9);
    EXPECT_NEAR(j.szoras, std::sqrt(365.0), 1e-9);
}

TEST(ItemAnalysis, KelleysGroupsAreTheBestAndWorstTwentySevenPercent) {
    // Of ten, 2.7 rounds to three: Joe, Dave and the first listed of the three at 70 (Sujie);
    // Anita, Hannah and Ricky. Item 1: upper 3/3, lower 1/3 (by hand).
    const Jelentes j = Keszit(Tesztek(kMunkalap), {});
    EXPECT_EQ(j.csoportMeret, 3);
    const KerdesStat& k = Kerdes(j, "q1");
    EXPECT_EQ(k.felsoN, 3);
    EXPECT_EQ(k.felsoJo, 3);
    EXPECT_EQ(k.alsoN, 3);
    EXPECT_EQ(k.alsoJo, 1);
    EXPECT_NEAR(*k.diszkrim, 2.0 / 3.0, 1e-12);
    // One test has no groups.
    EXPECT_FALSE(Kerdes(Keszit(Tesztek({"10"}), {}), "q1").diszkrim);
}

TEST(ItemAnalysis, FlagsNeedTenDrawsAndNameTheFault) {
    // Twenty tests of five questions: q1 keyed wrong (only the four weakest get it
    // "right"), q2 everybody right, q3 ordinary; q4 has an answer never ticked.
    std::vector<std::string> sorok;
    for (int i = 0; i < 20; ++i) {
        const char jobb = i < 16 ? '1' : '0';
        sorok.push_back({i >= 16 ? '1' : '0', '1', jobb, '1', jobb});
    }
    auto rs = Tesztek(sorok);
    for (auto& r : rs) {
        // Two good answers on q4, both always ticked: the third, wrong one never is.
        auto& q = r.kerdesek[3];
        q.valaszok = {"a", "b", "c"};
        q.helyes = q.jelolt = "1,2";
    }
    const Jelentes j = Keszit(rs, {});
    EXPECT_EQ(Kerdes(j, "q1").jelzesek, unsigned(kHibasKulcs));
    EXPECT_EQ(Kerdes(j, "q2").jelzesek, unsigned(kMindenkiTudja | kNemJelolt));
    EXPECT_EQ(Kerdes(j, "q3").jelzesek, 0u);
    EXPECT_EQ(Kerdes(j, "q4").jelzesek, unsigned(kMindenkiTudja | kNemJelolt));
    EXPECT_EQ(JelzesSzovegek(Kerdes(j, "q1")),
              std::vector<std::string>{"Lehet, hogy hibás a megoldókulcs"});
    EXPECT_EQ(
        JelzesSzovegek(Kerdes(j, "q4")),
        (std::vector<std::string>{"A 3. választ senki sem jelöli", "Mindenki jól válaszol rá"}));
    EXPECT_EQ(JelzesSzovegek(Kerdes(j, "q2"))[0], "A 2. választ senki sem jelöli");

    rs.resize(9);
    for (const auto& k : Keszit(rs, {}).kerdesek) EXPECT_EQ(k.jelzesek, 0u) << k.hash;
}

vemsa::Forras Bank() {
    vemsa::Forras f;
    f.temak = {{"F\xF6ldrajz", 0}, {"K\xE9mia", 0}};
    f.kerdesek = {{0, "F\xF5v\xE1ros?", {{1, "Budapest"}, {0, "Szeged"}}},
                  {1, "V\xEDz?", {{1, "H2O"}, {0, "CO2"}, {0, "NaCl"}}}};
    f.SzamolDb();
    return f;
}

TEST(ItemAnalysis, ResultsOfAChangedQuestionAreKeptApart) {
    const vemsa::Forras bank = Bank();
    std::vector<Rekord> rs = Tesztek({"11", "10", "01"});
    for (auto& r : rs) {
        r.kerdesek[0].hash = KerdesHash(bank.kerdesek[0]);
        r.kerdesek[0].hely = 1;
        // The second question as it was before an edit.
        r.kerdesek[1].hash = "regi";
        r.kerdesek[1].hely = 2;
        r.kerdesek[1].szoveg = "Víz régen?";
    }
    rs[2].kerdesek[1].hash = KerdesHash(bank.kerdesek[1]);
    rs[2].kerdesek[1].valaszok = {"H2O", "CO2", "NaCl"};
    JelentesBeallitas b;
    b.bank = &bank;
    const Jelentes j = Keszit(rs, b);
    ASSERT_EQ(j.kerdesek.size(), 3u);
    EXPECT_EQ(j.kerdesek[0].hash, KerdesHash(bank.kerdesek[0]));
    EXPECT_EQ(j.kerdesek[0].szoveg, "Főváros?");
    EXPECT_EQ(j.kerdesek[0].tema, "Földrajz");
    EXPECT_EQ(j.kerdesek[0].bankIndex, 0);
    EXPECT_EQ(j.kerdesek[1].bankIndex, 1);
    EXPECT_EQ(j.kerdesek[1].kihuzva, 1);  // only the test that drew it as it is now
    EXPECT_EQ(j.kerdesek[1].valaszok.size(), 3u);
    EXPECT_FALSE(j.kerdesek[1].megvaltozott);
    EXPECT_TRUE(j.kerdesek[2].megvaltozott);
    EXPECT_EQ(j.kerdesek[2].kihuzva, 2);
    EXPECT_EQ(j.kerdesek[2].bankIndex, -1);
    EXPECT_EQ(j.kerdesek[2].szoveg, "Víz régen?");
    // Without the bank nothing can be called changed.
    for (const auto& k : Keszit(rs, {}).kerdesek) EXPECT_FALSE(k.megvaltozott);
}

// One test of a bank's file: `sha`, at `path`, its questions by hash, all right or all wrong.
Rekord BankTeszt(const std::string& id, const std::string& sha, const std::string& path,
                 const std::vector<std::string>& hashek, bool jo) {
    Rekord r = Tesztek({std::string(hashek.size(), jo ? '1' : '0')}).front();
    r.id = id;
    r.felhasznalo = r.nev = "jelolt";
    r.bank = path;
    r.bankSha256 = sha;
    for (std::size_t i = 0; i < hashek.size(); ++i) r.kerdesek[i].hash = hashek[i];
    return r;
}

// The file now (0 %), a candidate's own bank (100 %), an earlier version with one question
// edited since, a still earlier one known only through that version's questions, and a bank
// that borrowed one of this bank's questions among three of its own.
std::vector<Rekord> Valtozatok(const vemsa::Forras& bank) {
    const std::string h0 = KerdesHash(bank.kerdesek[0]), h1 = KerdesHash(bank.kerdesek[1]);
    return {
        BankTeszt("a", "A", "/srv/A.dat", {h0, h1}, false),
        BankTeszt("b", "B", "/home/x/B.dat", {"x1", "x2"}, true),
        BankTeszt("a0", "A0", "/srv/A.dat", {h0, "regi1"}, false),
        BankTeszt("a00", "A00", "/srv/A.dat", {"regi1", "regi0"}, false),
        BankTeszt("c", "C", "/srv/C.dat", {"c1", h0, "c2", "c3"}, true),
    };
}

TEST(ItemAnalysis, AReportWithABankCountsOnlyThatBanksTests) {
    const vemsa::Forras bank = Bank();
    const std::vector<Rekord> rs = Valtozatok(bank);
    const std::string h0 = KerdesHash(bank.kerdesek[0]);
    JelentesBeallitas b;
    b.bank = &bank;
    b.bankSha256 = "A";
    for (bool fajlNelkul : {false, true}) {
        SCOPED_TRACE(fajlNelkul);
        // The editor's bank not yet saved has no file's hash: its questions alone decide.
        if (fajlNelkul) b.bankSha256.clear();
        const Jelentes j = Keszit(rs, b);
        EXPECT_EQ(j.tesztek, 3);
        EXPECT_EQ(j.masBankbol, 2);
        EXPECT_DOUBLE_EQ(j.atlag, 0.0);
        ASSERT_EQ(j.jeloltek.size(), 1u);
        EXPECT_EQ(j.jeloltek[0].tesztek, 3);
        for (const auto& k : j.kerdesek) {
            EXPECT_NE(k.hash.substr(0, 1), "x");
            EXPECT_NE(k.hash.substr(0, 1), "c");
        }
        EXPECT_EQ(Kerdes(j, h0).kihuzva, 2);
    }
    // A hash or a path picks a bank; the others are counted as left out.
    JelentesBeallitas hash;
    hash.bankHash = "B";
    EXPECT_EQ(Keszit(rs, hash).tesztek, 1);
    EXPECT_EQ(Keszit(rs, hash).masBankbol, 4);
    JelentesBeallitas ut;
    ut.bankUtvonal = "/srv/A.dat";
    EXPECT_EQ(Keszit(rs, ut).tesztek, 3);
    // Without a bank: the banks, by hash, oldest first.
    const auto bankok = Bankok(rs, {});
    ASSERT_EQ(bankok.size(), 5u);
    EXPECT_EQ(bankok[0].sha256, "A");
    EXPECT_EQ(bankok[0].utvonal, "/srv/A.dat");
    EXPECT_EQ(bankok[0].tesztek, 1);
    EXPECT_EQ(bankok[3].sha256, "B");
}

TEST(ItemAnalysis, OneTextInTwoTopicsOrPlacesIsTwoQuestions) {
    // The same question in two topics (places 1 and 5): drawn 4 and 6 times.
    std::vector<Rekord> rs = Tesztek({"11", "11", "11", "11", "1", "1"});
    for (auto& r : rs) {
        for (auto& q : r.kerdesek) q.hash = "ugyanaz";
        r.kerdesek[0].tema = 1;
        r.kerdesek[0].hely = 5;
        r.temak.push_back({1, "Másik", 1, 1, 100, ""});
    }
    const Jelentes j = Keszit(rs, {});
    ASSERT_EQ(j.kerdesek.size(), 2u);
    EXPECT_EQ(j.kerdesek[0].hely, 2);
    EXPECT_EQ(j.kerdesek[0].kihuzva, 4);
    EXPECT_EQ(j.kerdesek[0].tema, "Témakör");
    EXPECT_EQ(j.kerdesek[1].hely, 5);
    EXPECT_EQ(j.kerdesek[1].kihuzva, 6);
    EXPECT_EQ(j.kerdesek[1].tema, "Másik");
    // Matched to a bank holding the text twice, each keeps its own place.
    vemsa::Forras bank = Bank();
    const vemsa::ForrasKerdes ujra{0, "F\xF5v\xE1ros?", {{1, "Budapest"}, {0, "Szeged"}}};
    for (int i = 0; i < 3; ++i) bank.kerdesek.push_back(ujra);
    bank.kerdesek.SetTema(4, 1);
    bank.SzamolDb();
    for (auto& r : rs) {
        for (auto& q : r.kerdesek) q.hash = KerdesHash(bank.kerdesek[0]);
        if (r.kerdesek.size() > 1) r.kerdesek[1].hely = 3;
    }
    JelentesBeallitas b;
    b.bank = &bank;
    const Jelentes m = Keszit(rs, b);
    ASSERT_EQ(m.kerdesek.size(), 2u);
    EXPECT_EQ(m.kerdesek[0].bankIndex, 2);
    EXPECT_EQ(m.kerdesek[1].bankIndex, 4);
}

// A server hands the questions over by test id, not by time: the report must not tell.
TEST(ItemAnalysis, TheOrderTheQuestionsComeInChangesNothing) {
    std::vector<Rekord> rs = Tesztek({"110", "101", "011"});
    // The second question edited after the first test, at its place; the third moved, and
    // counted apart from then on: the place is part of a question's identity, as recorded.
    for (std::size_t i = 1; i < rs.size(); ++i) {
        rs[i].kerdesek[1].hash = "q2 javitva";
        rs[i].kerdesek[2].hely = 7;
    }
    const Jelentes want = Keszit(rs, {});
    Gyujtes g({});
    std::vector<int> t;
    for (const Rekord& r : rs)
        t.push_back(g.Teszt(r.kezdet, r.felhasznalo, r.nev, r.jo, r.ossz, r.bankSha256, r.bank));
    g.Rangsor();
    for (std::size_t i = rs.size(); i-- > 0;)
        for (std::size_t n = rs[i].kerdesek.size(); n-- > 0;) {
            const auto& q = rs[i].kerdesek[n];
            int e = -1;
            if (g.Kerdes(t[i], std::int64_t(n + 1), q.tema, q.hely, q.hash, q.jelolt, q.jo, e))
                g.Reszlet(e, q.szoveg, q.valaszok, q.helyes);
        }
    const Jelentes got = g.Kesz();
    ASSERT_EQ(got.kerdesek.size(), 5u);
    ASSERT_EQ(want.kerdesek.size(), 5u);
    for (std::size_t i = 0; i < want.kerdesek.size(); ++i) {
        EXPECT_EQ(got.kerdesek[i].hash, want.kerdesek[i].hash);
        EXPECT_EQ(got.kerdesek[i].hely, want.kerdesek[i].hely);
        EXPECT_EQ(got.kerdesek[i].kihuzva, want.kerdesek[i].kihuzva);
    }
    EXPECT_EQ(want.kerdesek[1].hash, "q2");  // the older version first, at the place it had
    EXPECT_EQ(want.kerdesek[3].hely, 3);
}

TEST(ItemAnalysis, TheHashIsTheRecordsOwn) {
    // The bank as the program loads it and as the editor holds it hash alike.
    const vemsa::Forras f = Bank();
    vemsa::Bank bank;
    std::string image = vemsa::Kodol(f);
    ASSERT_TRUE(vemsa::BeolvasKep(bank, std::vector<char>(image.begin(), image.end())).ok());
    for (std::size_t i = 0; i < f.kerdesek.size(); ++i)
        EXPECT_EQ(KerdesHash(bank.Kerdesek[i]), KerdesHash(f.kerdesek[i]));
    vemsa::ForrasKerdes q = f.kerdesek[0];
    q.valaszok[1].setHelyes(true);
    EXPECT_NE(KerdesHash(q), KerdesHash(f.kerdesek[0]));
}

class ReportFileTest : public TempDirTest {
  protected:
    ReportFileTest() : TempDirTest("vemsa_results_report_test") {}
    std::string Db() const { return (dir / "e.sqlite").string(); }
    vemsa::test::ShellRun Tool(const std::string& args) {
        return RunShell(std::string(VEMSA_BANK_TOOL) + " results report " + args + " 2>" +
                        (dir / "err").string());
    }
    std::string Err() { return Slurp(dir / "err"); }
    // The worksheet's class, twice (a second sitting in November), with topics and names,
    // drawn from the bank whose file has the hash `sha`.
    void Rogzit(const std::string& sha = "") {
        Tar tar(Db());
        auto rs = Tesztek(kMunkalap, {"Joe", "Dave", "Sujie"});
        auto tobb = Tesztek(kMunkalap);
        for (auto& r : tobb) {
            r.id += "b";
            r.kezdet.replace(5, 2, "11");
        }
        rs.insert(rs.end(), tobb.begin(), tobb.end());
        for (auto& r : rs) {
            r.temak.push_back({1, "Kémia", 0, 0, 0, ""});
            for (int q = 5; q < 10; ++q) {
                r.kerdesek[std::size_t(q)].tema = 1;
                r.temak[1].jo += r.kerdesek[std::size_t(q)].jo;
                r.temak[0].jo -= r.kerdesek[std::size_t(q)].jo;
            }
            r.temak[0].ossz = r.temak[1].ossz = 5;
            r.bank = "/srv/bankok/Vemsa.dat";
            r.bankSha256 = sha;
            ASSERT_EQ(tar.Rogzit(r).hova, Iras::Adatbazis);
        }
        rekordok = tar.Mind();
    }
    std::vector<Rekord> rekordok;
};

TEST_F(ReportFileTest, OnePassOverTheFileGivesWhatWholeRecordsGive) {
    Rogzit();
    struct Case {
        const char* tol;
        const char* tema;
        std::int64_t tesztek, kerdesek;
    };
    const Case cases[] = {{"", "", 20, 10},
                          {"2026-11-01", "", 10, 10},
                          {"", "Kémia", 20, 5},
                          {"2027-01-01", "", 0, 0}};
    // Tests recorded before the row of answers was kept are read from the questions' rows.
    for (const char* regi : {"", "UPDATE eredmeny SET valaszok = NULL WHERE id LIKE '%b'"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.tol) + "/" + c.tema + "/" + regi);
            if (*regi) {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(db, regi, nullptr, nullptr, nullptr), SQLITE_OK);
                EXPECT_EQ(sqlite3_changes(db), 10);
                sqlite3_close(db);
            }
            JelentesBeallitas b;
            b.tol = c.tol;
            b.tema = c.tema;
            const Jelentes m = Keszit(rekordok, b);
            std::string error;
            const auto f = KeszitFajlbol(Db(), b, error);
            ASSERT_TRUE(f) << error;
            EXPECT_EQ(f->tesztek, c.tesztek);
            ASSERT_EQ(f->kerdesek.size(), std::size_t(c.kerdesek));
            ASSERT_EQ(m.kerdesek.size(), f->kerdesek.size());
            for (std::size_t i = 0; i < m.kerdesek.size(); ++i) {
                const auto &a = m.kerdesek[i], &x = f->kerdesek[i];
                EXPECT_EQ(a.hash, x.hash);
                EXPECT_EQ(a.szoveg, x.szoveg);
                EXPECT_EQ(a.tema, x.tema);
                EXPECT_EQ(a.kihuzva, x.kihuzva);
                EXPECT_EQ(a.felsoJo, x.felsoJo);
                EXPECT_EQ(a.alsoJo, x.alsoJo);
                ASSERT_EQ(a.pontBiszer.has_value(), x.pontBiszer.has_value());
                if (a.pontBiszer) {
                    EXPECT_NEAR(*a.pontBiszer, *x.pontBiszer, 1e-12);
                }
                ASSERT_EQ(a.valaszok.size(), x.valaszok.size());
                for (std::size_t v = 0; v < a.valaszok.size(); ++v) {
                    EXPECT_EQ(a.valaszok[v].szoveg, x.valaszok[v].szoveg);
                    EXPECT_EQ(a.valaszok[v].helyes, x.valaszok[v].helyes);
                    EXPECT_EQ(a.valaszok[v].felso, x.valaszok[v].felso);
                    EXPECT_EQ(a.valaszok[v].mind, x.valaszok[v].mind);
                }
            }
            ASSERT_EQ(m.temak.size(), f->temak.size());
            ASSERT_EQ(m.jeloltek.size(), f->jeloltek.size());
            for (std::size_t i = 0; i < m.jeloltek.size(); ++i) {
                EXPECT_EQ(m.jeloltek[i].nev, f->jeloltek[i].nev);
                EXPECT_EQ(m.jeloltek[i].tesztek, f->jeloltek[i].tesztek);
                EXPECT_NEAR(m.jeloltek[i].atlag, f->jeloltek[i].atlag, 1e-9);
            }
        }
    // Per topic and per candidate: Kémia is the last five items, each student sat twice.
    const Jelentes j = Keszit(rekordok, {});
    ASSERT_EQ(j.temak.size(), 2u);
    EXPECT_EQ(j.temak[1].nev, "Kémia");
    EXPECT_EQ(j.temak[1].tesztek, 20);
    EXPECT_NEAR(j.temak[1].atlag, 100.0 * (8 + 5 + 6 + 3 + 6) / 50, 1e-9);
    ASSERT_EQ(j.jeloltek.size(), 10u);
    const auto joe = std::find_if(j.jeloltek.begin(), j.jeloltek.end(),
                                  [](const CsoportStat& c) { return c.nev == "Joe"; });
    ASSERT_NE(joe, j.jeloltek.end());
    EXPECT_EQ(joe->azon, "u0");
    EXPECT_EQ(joe->tesztek, 2);
    EXPECT_DOUBLE_EQ(joe->atlag, 100.0);
    EXPECT_DOUBLE_EQ(joe->szoras, 0.0);
}

TEST_F(ReportFileTest, TheToolWritesTheReportAndItsExports) {
    const vemsa::Forras bank = Bank();
    std::ofstream(dir / "Vemsa.dat", std::ios::binary) << vemsa::Kodol(bank);
    Rogzit(Sha256Hex(vemsa::Kodol(bank)));
    const auto r = Tool(Db() + " --csv " + (dir / "j.csv").string() + " --xlsx " +
                        (dir / "j.xlsx").string() + " --bank " + (dir / "Vemsa.dat").string());
    ASSERT_EQ(r.status, 0) << Err();
    EXPECT_NE(r.out.find("20 teszt"), std::string::npos) << r.out;
    // Against this bank every recorded question has changed since.
    EXPECT_NE(r.out.find("A kérdés azóta megváltozott"), std::string::npos);
    EXPECT_NE(r.out.find("Jelöltek"), std::string::npos);
    const std::string csv = Slurp(dir / "j.csv");
    EXPECT_EQ(csv.substr(3, csv.find("\r\n") - 3),
              "kérdés_hash;hely;állapot;témakör;válasz;helyes;kihúzva;jó;könnyűség;"
              "diszkrimináció;pont_biszeriális;felső_jelölés;alsó_jelölés;összes_jelölés;"
              "jelzések;szöveg;bank;bank_sha256");
    EXPECT_NE(csv.find("q9;9;a kérdés azóta megváltozott;Kémia;;;20;6;0,3000;"), std::string::npos)
        << csv;
    const auto sheet = RunShell(
        "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
        "print(z.read('xl/workbook.xml').decode()); "
        "print(z.read('xl/worksheets/sheet3.xml').decode())\" " +
        (dir / "j.xlsx").string());
    ASSERT_EQ(sheet.status, 0);
    EXPECT_NE(sheet.out.find("<sheet name=\"Jelöltek\" sheetId=\"3\""), std::string::npos);
    EXPECT_NE(sheet.out.find("<v>100.0000</v>"), std::string::npos);

    // A topic and a date narrow it; the flags stand in the text.
    const auto t = Tool(Db() + " --topic Kémia --since 2026-11-01");
    ASSERT_EQ(t.status, 0) << Err();
    EXPECT_NE(t.out.find("10 teszt, 2026-11-01 óta, témakör: Kémia"), std::string::npos) << t.out;
    EXPECT_EQ(t.out.find("Kérdés 1\n"), std::string::npos);
    EXPECT_NE(t.out.find("6. Kérdés 6"), std::string::npos);
    EXPECT_NE(t.out.find("a --bank megadásával az azóta megváltozott"), std::string::npos);
}

TEST_F(ReportFileTest, TheFileTellsABanksVersionsAsRecordsDo) {
    const vemsa::Forras bank = Bank();
    {
        Tar tar(Db());
        for (const Rekord& r : Valtozatok(bank)) ASSERT_EQ(tar.Rogzit(r).hova, Iras::Adatbazis);
    }
    JelentesBeallitas b;
    b.bank = &bank;
    for (const char* sha : {"A", "", "B"}) {
        SCOPED_TRACE(sha);
        b.bankSha256 = sha;
        const Jelentes m = Keszit(Valtozatok(bank), b);
        std::string error;
        const auto f = KeszitFajlbol(Db(), b, error);
        ASSERT_TRUE(f) << error;
        EXPECT_EQ(f->tesztek, m.tesztek);
        EXPECT_EQ(f->masBankbol, m.masBankbol);
        EXPECT_EQ(f->kerdesek.size(), m.kerdesek.size());
    }
}

// The teacher's bank A and a bank a candidate made himself, one test each, in one file.
TEST_F(ReportFileTest, TheToolNeverMixesBanks) {
    const vemsa::Forras a = Bank();
    vemsa::Forras sajat = Bank();
    sajat.kerdesek.Csere(0, {0, "Saj\xE1t k\xE9rd\xE9s?", {{1, "a"}, {0, "b"}}});
    sajat.kerdesek.Csere(1, {1, "M\xE1sik saj\xE1t?", {{1, "a"}, {0, "b"}}});
    std::ofstream(dir / "A.dat", std::ios::binary) << vemsa::Kodol(a);
    const std::string shaA = Sha256Hex(vemsa::Kodol(a)), shaB = Sha256Hex(vemsa::Kodol(sajat));
    {
        Tar tar(Db());
        ASSERT_EQ(
            tar.Rogzit(BankTeszt("a", shaA, (dir / "A.dat").string(),
                                 {KerdesHash(a.kerdesek[0]), KerdesHash(a.kerdesek[1])}, false))
                .hova,
            Iras::Adatbazis);
        ASSERT_EQ(
            tar.Rogzit(BankTeszt("b", shaB, "/home/jelolt/sajat.dat",
                                 {KerdesHash(sajat.kerdesek[0]), KerdesHash(sajat.kerdesek[1])},
                                 true))
                .hova,
            Iras::Adatbazis);
    }
    struct Case {
        std::string args;
        std::vector<std::string> says, never;
    };
    const std::string a12 = shaA.substr(0, 12), b12 = shaB.substr(0, 12);
    const Case cases[] = {
        {"--bank " + (dir / "A.dat").string(),
         {"1 teszt más bankból, kihagyva", "1 teszt; átlag 0,0%", "1 teszt, átlag 0,0%",
          "(" + a12 + ")"},
         {"A kérdés azóta megváltozott", "50,0"}},
        {"",
         {"2 bankból", "Bank: " + (dir / "A.dat").string() + " (" + a12 + ")",
          "Bank: /home/jelolt/sajat.dat (" + b12 + ")", "1 teszt; átlag 100,0%",
          "1 teszt; átlag 0,0%"},
         {"2 teszt", "50,0", "A kérdés azóta megváltozott", "kihagyva"}},
        {"--bank-hash " + b12,
         {"1 teszt; átlag 100,0%", "1 teszt más bankból, kihagyva"},
         {"átlag 0,0%"}},
        {"--bank-path /home/jelolt/sajat.dat", {"1 teszt; átlag 100,0%"}, {"átlag 0,0%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = Tool(Db() + " " + c.args + " --csv " + (dir / "j.csv").string());
        ASSERT_EQ(r.status, 0) << Err();
        for (const auto& x : c.says) EXPECT_NE(r.out.find(x), std::string::npos) << x << r.out;
        for (const auto& x : c.never) EXPECT_EQ(r.out.find(x), std::string::npos) << x << r.out;
    }
    // Both banks' questions in one table, each row naming its bank.
    ASSERT_EQ(Tool(Db() + " --csv " + (dir / "j.csv").string()).status, 0) << Err();
    const std::string csv = Slurp(dir / "j.csv");
    auto sor = [&csv](const std::string& hash) {
        const std::size_t at = csv.find("\n" + hash + ";");
        return at == std::string::npos ? std::string()
                                       : csv.substr(at + 1, csv.find("\r\n", at) - at - 1);
    };
    EXPECT_TRUE(
        sor(KerdesHash(a.kerdesek[0])).ends_with(";" + (dir / "A.dat").string() + ";" + shaA))
        << csv;
    EXPECT_TRUE(sor(KerdesHash(sajat.kerdesek[1])).ends_with(";/home/jelolt/sajat.dat;" + shaB))
        << csv;
    EXPECT_EQ(Tool(Db() + " --bank-hash xyz").status, 2);
    EXPECT_NE(Err().find("--bank-hash"), std::string::npos) << Err();
}

TEST_F(ReportFileTest, WrongInputsAreNamed) {
    Rogzit();
    Write("rossz.dat", "nem bank");
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {(dir / "nincs.sqlite").string(), 1, "nincs ilyen eredményfájl"},
        {Db() + " --since tegnap", 2, "ÉÉÉÉ-HH-NN"},
        {Db() + " --since 2026-13-01", 2, "ÉÉÉÉ-HH-NN"},
        {Db() + " --bank", 2, "--bank"},
        {Db() + " --bank " + (dir / "rossz.dat").string(), 1, "rossz.dat"},
        {Db() + " --per test", 2, "ismeretlen kapcsoló: --per"},
        {Db() + " " + Db(), 2, "csak egy"},
        {Db() + " --csv " + (dir / "nincs/j.csv").string(), 1, "j.csv"},
        {"postgresql://tanar@iskola/vemsa", 1, "szerver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Tool(c.args).status, c.status);
        EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
    }
    Write("szemet.sqlite", std::string(5000, 'x'));
    EXPECT_EQ(Tool((dir / "szemet.sqlite").string()).status, 1);
    EXPECT_NE(Err().find("szemet.sqlite"), std::string::npos) << Err();
}

}  // namespace
