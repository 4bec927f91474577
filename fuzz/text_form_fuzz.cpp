// Any byte string given as the text form must parse without a crash; the build's streaming
// encoder and the model must agree byte for byte; a bank without errors must load in the
// program, and its dump must read back into the same bank. As UTF-8 text, the input must
// come back exactly through the bank's references; as a bank text, its dump must read back
// as the same characters.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bank/codepage.h"
#include "bank/loader.h"
#include "bank/writer.h"
#include "formats/text_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto encoded = vemsa::cp1250::Encode(text);
        encoded.ok() && vemsa::cp1250::Decode(encoded.bytes) != text)
        std::abort();
    {
        vemsa::Forras one;
        one.temak.push_back({"T", 0});
        one.kerdesek.push_back({0, std::string(text), {}});
        one.SzamolDb();
        const auto back = vemsa::formats::text_form::Parse(vemsa::formats::text_form::Dump(one));
        if (back.diagnostics.HasErrors() || back.forras.kerdesek.size() != 1 ||
            vemsa::cp1250::Decode(back.forras.kerdesek[0].szoveg) != vemsa::cp1250::Decode(text))
            std::abort();
    }
    const auto parsed = vemsa::formats::text_form::Parse(text);
    const auto built = vemsa::formats::text_form::Build(text);
    for (const auto& d : parsed.diagnostics.items())
        if (d.line < 1 || d.column < 1 || d.code.empty() || d.message.empty()) std::abort();
    if (parsed.diagnostics.HasErrors()) {
        if (!built.diagnostics.HasErrors() || !built.bytes.empty()) std::abort();
        return 0;
    }
    const std::string bytes = vemsa::Kodol(parsed.forras);
    if (built.bytes.view() != bytes) std::abort();
    if (!vemsa::Ellenoriz(bytes).ok()) std::abort();
    const auto again =
        vemsa::formats::text_form::Parse(vemsa::formats::text_form::Dump(parsed.forras));
    if (again.diagnostics.HasErrors() || vemsa::Kodol(again.forras) != bytes) std::abort();
    return 0;
}
