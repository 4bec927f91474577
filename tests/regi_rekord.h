/*
 * Fixes one results record in three matching shapes: the filled structure, the tab-separated spool
 * line and the JSON text. Both texts are written out as literals, so they do not follow a change
 * in the code that writes them. A value changed in the function has to be changed in both strings
 * too.
 */
#pragma once
// A record with every kind of field, and the two forms it took before they shared one list of
// fields: a spool line already on a disk, and the JSON the server's function takes.
#include <string>

#include "results/results.h"

namespace vemsa::test {

inline results::Rekord RegiRekord() {
    results::Rekord r;
    r.id = "5f0c2a1e-7b3d-4c9a-8e21-0d6f4b9a1c37";
    r.kezdet = "2026-12-16T10:44:05Z";
    r.veg = "2026-12-16T10:54:05Z";
    r.felhasznalo = "kati";
    r.nev = "Kovács \"Kati\"\tKatalin";
    r.gep = "gep\\1";
    r.bank = "/usr/lib/vemsa/Vemsa.dat";
    r.bankSha256 = std::string(64, 'f');
    r.szint = "Haladó";
    r.idokorlatPerc = 10;
    r.idoMp = 450;
    r.lejart = true;
    r.temak = {{0, "Föld\trajz", 1, 2, 50, "elégséges (2)"},
               {2, "Tört\\énelem", 0, 1, 0, "elégtelen (1)"}};
    r.kerdesek = {{0,
                   7,
                   std::string(64, '0'),
                   "Melyik\r\nfolyó?\x01\xff",
                   {"Tisza", "", "Ma\tros"},
                   "",
                   "1,3",
                   false},
                  {2, 12, std::string(64, '1'), "Mi?", {"igen", "nem"}, "1", "1", true}};
    // The totals agree with the topics, 1 + 0 right of 2 + 1, and both texts put them ahead of the
    // lists.
    r.jo = 1;
    r.ossz = 3;
    r.szazalek = 33;
    r.jegy = "elégtelen (1)";
    return r;
}

// Each list is preceded by its length, so 3 comes before "Tisza", an empty field and "Ma\tros".
inline const std::string kRegiSpoolSor =
    "vemsa-eredmeny-1\t5f0c2a1e-7b3d-4c9a-8e21-0d6f4b9a1c37\t2026-12-16T10:44:05Z\t2026-1"
    "2-16T10:54:05Z\tkati\tKovács \"Kati\"\\tKatalin\tgep\\\\1\t/usr/lib/vemsa/Vemsa.dat\t"
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff\tHaladó\t10\t450\t1"
    "\t1\t3\t33\telégtelen (1)\t2\t0\tFöld\\trajz\t1\t2\t50\telégséges (2)\t2\tTört\\\\én"
    "elem\t0\t1\t0\telégtelen (1)\t2\t0\t7\t000000000000000000000000000000000000000000000"
    "0000000000000000000\tMelyik\\r\\nfolyó?\x01"
    "\xff"
    "\t3\tTisza\t\tMa\\tros\t\t1,3\t0\t"
    "2\t12\t1111111111111111111111111111111111111111111111111111111111111111\tMi?\t2\tige"
    "n\tnem\t1\t1\t1\tdf97628a3670507193609b394b17da5a46e2d28291d5ecb1c18c85497c38cce5";

// Flags are the numbers 1 and 0, not true and false.
inline const std::string kRegiJson =
    "{\"id\":\"5f0c2a1e-7b3d-4c9a-8e21-0d6f4b9a1c37\",\"kezdet\":\"2026-12-16T10:44:05Z\""
    ",\"veg\":\"2026-12-16T10:54:05Z\",\"felhasznalo\":\"kati\",\"nev\":\"Kovács \\\"Kati"
    "\\\"\\u0009Katalin\",\"gep\":\"gep\\\\1\",\"bank\":\"/usr/lib/vemsa/Vemsa.dat\",\"ba"
    "nk_sha256\":\"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff\",\"s"
    "zint\":\"Haladó\",\"idokorlat_perc\":10,\"ido_mp\":450,\"lejart\":1,\"jo\":1,\"ossz\""
    ":3,\"szazalek\":33,\"jegy\":\"elégtelen (1)\",\"temak\":[{\"tema\":0,\"nev\":\"Föld\\"
    "u0009rajz\",\"jo\":1,\"ossz\":2,\"szazalek\":50,\"jegy\":\"elégséges (2)\"},{\"tema\""
    ":2,\"nev\":\"Tört\\\\énelem\",\"jo\":0,\"ossz\":1,\"szazalek\":0,\"jegy\":\"elégtele"
    "n (1)\"}],\"kerdesek\":[{\"tema\":0,\"hely\":7,\"hash\":\"00000000000000000000000000"
    "00000000000000000000000000000000000000\",\"szoveg\":\"Melyik\\u000d\\u000afolyó?\\u0"
    "001\\ufffd\",\"valaszok\":[\"Tisza\",\"\",\"Ma\\u0009ros\"],\"jelolt\":\"\",\"helyes"
    "\":\"1,3\",\"jo\":0},{\"tema\":2,\"hely\":12,\"hash\":\"1111111111111111111111111111"
    "111111111111111111111111111111111111\",\"szoveg\":\"Mi?\",\"valaszok\":[\"igen\",\"n"
    "em\"],\"jelolt\":\"1\",\"helyes\":\"1\",\"jo\":1}]}";

}  // namespace vemsa::test
