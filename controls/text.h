#pragma once
// Bank texts are Windows-1250 bytes with CR LF line breaks and references for the characters
// the code page lacks; the windows show them through the bank's own conversion, so every
// text reads the same here as in the bank tool.

#include <QString>
#include <string_view>

#include "bank/codepage.h"

namespace vemsa::controls {

inline QString FromBank(std::string_view bytes) {
    return QString::fromStdString(cp1250::Decode(cp1250::Display(bytes)));
}

}  // namespace vemsa::controls
