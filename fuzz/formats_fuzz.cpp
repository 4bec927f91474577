// Any bytes given to one reader (chosen at build time) must import or be refused with a
// diagnostic, never crash; an imported bank must be consistent, and taking it out through
// each export format and in again must give it back or say why not.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bank/writer.h"
#include "formats/formats.h"
#include "formats/internal.h"

using vemsa::formats::Format;

namespace {

constexpr Format kFormat = Format::VEMSA_FUZZ_FORMAT;

const char* Name() {
    switch (kFormat) {
        case Format::Csv:
            return "fuzz.csv";
        case Format::Xlsx:
            return "fuzz.xlsx";
        case Format::Ods:
            return "fuzz.ods";
        default:
            return "fuzz.txt";
    }
}

// A mutated zip rarely unpacks (its checksums fail), so a workbook's XML part is also fuzzed
// on its own: an input that is not a zip goes straight to the sheet reader; for XLSX, what
// follows its first NUL byte is the shared strings' XML.
vemsa::formats::ImportResult Read(std::string_view input) {
    namespace detail = vemsa::formats::detail;
    const bool part =
        (kFormat == Format::Xlsx || kFormat == Format::Ods) && input.substr(0, 2) != "PK";
    if (!part) return vemsa::formats::ImportData(input, kFormat, Name(), {"Téma"});
    vemsa::formats::ImportResult r;
    detail::Collector c(r, "Téma");
    if (kFormat == Format::Xlsx) {
        const std::size_t nul = input.find('\0');
        const std::string_view shared = nul == std::string_view::npos
                                            ? "<sst><si><t>Kérdés</t></si><si><t>Válasz "
                                              "1</t></si><si><t>Helyes</t></si><si><t>a</t></si>"
                                              "<si><t>1</t></si></sst>"
                                            : input.substr(nul + 1);
        detail::ReadXlsxSheet(input.substr(0, nul), shared, "1", "sheet1.xml", c);
    } else
        detail::ReadOdsContent(input, c);
    c.Finish();
    if (!r.ok()) {
        r.bank = {};
        r.read = 0;
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto r = Read(input);
    if (!r.ok()) {
        if (!r.bank.kerdesek.empty() || !r.bank.temak.empty() || r.read != 0) std::abort();
        for (const auto& d : r.diagnostics.items())
            if (d.message.empty() || d.code.empty()) std::abort();
        return 0;
    }
    if (r.read != r.bank.kerdesek.size()) std::abort();
    std::vector<std::int32_t> counted(r.bank.temak.size(), 0);
    for (const auto& q : r.bank.kerdesek) {
        if (q.tema < 0 || std::size_t(q.tema) >= r.bank.temak.size()) std::abort();
        ++counted[std::size_t(q.tema)];
        for (const auto& a : q.valaszok)
            if (a.jelzo != 0 && a.jelzo != 1) std::abort();
    }
    for (std::size_t t = 0; t < counted.size(); ++t)
        if (counted[t] != r.bank.temak[t].db) std::abort();
    const std::string bytes = vemsa::Kodol(r.bank);
    for (Format out : {Format::Gift, Format::MoodleXml, Format::Csv}) {
        const auto e = vemsa::formats::Export(r.bank, out);
        const char* name = out == Format::Gift ? "x.gift" : out == Format::Csv ? "x.csv" : "x.xml";
        const auto back = vemsa::formats::ImportData(e.data, out, name, {"Téma"});
        if ((!back.ok() || vemsa::Kodol(back.bank) != bytes) && e.diagnostics.WarningCount() == 0)
            std::abort();
    }
    return 0;
}
