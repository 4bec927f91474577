#pragma once
// Hungarian alphabetical order for names, without a locale: the sorted lists a teacher reads
// (the report's candidates) follow the order of a Hungarian register, not of bytes.

#include <string>
#include <string_view>

namespace vemsa::results {

// A key whose byte order is the Hungarian order of the UTF-8 text: a vowel with an accent sorts
// with its base letter (á with a, ő with ö) and after it only where all else is equal; ö and ü
// come after o and u; cs, dz, dzs, gy, ly, ny, sz, ty, zs are letters of their own after c, d,
// g, l, n, s, t, z, their doubled forms ("ssz", "ggy") two of them; case decides last; a space
// comes before every letter ("Kis Anna" before "Kisné Éva").
std::string AbcKulcs(std::string_view utf8);
// Whether `a` comes before `b` in that order (AbcKulcs(a) < AbcKulcs(b)).
bool AbcElobb(std::string_view a, std::string_view b);

}  // namespace vemsa::results
