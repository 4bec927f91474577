#pragma once
// Which question format a .txt holds, from its content: teachers save the text form, Aiken
// and GIFT all as .txt, and the name cannot tell them apart.

#include <QString>

#include "formats/formats.h"

namespace vemsa::editor {

// formats::TextFormatOf for a file's beginning; the text form when it cannot tell.
formats::Format TxtFormatum(const QString& path);

}  // namespace vemsa::editor
