#include "bank/bank.h"

namespace vemsa {

void Bank::Felszabadit() {
    while (!Kerdesek.empty()) Kerdesek.pop_back();
    TemaDb.clear();
    TemaJo.clear();
    TemaOssz.clear();
    Temak.clear();
    // Nothing may point into storage that is about to go.
    Sorsolt.clear();
    SorsoltDb = 0;
    KerdesekDb = 0;
    valaszok_ = {};
    jelolt_ = {};
    helyes_ = {};
    szovegek_ = {};
    Kerdesek.shrink_to_fit();
}

}  // namespace vemsa
