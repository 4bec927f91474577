#include "bank/scoring.h"

#include <gtest/gtest.h>

#include <set>

#include "bank/drawing.h"
#include "tests/bank_fixture.h"

using namespace vemsa;
using namespace vemsa::test;

TEST(Kiertekel, RightOnlyWhenMarksMatchExactly) {
    Bank bank = Load(Source({"a", "b", "c"}, {
                                                 Q(0, "exact", {"+x", "-y", "+z"}),
                                                 Q(0, "extra tick", {"+x", "-y"}),
                                                 Q(0, "missing tick", {"+x", "+y"}),
                                                 Q(1, "no correct answer", {"-x", "-y"}),
                                                 Q(1, "no answers"),
                                                 Q(2, "not drawn", {"+x"}),
                                             }));
    bank.TemaJo = {7, 7, 7};  // stale tallies of an earlier test
    Sorsol(bank, 5, KivalasztasLista({true, true, false}));
    bank.SorsoltKerdes(0).Jelolt[0] = bank.SorsoltKerdes(0).Jelolt[2] = 1;
    bank.SorsoltKerdes(1).Jelolt[0] = bank.SorsoltKerdes(1).Jelolt[1] = 1;
    bank.SorsoltKerdes(2).Jelolt[0] = 1;
    Kiertekel(bank);
    EXPECT_EQ(bank.TemaOssz, (std::vector<std::int32_t>{3, 2, 0}));
    EXPECT_EQ(bank.TemaJo, (std::vector<std::int32_t>{1, 2, 0}));
    // Marks written through the test are the bank's own records.
    EXPECT_EQ(bank.Kerdesek[0].Jelolt[2], 1);
}

TEST(Szazalek, WorkedValues) {
    struct Case {
        int right, total, percent;
    };
    for (auto [r, t, p] :
         {Case{0, 0, 0},  {0, 5, 0},      {5, 5, 100},    {1, 3, 33},     {2, 3, 67},
          {1, 8, 12},     {3, 8, 38},     {5, 8, 62},     {7, 8, 88},     {1, 40, 2},
          {81, 200, 40},  {111, 200, 56}, {141, 200, 70}, {171, 200, 86}, {59, 200, 29},
          {118, 400, 29}, {177, 600, 29}, {236, 800, 29}, {9, 20, 45},    {13, 30, 43},
          {17, 30, 57},   {26, 30, 87}}) {
        EXPECT_EQ(Szazalek(r, t), p) << r << " of " << t;
        EXPECT_EQ(SzazalekEgesz(r, t), p) << r << " of " << t;
    }
}

// Every ratio up to a total of 999 is its exact value rounded half to even, except the few
// halves that the 64-bit quotient pushes just below.
TEST(Szazalek, WholeTable) {
    const std::set<std::pair<int, int>> below = {{59, 200}, {118, 400}, {177, 600}, {236, 800}};
    for (int t = 1; t <= 999; ++t) {
        for (int r = 0; r <= t; ++r) {
            const int num = 100 * r;
            int expected = num / t;
            const int rem = num % t;
            if (2 * rem > t || (2 * rem == t && expected % 2 == 1)) ++expected;
            if (below.count({r, t})) expected = 29;
            ASSERT_EQ(Szazalek(r, t), expected) << r << " of " << t;
            ASSERT_EQ(SzazalekEgesz(r, t), expected) << r << " of " << t;
        }
    }
}

TEST(Erdemjegy, BandEdges) {
    struct Case {
        int p;
        const char* label;
        Szin colour;
    };
    const Szin red{255, 0, 0}, orange{255, 127, 0}, yellow{255, 255, 0}, dark{185, 185, 0},
        green{0, 128, 0};
    for (const auto& [p, label, colour] : {Case{0, "elégtelen (1)", red},
                                           {40, "elégtelen (1)", red},
                                           {41, "elégséges (2)", orange},
                                           {55, "elégséges (2)", orange},
                                           {56, "közepes (3)", yellow},
                                           {70, "közepes (3)", yellow},
                                           {71, "jó (4)", dark},
                                           {85, "jó (4)", dark},
                                           {86, "jeles (5)", green},
                                           {100, "jeles (5)", green}}) {
        std::string got;
        EXPECT_EQ(Erdemjegy(p, got), colour) << p;
        EXPECT_EQ(got, label) << p;
    }
    std::string unused;
    EXPECT_EQ(Erdemjegy(50, unused).packed(), 0x00007FFFu);
    EXPECT_EQ(kPenzZold.packed(), 0x00C0DCC0u);
}

// The evaluation's figures: a bar per selected topic in topic order (also one of which
// nothing was drawn), then the sums over the selected topics; not the mean of the topics.
TEST(Ertekel, SelectedTopicsAndTheirSums) {
    Bank bank = Load(Source({"a", "a", "c", "d"}, {
                                                      Q(0, "a1", {"+x"}),
                                                      Q(0, "a2", {"+x"}),
                                                      Q(0, "a3", {"+x"}),
                                                      Q(1, "b1", {"+x"}),
                                                      Q(3, "d1", {"+x"}),
                                                  }));
    const auto selection = KivalasztasLista({true, true, true, false});
    Sorsol(bank, 4, selection);
    for (int i : {0, 1}) bank.SorsoltKerdes(std::size_t(i)).Jelolt[0] = 1;  // a1 and a2 right
    const Eredmeny e = Ertekel(bank, selection);
    ASSERT_EQ(e.temak.size(), 3u);
    EXPECT_EQ(e.temak[0].tema, 0);
    EXPECT_EQ(e.temak[0].szazalek, 67);
    EXPECT_EQ(e.temak[0].jegy, "közepes (3)");
    EXPECT_EQ(e.temak[1].tema, 1);  // the same name, a bar of its own
    EXPECT_EQ(e.temak[1].szazalek, 0);
    EXPECT_EQ(e.temak[2].ossz, 0);  // selected, nothing drawn
    EXPECT_EQ(e.temak[2].szin, (Szin{255, 0, 0}));
    EXPECT_EQ(e.osszesen.jo, 2);
    EXPECT_EQ(e.osszesen.ossz, 4);
    EXPECT_EQ(e.osszesen.szazalek, 50);  // 2 of 4, not the mean of 67, 0 and 0
    EXPECT_EQ(e.osszesen.jegy, "elégséges (2)");
    EXPECT_EQ(e.Cim(), "%         Az eredmény: 50%, elégséges (2)");
    // A selection that lacks a topic of the bank is the list-index error.
    EXPECT_THROW(Ertekel(bank, KivalasztasLista({true, true, true})), ListaIndexHiba);
}
