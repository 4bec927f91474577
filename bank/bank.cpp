#include "bank/bank.h"

namespace vemsa {

void Bank::Felszabadit() {
    // Nothing may refer to storage that is about to go.
    Sorsolt = {};
    SorsoltDb = 0;
    Kerdesek = KerdesLista{};
    KerdesekDb = 0;
    TemaDb = {};
    TemaJo = {};
    TemaOssz = {};
    Temak.clear();
    kep_ = {};
}

}  // namespace vemsa
