#pragma once
// Bank texts are Windows-1250 bytes with CR LF line breaks and references for the characters
// the code page lacks; the windows show them through the bank's own conversion, so every
// text reads the same here as in the bank tool.

#include <QString>
#include <string_view>

#include "bank/codepage.h"
#include "bank/limits.h"

namespace vemsa::candidate {

inline QString FromBank(std::string_view bytes) {
    return QString::fromStdString(cp1250::Decode(cp1250::Display(bytes)));
}

// As FromBank, cut beyond `max` characters with a visible mark: what a window shows of a
// text that may be of any length costs no more than the part shown.
inline QString FromBank(std::string_view bytes, std::size_t max) {
    return FromBank(korlat::Rovid(bytes, max));
}

}  // namespace vemsa::candidate
