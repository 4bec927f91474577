#pragma once
// The setup window's proportional layout, as pure arithmetic on the client size, so that
// it can be checked without a screen.

namespace vemsa::setup {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// num / den rounded to the nearest integer, a half to the even neighbour (den > 0).
int KerekitParos(long long num, long long den);

struct Elrendezes {
    Rect Kep, Temakor, Beallitas, Mindg, Egyseg, TemaList, StartG, KilepG, SugoG;
};

// Positions for a client area of cw x ch. The list sits at the top of the group box's
// inner area and the two list buttons keep their height.
Elrendezes SzamolElrendezes(int cw, int ch, int temaListTop = 15, int gombMagassag = 25);

// The left edge and top edge that centre a window of outer size w x h on a screen.
Rect Kozepre(int screenW, int screenH, int w, int h);

// Top of a label of height h centred on a control at top t with height ch.
inline int KozepreIgazit(int t, int ch, int h) {
    return t + ch / 2 - h / 2;
}

}  // namespace vemsa::setup
