#include "bank/loader.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

namespace vemsa {

namespace {

// Largest file taken: far beyond any real bank, and small enough that every offset and
// size fits comfortably in the 32-bit counts of the format.
constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 31;

// Smallest number of bytes one entry of each kind can take.
constexpr std::size_t kMinTopic = 8;      // name length + declared count
constexpr std::size_t kMinQuestion = 12;  // topic number + text length + answer count
constexpr std::size_t kMinAnswer = 8;     // flag + text length

std::int32_t ReadLE(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

std::string N(std::int64_t v) {
    return std::to_string(v);
}

// Names the field being read, for the message of a damaged file.
struct Where {
    enum Field {
        TemaSzam,
        TemaNev,
        TemaDb,
        KerdesSzam,
        KerdesTema,
        Szoveg,
        ValaszSzam,
        Jelzo,
        ValaszSzoveg
    } field = TemaSzam;
    std::int64_t tema = 0, kerdes = 0, valasz = 0;

    std::string text() const {
        const std::string k = "a(z) " + N(kerdes + 1) + ". kérdés ";
        const std::string v = k + N(valasz + 1) + ". válaszának ";
        switch (field) {
            case TemaSzam:
                return "a témakörök száma";
            case TemaNev:
                return "a(z) " + N(tema + 1) + ". témakör neve";
            case TemaDb:
                return "a(z) " + N(tema + 1) + ". témakör kérdésszáma";
            case KerdesSzam:
                return "a kérdések száma";
            case KerdesTema:
                return k + "témakörszáma";
            case Szoveg:
                return k + "szövege";
            case ValaszSzam:
                return k + "válaszainak száma";
            case Jelzo:
                return v + "helyességjelzője";
            case ValaszSzoveg:
                return v + "szövege";
        }
        return {};
    }
};

LoadResult Fail(LoadStatus status, std::size_t offset, const Where& where,
                const std::string& problem) {
    std::string msg = where.text() + " " + problem + " (a fájl " + N(std::int64_t(offset)) +
                      ". bájtjánál, 0-tól számolva).";
    msg[0] = 'A';
    return {status, std::int64_t(offset), std::move(msg)};
}

LoadResult Plain(LoadStatus status, std::string msg) {
    return {status, -1, std::move(msg)};
}

struct Totals {
    std::vector<std::size_t> declaredAt;  // offset of each topic's declared count
    std::vector<std::int64_t> counted;    // questions naming each topic
    std::size_t answers = 0;
};

// One walk over the image. The first walk validates and counts without writing; the second,
// on a file known to be sound, decodes the texts in place and fills the bank.
template <bool Fill>
LoadResult Walk(std::vector<char>& image, Totals& totals, Bank* bank,
                std::vector<std::string_view>* valaszok, std::uint8_t* jelolt,
                std::uint8_t* helyes) {
    DatOlvaso in(image);
    Where where;
    std::int32_t value = 0;

    auto readInt = [&](Where::Field f) {
        where.field = f;
        return in.OlvasEgesz(value);
    };
    auto endFail = [&] {
        return Fail(LoadStatus::UnexpectedEnd, in.pos(), where,
                    "nem fér el: a fájl előbb véget ér");
    };
    // A count must be non-negative and its entries must fit in what is left.
    auto countFail = [&](std::size_t minEntry) -> LoadResult {
        const std::size_t at = in.pos() - 4;
        if (value < 0)
            return Fail(LoadStatus::NegativeCount, at, where, "negatív (" + N(value) + ")");
        if (std::uint64_t(value) * minEntry > in.remaining())
            return Fail(LoadStatus::CountBeyondEnd, at, where,
                        N(value) + ", de ennyi nem fér el a fájl hátralévő " +
                            N(std::int64_t(in.remaining())) + " bájtjában");
        return {};
    };
    auto readText = [&](Where::Field f, std::string_view& text) -> LoadResult {
        where.field = f;
        if (in.OlvasSzoveg(text, Fill)) return {};
        DatOlvaso peek = in;
        std::int32_t len = 0;
        if (!peek.OlvasEgesz(len)) return endFail();
        if (len < 0)
            return Fail(LoadStatus::NegativeLength, in.pos(), where,
                        "negatív hosszúságú (" + N(len) + ")");
        return Fail(LoadStatus::LengthBeyondEnd, in.pos(), where,
                    N(len) + " bájt hosszú, de a fájlból csak " +
                        N(std::int64_t(peek.remaining())) + " bájt van hátra");
    };

    if (!readInt(Where::TemaSzam)) return endFail();
    if (auto r = countFail(kMinTopic); !r.ok()) return r;
    const std::int32_t T = value;
    if constexpr (!Fill) {
        totals.declaredAt.resize(std::size_t(T));
        totals.counted.assign(std::size_t(T), 0);
    } else {
        bank->Temak.reserve(std::size_t(T));
        bank->TemaDb.reserve(std::size_t(T));
    }
    for (std::int32_t i = 0; i < T; ++i) {
        where.tema = i;
        std::string_view name;
        if (auto r = readText(Where::TemaNev, name); !r.ok()) return r;
        if (!readInt(Where::TemaDb)) return endFail();
        if constexpr (!Fill) {
            if (value < 0)
                return Fail(LoadStatus::NegativeCount, in.pos() - 4, where,
                            "negatív (" + N(value) + ")");
            totals.declaredAt[std::size_t(i)] = in.pos() - 4;
        } else {
            bank->Temak.push_back(name);
            bank->TemaDb.push_back(value);
        }
    }

    if (!readInt(Where::KerdesSzam)) return endFail();
    if (auto r = countFail(kMinQuestion); !r.ok()) return r;
    const std::int32_t Q = value;
    if constexpr (Fill) {
        bank->Kerdesek.reserve(std::size_t(Q));
        bank->KerdesekDb = Q;
    }
    std::size_t answerBase = 0;
    for (std::int32_t k = 0; k < Q; ++k) {
        where.kerdes = k;
        if (!readInt(Where::KerdesTema)) return endFail();
        const std::int32_t tema = value;
        if constexpr (!Fill) {
            if (tema < 0 || tema >= T)
                return Fail(LoadStatus::TopicOutOfRange, in.pos() - 4, where,
                            N(tema) + ", de csak 0 és " + N(std::int64_t(T) - 1) +
                                " közötti témakörszám érvényes");
            ++totals.counted[std::size_t(tema)];
        }
        std::string_view text;
        if (auto r = readText(Where::Szoveg, text); !r.ok()) return r;
        if (!readInt(Where::ValaszSzam)) return endFail();
        if (auto r = countFail(kMinAnswer); !r.ok()) return r;
        const std::int32_t A = value;
        for (std::int32_t j = 0; j < A; ++j) {
            where.valasz = j;
            if (!readInt(Where::Jelzo)) return endFail();
            const auto low = std::uint8_t(std::uint32_t(value) & 0xFFu);
            if constexpr (!Fill) {
                if (low > 1)
                    return Fail(LoadStatus::BadFlag, in.pos() - 4, where,
                                "alsó bájtja " + N(low) + ", pedig csak 0 vagy 1 lehet");
            } else {
                helyes[answerBase + std::size_t(j)] = low;
            }
            std::string_view answer;
            if (auto r = readText(Where::ValaszSzoveg, answer); !r.ok()) return r;
            if constexpr (Fill) valaszok->push_back(answer);
        }
        if constexpr (Fill) {
            TKerdesek q;
            q.Tema = tema;
            q.Szoveg = text;
            q.ValaszLista = {valaszok->data() + answerBase, std::size_t(A)};
            q.Jelolt = {jelolt + answerBase, std::size_t(A)};
            q.Helyes = {helyes + answerBase, std::size_t(A)};
            bank->Kerdesek.push_back(q);
        }
        answerBase += std::size_t(A);
    }
    if constexpr (!Fill) {
        totals.answers = answerBase;
        for (std::int32_t i = 0; i < T; ++i) {
            const std::int32_t declared = ReadLE(image.data() + totals.declaredAt[std::size_t(i)]);
            if (declared != totals.counted[std::size_t(i)]) {
                Where w;
                w.field = Where::TemaDb;
                w.tema = i;
                return Fail(LoadStatus::TopicCountMismatch, totals.declaredAt[std::size_t(i)], w,
                            N(declared) + ", de a fájlban " + N(totals.counted[std::size_t(i)]) +
                                " kérdés tartozik hozzá");
            }
        }
    }
    return {};
}

}  // namespace

bool DatOlvaso::OlvasEgesz(std::int32_t& value) {
    if (remaining() < 4) return false;
    value = ReadLE(data_ + pos_);
    pos_ += 4;
    return true;
}

bool DatOlvaso::OlvasSzoveg(std::string_view& text, bool decode) {
    const std::size_t start = pos_;
    std::int32_t len = 0;
    if (!OlvasEgesz(len)) return false;
    if (len < 0 || std::size_t(len) > remaining()) {
        pos_ = start;
        return false;
    }
    char* s = data_ + pos_;
    if (decode) {
        // Byte p of the text (from 1) is stored XOR (p mod 256).
        for (std::int32_t p = 1; p <= len; ++p) s[p - 1] = char(s[p - 1] ^ char(p & 0xFF));
    }
    text = {s, std::size_t(len)};
    pos_ += std::size_t(len);
    return true;
}

std::string DatNev(std::string_view path) {
    // Step back over three characters, not bytes, so a non-ASCII ending is cut whole.
    std::size_t end = path.size();
    for (int n = 0; n < 3 && end > 0; ++n) {
        --end;
        while (end > 0 && (std::uint8_t(path[end]) & 0xC0) == 0x80) --end;
    }
    return std::string(path.substr(0, end)) + "dat";
}

LoadResult BeolvasKep(Bank& bank, std::vector<char> image) {
    bank = Bank{};
    Totals totals;
    if (auto r = Walk<false>(image, totals, nullptr, nullptr, nullptr, nullptr); !r.ok()) return r;
    try {
        Bank fresh;
        const std::size_t T = totals.counted.size();
        fresh.TemaJo.assign(T, 0);
        fresh.TemaOssz.assign(T, 0);
        fresh.valaszok_.reserve(totals.answers);
        fresh.jelolt_.assign(totals.answers, 0);
        fresh.helyes_.assign(totals.answers, 0);
        fresh.szovegek_ = std::move(image);
        Walk<true>(fresh.szovegek_, totals, &fresh, &fresh.valaszok_, fresh.jelolt_.data(),
                   fresh.helyes_.data());
        bank = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return Plain(LoadStatus::OutOfMemory, "Nincs elég memória a kérdésbank betöltéséhez.");
    }
    return {};
}

LoadResult BeolvasDat(Bank& bank, const std::string& path) {
    bank = Bank{};
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return Plain(LoadStatus::FileMissing, "A fájl nem található: " + path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f || !std::filesystem::is_regular_file(path, ec))
        return Plain(LoadStatus::OpenFailed, "A fájl nem nyitható meg: " + path);
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Plain(LoadStatus::OpenFailed, "A fájl nem nyitható meg: " + path);
    if (size > kMaxFileSize)
        return Plain(LoadStatus::FileTooLarge, "A fájl túl nagy (" + N(std::int64_t(size)) +
                                                   " bájt); legfeljebb 2 GiB lehet.");
    std::vector<char> image;
    try {
        image.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return Plain(LoadStatus::OutOfMemory, "Nincs elég memória a kérdésbank betöltéséhez.");
    }
    if (size != 0 && std::fread(image.data(), 1, image.size(), f.get()) != image.size())
        return Plain(LoadStatus::ReadFailed, "A fájl nem olvasható végig: " + path);
    return BeolvasKep(bank, std::move(image));
}

LoadResult Beolvas(Bank& bank, std::string_view path) {
    return BeolvasDat(bank, DatNev(path));
}

}  // namespace vemsa
