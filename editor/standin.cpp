// Temporary: the format layer until its own implementation lands.
#include <fstream>
#include <sstream>

#include "bank/writer.h"
#include "formats/formats.h"
#include "formats/text_form.h"

namespace vemsa {

namespace formats {

std::optional<Format> ByExtension(std::string_view path) {
    if (path.ends_with(".dat")) return Format::Dat;
    return std::nullopt;
}

ImportResult Import(const std::string& path, Format, const ImportOptions&) {
    ImportResult r;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto p = source::Parse(ss.str());
    r.bank = std::move(p.forras);
    for (const auto& h : p.hibak) r.diagnostics.Error("text.syntax", h.message, h.line, h.column);
    r.diagnostics.SetFile(path);
    return r;
}

ExportResult Export(const Forras& bank, Format) { return {Kodol(bank), {}}; }

}  // namespace formats
}  // namespace vemsa
