// What a candidate can read: texts and answer lists beyond the limits are found alike in the
// editable model and in the program's bank, and a window's text is cut with a visible mark.
#include "bank/limits.h"

#include <gtest/gtest.h>

#include "tests/bank_fixture.h"

using namespace vemsa;
using namespace vemsa::test;
using korlat::Mi;

TEST(Limits, FoundAlikeInTheModelAndTheBank) {
    std::vector<ForrasValasz> many(korlat::kValaszDb + 4, ForrasValasz{0, "v"});
    many[1].szoveg = std::string(korlat::kValaszHossz + 1, 'a');
    many.back().szoveg = std::string(korlat::kValaszHossz + 9, 'b');  // not shown: counted only
    Forras f = Source({"ok", std::string(korlat::kTemaHossz + 1, 't')},
                      {Q(0, std::string(korlat::kKerdesHossz, 'k'), {"+a"}),  // at the limit
                       Q(1, std::string(korlat::kKerdesHossz + 1, 'k'), {"+a"})});
    f.kerdesek.push_back({0, "q", many});
    f.SzamolDb();
    const Bank bank = Load(f);
    for (const auto& found : {korlat::Keres(f), korlat::Keres(bank)}) {
        ASSERT_EQ(found.size(), 4u);
        const auto at = [&](std::size_t i) {
            const auto& t = found[i];
            return std::tuple(t.mi, t.tema, t.kerdes, t.valasz, t.meret);
        };
        EXPECT_EQ(at(0), std::tuple(Mi::TemaHossz, 1, -1, -1, korlat::kTemaHossz + 1));
        EXPECT_EQ(at(1), std::tuple(Mi::KerdesHossz, -1, 1, -1, korlat::kKerdesHossz + 1));
        EXPECT_EQ(at(2), std::tuple(Mi::ValaszDb, -1, 2, -1, korlat::kValaszDb + 4));
        EXPECT_EQ(at(3), std::tuple(Mi::ValaszHossz, -1, 2, 1, korlat::kValaszHossz + 1));
    }
    EXPECT_EQ(korlat::Keres(f, 1).size(), 1u);
    Diagnostics d;
    korlat::Figyelmeztet(bank, d);
    ASSERT_EQ(d.WarningCount(), 4u);
    EXPECT_EQ(d.items()[2].code, "limit.answers");
    EXPECT_EQ(d.items()[2].message,
              "A(z) 3. kérdésnek 30 válasza van; a program legfeljebb 26 választ mutat, a többit "
              "a vizsgázó nem látja és nem jelölheti meg");
    EXPECT_EQ(d.items()[1].message.rfind("A(z) 2. kérdés szövege 4001 karakter hosszú; a program "
                                         "legfeljebb 4000 karaktert mutat belőle",
                                         0),
              0u);
}

TEST(Limits, ATextIsCutWithAMark) {
    EXPECT_EQ(korlat::Rovid("abc", 3), "abc");
    EXPECT_EQ(korlat::Rovid("abcd", 3), "abc \x85 [r\xF6vid\xEDtve, 4 karakterb\xF5l]");
    // A line break is not cut in two.
    EXPECT_EQ(korlat::Rovid("ab\r\ncd", 3).substr(0, 3), "ab ");
    // A text of 50 MB costs no more than its shown part.
    const std::string huge(50'000'000, 'x');
    EXPECT_LT(korlat::Rovid(huge, korlat::kKerdesHossz).size(), korlat::kKerdesHossz + 40);
}
