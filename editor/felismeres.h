#pragma once
// Which question format a .txt holds, from its content: teachers save the text form, Aiken
// and GIFT all as .txt, and the name cannot tell them apart.

#include <QString>
#include <optional>
#include <string_view>

#include "formats/formats.h"

namespace vemsa::editor {

// Aiken, GIFT or the text form when the text shows it plainly; nothing when it does not.
std::optional<formats::Format> SzovegFormatum(std::string_view text);
// The same for a file's beginning; the text form when it cannot tell.
formats::Format TxtFormatum(const QString& path);

}  // namespace vemsa::editor
