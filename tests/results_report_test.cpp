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
#include "results/abc.h"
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
    // Discriminative efficiency by hand: covariance with the rest over that of both sorted.
    // Item 1: right by six, rests 9 8 6 6 5 4 (sum 38) of all ten's 59 (mean 5.9); the six
    // highest rests 9 8 7 6 6 6 (42): (38 - 35.4) / (42 - 35.4) = 0.3939. Item 9: rests
    // 9 4 2 against the three highest 9 9 7, mean 6.2: -3.6 / 6.4 = -0.5625. Item 2, right by
    // all: none.
    EXPECT_NEAR(*Kerdes(j, "q1").hatekonysag, 2.6 / 6.6, 1e-12);
    EXPECT_NEAR(*Kerdes(j, "q9").hatekonysag, -0.5625, 1e-12);
    EXPECT_FALSE(Kerdes(j, "q2").hatekonysag);
    // The class: mean 65 %, population deviation 19.10 points.
    EXPECT_NEAR(j.atlag, 65.0, 1e-9);
    EXPECT_NEAR(j.szoras, std::sqrt(365.0), 1e-9);
}

TEST(ItemAnalysis, ReliabilityAndStandardErrorByHand) {
    // The worksheet's class by hand: p = .6 1 .8 .5 .8 .8 .5 .6 .3 .6, so sum p q = 1.91;
    // scores 10 9 7 7 7 6 6 5 5 3, mean 6.5, variance 36.5 / 10 = 3.65. KR-20 =
    // 10/9 * (1 - 1.91/3.65) = 0.52968; SEM = sqrt(3.65) * sqrt(1 - 0.52968) = 1.31022.
    auto sorok = kMunkalap;
    const Jelentes j = Keszit(Tesztek(sorok), {});
    ASSERT_TRUE(j.kr20 && j.sem);
    EXPECT_NEAR(*j.kr20, 0.52968, 5e-6);
    EXPECT_NEAR(*j.sem, 1.31022, 5e-6);
    EXPECT_EQ(j.megbizhatosagTesztek, 10);
    EXPECT_EQ(j.megbizhatosagHossz, 10);
    // A test of another length stays out of it, and is named as left out.
    sorok.push_back("101");
    const Jelentes m = Keszit(Tesztek(sorok), {});
    EXPECT_EQ(m.tesztek, 11);
    EXPECT_EQ(m.megbizhatosagTesztek, 10);
    ASSERT_TRUE(m.kr20);
    EXPECT_NEAR(*m.kr20, *j.kr20, 1e-12);
    // Nothing to say: scores that do not vary, one test, tests of one question.
    for (const auto& x : std::vector<std::vector<std::string>>{{"10", "01"}, {"11"}, {"1", "0"}}) {
        const Jelentes n = Keszit(Tesztek(x), {});
        EXPECT_FALSE(n.kr20 || n.sem) << x[0];
    }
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

// Tests of two topics, "10110|0111": Földrajz's questions f1.. before the bar, Történelem's
// t1.. after it (answer 1 right); a topic without a question is not in the test. `csak`
// keeps Földrajz's part alone, as if the tests had held nothing else.
std::vector<Rekord> KetTema(const std::vector<std::string>& sorok, bool csak = false) {
    std::vector<Rekord> rs;
    for (std::size_t i = 0; i < sorok.size(); ++i) {
        Rekord r;
        r.id = "t" + std::to_string(i);
        r.kezdet = "2026-10-0" + std::to_string(i + 1) + "T08:00:00Z";
        r.felhasznalo = "u" + std::to_string(i % 3);
        const std::size_t bar = sorok[i].find('|');
        const std::string reszek[2] = {sorok[i].substr(0, bar), sorok[i].substr(bar + 1)};
        const char* nevek[2] = {"Földrajz", "Történelem"};
        for (int t = 0; t < (csak ? 1 : 2); ++t) {
            if (reszek[t].empty()) continue;
            TemaEredmeny te{t, nevek[t], 0, std::int32_t(reszek[t].size()), 0, ""};
            for (std::size_t q = 0; q < reszek[t].size(); ++q) {
                const bool jo = reszek[t][q] == '1';
                r.kerdesek.push_back({t,
                                      std::int64_t(10 * t + q + 1),
                                      std::string(t ? "t" : "f") + std::to_string(q + 1),
                                      "?",
                                      {"a", "b"},
                                      jo ? "1" : "2",
                                      "1",
                                      jo});
                te.jo += jo;
            }
            r.jo += te.jo;
            r.ossz += te.ossz;
            r.temak.push_back(te);
        }
        rs.push_back(std::move(r));
    }
    return rs;
}

TEST(HungarianOrder, NamesSortAsInARegister) {
    // Each pair in order, as a Hungarian register has it; most are the other way in bytes.
    // clang-format off
    const std::pair<const char*, const char*> parok[] = {
        {"Farkas Áron", "Farkas Gergő"},  // á sorts with a
        {"Ábel", "Adél"}, {"Erika", "Éva"}, {"Ildikó", "Írisz"}, {"Oszkár", "Ózd"},
        {"kor", "kór"},                   // the accent decides only when all else ties
        {"Ozmán", "Ödön"}, {"Ottó", "Ödön"}, {"Ödön", "Pál"},  // ö after o...
        {"Őr", "Öt"}, {"öl", "ől"},       // ...and ő with ö
        {"Ujvári", "Ürge"}, {"Űrös", "Üveges"}, {"Üveges", "Vass"},
        {"Cukor", "Csaba"}, {"Czakó", "Csaba"}, {"Csúcs", "Dávid"},  // cs after c
        {"Dávid", "Dzurilla"}, {"Dzurilla", "Dzsenifer"}, {"Dzsenifer", "Edit"},
        {"Gusztáv", "Gyula"}, {"Gyula", "Hajnal"}, {"Lukács", "Lyka"}, {"Nagy", "Nyúl"},
        {"Nyúl", "Oláh"}, {"Sütő", "Szabó"}, {"Szűcs", "Tamás"}, {"Tóth", "Tyukodi"},
        {"Zoltán", "Zsolt"},
        {"Menyhért", "Mennyei"}, {"Kasza", "Kassza"}, {"Hosszú", "Hoszt"},  // nny: ny twice
        {"Kis Anna", "Kisné Éva"},        // a space before every letter
        {"Kovács", "Kovacsics"}, {"kovács", "Kovács"},  // case last, small first
        {"Nagy 10", "Nagy 2"}, {"Nagy 9", "Nagy Anna"},  // digits one by one, before letters
    };
    // clang-format on
    for (const auto& [a, b] : parok) {
        SCOPED_TRACE(std::string(a) + " < " + b);
        EXPECT_TRUE(AbcElobb(a, b));
        EXPECT_FALSE(AbcElobb(b, a));
    }
    EXPECT_FALSE(AbcElobb("Kovács", "Kovács"));
    // Bytes that are not UTF-8 (Latin-2 "Kovács", "Kovécs") still tell two names apart.
    EXPECT_NE(AbcKulcs("Kov\xE1\x63s"), AbcKulcs("Kov\xE9\x63s"));
}

TEST(ItemAnalysis, CandidatesAreInHungarianOrder) {
    const Jelentes j = Keszit(Tesztek({"10", "11", "01", "00"}, {"Farkas Gergő", "Farkas Áron",
                                                                 "Csonka Ede", "Cserepes Ida"}),
                              {});
    std::vector<std::string> nevek;
    for (const auto& c : j.jeloltek) nevek.push_back(c.nev);
    EXPECT_EQ(nevek, (std::vector<std::string>{"Cserepes Ida", "Csonka Ede", "Farkas Áron",
                                               "Farkas Gergő"}));
}

TEST(ItemAnalysis, TheMatrixIsEachTestsAnswersByCandidate) {
    JelentesBeallitas b;
    b.matrix = true;
    const Jelentes j =
        Keszit(Tesztek({"10", "11", "01"}, {"Farkas Gergő", "Farkas Áron", "Bíró Ede"}), b);
    const int q1 = Kerdes(j, "q1").elem, q2 = Kerdes(j, "q2").elem;
    ASSERT_NE(q1, q2);
    struct Sor {
        const char* nev;
        bool jo1, jo2;
    };
    const Sor want[] = {
        {"Bíró Ede", false, true}, {"Farkas Áron", true, true}, {"Farkas Gergő", true, false}};
    ASSERT_EQ(j.matrix.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].nev);
        EXPECT_EQ(j.matrix[i].nev, want[i].nev);
        EXPECT_EQ(j.matrix[i].valaszok,
                  (std::vector<std::pair<int, bool>>{{q1, want[i].jo1}, {q2, want[i].jo2}}));
    }
    EXPECT_TRUE(Keszit(Tesztek({"10"}), {}).matrix.empty());  // kept only when asked for
}

