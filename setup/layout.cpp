#include "setup/layout.h"

namespace vemsa::setup {

int KerekitParos(long long num, long long den) {
    long long q = num / den;
    const long long r = num % den;
    if (2 * r > den || (2 * r == den && q % 2 == 1)) ++q;
    return int(q);
}

Elrendezes SzamolElrendezes(int cw, int ch, int temaListTop, int gombMagassag) {
    Elrendezes e;
    e.Kep = {2, 2, KerekitParos(1LL * cw * 281, 544), KerekitParos(1LL * ch * 297, 340)};
    e.Temakor = {e.Kep.width + 4, 2, cw - e.Kep.width - 6, (ch - 6) / 2};
    e.Beallitas = {e.Kep.width + 4, (ch + 2) / 2, cw - e.Kep.width - 6, (ch - 6) / 2};
    // The list follows the group box's inner width.
    const int listWidth = e.Temakor.width - 4;
    const int buttonTop = e.Temakor.top + e.Temakor.height - gombMagassag - 4;
    const int buttonWidth = (listWidth - 4) / 2;
    e.Mindg = {2, buttonTop, buttonWidth, gombMagassag};
    e.Egyseg = {buttonWidth + 4, buttonTop, buttonWidth, gombMagassag};
    e.TemaList = {2, temaListTop, listWidth, buttonTop - temaListTop - 2};
    const int w = (e.Kep.width - 4) / 3;
    const int top = e.Kep.top + e.Kep.height + 2;
    const int h = e.Beallitas.top + e.Beallitas.height - top - 2;
    e.StartG = {e.Kep.left, top, w, h};
    e.KilepG = {e.StartG.left + e.StartG.width + 2, top, w, h};
    e.SugoG = {e.KilepG.left + e.KilepG.width + 2, top, w, h};
    return e;
}

Rect Kozepre(int screenW, int screenH, int w, int h) {
    return {(screenW - w) / 2, (screenH - h) / 2, w, h};
}

}  // namespace vemsa::setup
