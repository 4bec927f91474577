#pragma once
// Bank texts are Windows-1250 bytes with CR LF line breaks; the windows show them through
// the bank's own code page, so every byte reads the same here as in the bank tool.

#include <QString>
#include <string_view>

#include "bank/codepage.h"
#include "bank/limits.h"

namespace vemsa::controls {

inline QString FromBank(std::string_view bytes) {
    return QString::fromStdString(cp1250::ToUtf8(cp1250::Display(bytes)));
}

// As FromBank, cut beyond `max` characters with a visible mark: what a window shows of a
// text that may be of any length costs no more than the part shown.
inline QString FromBank(std::string_view bytes, std::size_t max) {
    return FromBank(korlat::Rovid(bytes, max));
}

}  // namespace vemsa::controls