TEST(ItemAnalysis, ATopicsReportIsOfThatTopicsPartAlone) {
    // Földrajz's part ranks the tests otherwise than the whole test does, and the last test
    // drew nothing from it.
    const std::vector<std::string> sorok = {"1111|0000", "1100|1111", "1110|0011", "0100|1111",
                                            "0001|0110", "1011|1000", "|1111"};
    JelentesBeallitas b;
    b.tema = "Földrajz";
    const Jelentes j = Keszit(KetTema(sorok), b);
    // By hand: Földrajz 100, 50, 75, 25, 25, 75 %: mean 58.33, deviation 27.64 points.
    EXPECT_EQ(j.tesztek, 6);
    EXPECT_NEAR(j.atlag, 350.0 / 6.0, 1e-9);
    EXPECT_NEAR(j.szoras, std::sqrt(4583.333333333333 / 6.0), 1e-9);
    ASSERT_EQ(j.temak.size(), 1u);
    EXPECT_NEAR(j.temak[0].atlag, j.atlag, 1e-9);
    // Every figure is the one of the tests cut down to that topic: the groups, D and r.
    const Jelentes csak = Keszit(KetTema(sorok, true), {});
    EXPECT_EQ(j.csoportMeret, csak.csoportMeret);
    EXPECT_NEAR(j.szoras, csak.szoras, 1e-9);
    ASSERT_EQ(j.kerdesek.size(), 4u);
    for (const KerdesStat& k : j.kerdesek) {
        SCOPED_TRACE(k.hash);
        const KerdesStat& c = Kerdes(csak, k.hash);
        EXPECT_EQ(std::tie(k.felsoN, k.felsoJo, k.alsoN, k.alsoJo),
                  std::tie(c.felsoN, c.felsoJo, c.alsoN, c.alsoJo));
        ASSERT_EQ(k.pontBiszer.has_value(), c.pontBiszer.has_value());
        if (k.pontBiszer) {
            EXPECT_NEAR(*k.pontBiszer, *c.pontBiszer, 1e-12);
        }
    }
    ASSERT_TRUE(j.kr20 && csak.kr20);
    EXPECT_NEAR(*j.kr20, *csak.kr20, 1e-12);
    EXPECT_NEAR(*j.sem, *csak.sem, 1e-12);
    ASSERT_EQ(j.jeloltek.size(), csak.jeloltek.size());
    for (std::size_t i = 0; i < j.jeloltek.size(); ++i) {
        EXPECT_EQ(j.jeloltek[i].tesztek, csak.jeloltek[i].tesztek);
        EXPECT_NEAR(j.jeloltek[i].atlag, csak.jeloltek[i].atlag, 1e-9);
    }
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
                ASSERT_EQ(a.hatekonysag.has_value(), x.hatekonysag.has_value());
                if (a.hatekonysag) {
                    EXPECT_NEAR(*a.hatekonysag, *x.hatekonysag, 1e-12);
                }
                ASSERT_EQ(a.valaszok.size(), x.valaszok.size());
                for (std::size_t v = 0; v < a.valaszok.size(); ++v) {
                    EXPECT_EQ(a.valaszok[v].szoveg, x.valaszok[v].szoveg);
                    EXPECT_EQ(a.valaszok[v].helyes, x.valaszok[v].helyes);
                    EXPECT_EQ(a.valaszok[v].felso, x.valaszok[v].felso);
                    EXPECT_EQ(a.valaszok[v].mind, x.valaszok[v].mind);
                }
            }
            ASSERT_EQ(m.kr20.has_value(), f->kr20.has_value());
            if (m.kr20) {
                EXPECT_NEAR(*m.kr20, *f->kr20, 1e-12);
            }
            EXPECT_EQ(m.megbizhatosagTesztek, f->megbizhatosagTesztek);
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
    EXPECT_NE(r.out.find("\nMegbízhatóság (KR-20, Cronbach-α): "), std::string::npos) << r.out;
    const std::string csv = Slurp(dir / "j.csv");
    EXPECT_EQ(csv.substr(3, csv.find("\r\n") - 3),
              "kérdés_hash;hely;állapot;témakör;válasz;helyes;kihúzva;jó;könnyűség;"
              "diszkrimináció;pont_biszeriális;felső_jelölés;alsó_jelölés;összes_jelölés;"
              "jelzések;szöveg;diszkriminációs_hatékonyság;bank;bank_sha256");
    EXPECT_NE(csv.find("q9;9;a kérdés azóta megváltozott;Kémia;;;20;6;0,3000;"), std::string::npos)
        << csv;
    const auto sheet = RunShell(
        "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
        "print(z.read('xl/workbook.xml').decode()); "
        "print(z.read('xl/worksheets/sheet3.xml').decode()); "
        "print(z.read('xl/worksheets/sheet4.xml').decode()); "
        "print(z.read('xl/worksheets/sheet5.xml').decode())\" " +
        (dir / "j.xlsx").string());
    ASSERT_EQ(sheet.status, 0);
    EXPECT_NE(sheet.out.find("<sheet name=\"Jelöltek\" sheetId=\"3\""), std::string::npos);
    // The headline's figures, the reliability among them, on a sheet of their own.
    EXPECT_NE(sheet.out.find("<sheet name=\"Összesítés\" sheetId=\"4\""), std::string::npos);
    EXPECT_NE(sheet.out.find(">megbízhatóság_kr20</t>"), std::string::npos);
    EXPECT_NE(sheet.out.find("<c r=\"A2\"><v>20</v></c>"), std::string::npos) << sheet.out;
    // The matrix: a row per test under the header, a date, a 1 or 0 per question drawn.
    EXPECT_NE(sheet.out.find("<sheet name=\"Mátrix\" sheetId=\"5\""), std::string::npos);
    EXPECT_NE(sheet.out.find(">1. kérdés (azóta megváltozott)</t>"), std::string::npos);
    EXPECT_NE(sheet.out.find("<row r=\"21\">"), std::string::npos);
    EXPECT_EQ(sheet.out.find("<row r=\"22\">"), std::string::npos);
    EXPECT_NE(sheet.out.find("<c r=\"C21\" s=\"1\"><v>"), std::string::npos);
    // The last row is u9's (Anita's, no name recorded): her answers, as the worksheet has them.
    std::string anita;
    for (int q = 0; q < 10; ++q)
        anita +=
            "<c r=\"" + std::string(1, char('D' + q)) + "21\"><v>" + kMunkalap[9][q] + "</v></c>";
    EXPECT_NE(sheet.out.find(anita + "</row>"), std::string::npos) << sheet.out;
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
