// Records results in a loop until it is killed: every third write is made to fail, so that
// records go to the spool too. Prints each record's id once it is kept.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "results/results.h"

using namespace vemsa::results;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int questions = std::atoi(argv[2]);
    Tar tar(argv[1]);
    for (int n = 0;; ++n) {
        Rekord r;
        r.id = UjAzonosito();
        r.kezdet = r.veg = UtcMost();
        r.felhasznalo = "proba";
        r.bank = "Vemsa.dat";
        r.szint = "Kezdő";
        r.temak = {{0, "Első", 1, 2, 50, "elégséges (2)"},
                   {1, "Második", 0, 0, 0, "elégtelen (1)"}};
        r.jo = 1;
        r.ossz = questions;
        for (int q = 0; q < questions; ++q)
            r.kerdesek.push_back({0,
                                  q + 1,
                                  std::string(64, 'a'),
                                  "Kérdés\tsora\n" + std::to_string(q),
                                  {"jó", "rossz"},
                                  "1",
                                  "1",
                                  true});
        vemsa::results::results_testing::SetWriteFault(n % 3 == 2 ? "próba" : nullptr);
        const Iras w = tar.Rogzit(r);
        if (w.hova == Iras::Sehova) return 1;
        std::printf("%s\n", r.id.c_str());
        std::fflush(stdout);
    }
}
