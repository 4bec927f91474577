#pragma once
// Bank texts are Windows-1250 bytes with CR LF line breaks; the windows show them through
// the bank's own code page, so every byte reads the same here as in the bank tool.

#include <QString>
#include <string_view>

#include "bank/codepage.h"

namespace vemsa::controls {

inline QString FromBank(std::string_view bytes) {
    return QString::fromStdString(cp1250::ToUtf8(cp1250::Display(bytes)));
}

}  // namespace vemsa::controls
