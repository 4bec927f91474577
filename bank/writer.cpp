/*
 * Encodes a question bank into one string in memory: the topics, then the questions with their
 * answers, each list preceded by its count. Kodol walks the bank and appends through KodolEgesz
 * and KodolSzoveg.
 */
#include "bank/writer.h"

#include "bank/file_format.h"

namespace vemsa {

void KodolEgesz(std::string& out, std::int32_t value) {
    char b[bankfile::kInt];
    bankfile::PutInt(b, value);
    out.append(b, sizeof b);
}

// `text` must not point into `out`, since growing `out` may move its bytes. The length must fit in
// 32 bits.
void KodolSzoveg(std::string& out, std::string_view text) {
    KodolEgesz(out, std::int32_t(text.size()));
    const std::size_t at = out.size();
    out.resize(at + text.size());
    bankfile::Mask(text.data(), out.data() + at, text.size());
}

std::string Kodol(const Forras& forras, const Progress& progress) {
    // Sized up front: a bank can run to hundreds of megabytes.
    std::size_t size = bankfile::kHeader + bankfile::kTopicRecord * forras.temak.size() +
                       bankfile::kQuestionRecord * forras.kerdesek.size();
    for (const auto& t : forras.temak) size += t.nev.size();
    for (const auto& q : forras.kerdesek) {
        size += q.szoveg.size() + bankfile::kAnswerRecord * q.valaszok.size();
        for (const auto& v : q.valaszok) size += v.szoveg.size();
    }
    std::string out;
    out.reserve(size);
    KodolEgesz(out, std::int32_t(forras.temak.size()));
    for (const auto& t : forras.temak) {
        KodolSzoveg(out, t.nev);
        // Written as it stands; the caller must have set the topic's question count beforehand.
        KodolEgesz(out, t.db);
    }
    KodolEgesz(out, std::int32_t(forras.kerdesek.size()));
    const std::uint64_t n = forras.kerdesek.size();
    std::uint64_t i = 0;
    for (const auto& q : forras.kerdesek) {
        // Reports before questions 0, 4096, 8192 and so on; i - 1 is the number already encoded. A
        // stop throws, discarding the partial text.
        if (i++ % 4096 == 0) Report(&progress, i - 1, n);
        KodolEgesz(out, q.tema);
        KodolSzoveg(out, q.szoveg);
        KodolEgesz(out, std::int32_t(q.valaszok.size()));
        for (const auto& v : q.valaszok) {
            KodolEgesz(out, v.jelzo);
            KodolSzoveg(out, v.szoveg);
        }
    }
    return out;
}

}  // namespace vemsa
