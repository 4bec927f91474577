// Any byte string must load or be refused cleanly, never crash, and a loaded bank must hold
// the invariants the windows rely on.
#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bank/loader.h"
#include "bank/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    vemsa::Bank bank;
    const auto r = vemsa::BeolvasKep(bank, std::vector<char>(data, data + size));
    // What a loaded bank holds stays a small multiple of its file.
    if (__sanitizer_get_current_allocated_bytes() - before > 3 * size + 4096) std::abort();
    // The editable model goes through the same walk: the same verdict, and written back it
    // gives the file's bytes (without whatever trails the last record).
    vemsa::Forras forras;
    const auto m = vemsa::BeolvasForras(forras, std::vector<char>(data, data + size));
    if (m.status != r.status || m.offset != r.offset) std::abort();
    if (m.ok()) {
        const std::string again = vemsa::Kodol(forras);
        if (again.size() > size ||
            again.compare(0, again.size(), reinterpret_cast<const char*>(data), again.size()) != 0)
            std::abort();
    }
    if (!r.ok()) {
        if (!bank.Kerdesek.empty() || !bank.Temak.empty() || r.message.empty()) std::abort();
        if (!forras.temak.empty() || !forras.kerdesek.empty()) std::abort();
        return 0;
    }
    std::vector<std::int32_t> counted(bank.Temak.size(), 0);
    for (const auto& q : bank.Kerdesek) {
        if (q.Tema < 0 || std::size_t(q.Tema) >= bank.Temak.size()) std::abort();
        ++counted[std::size_t(q.Tema)];
        if (q.Jelolt.size() != q.ValaszLista.size() || q.Helyes.size() != q.ValaszLista.size())
            std::abort();
        for (auto h : q.Helyes)
            if (h > 1) std::abort();
    }
    if (counted != bank.TemaDb) std::abort();
    return 0;
}
