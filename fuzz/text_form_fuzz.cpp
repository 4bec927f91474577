// Any byte string given as the text form must parse without a crash; the build's streaming
// encoder and the model must agree byte for byte; a bank without errors must load in the
// program, and its dump must read back into the same bank.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bank/loader.h"
#include "bank/writer.h"
#include "formats/text_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = vemsa::source::Parse(text);
    const auto built = vemsa::source::Build(text);
    for (const auto& d : parsed.diagnostics.items())
        if (d.line < 1 || d.column < 1 || d.code.empty() || d.message.empty()) std::abort();
    if (parsed.diagnostics.HasErrors()) {
        if (!built.diagnostics.HasErrors() || !built.bytes.empty()) std::abort();
        return 0;
    }
    const std::string bytes = vemsa::Kodol(parsed.forras);
    if (built.bytes.view() != bytes) std::abort();
    if (!vemsa::Ellenoriz(bytes).ok()) std::abort();
    const auto again = vemsa::source::Parse(vemsa::source::Dump(parsed.forras));
    if (again.diagnostics.HasErrors() || vemsa::Kodol(again.forras) != bytes) std::abort();
    return 0;
}
