#pragma once
// The bank file's layout, for everything that reads, writes or sizes one. Little-endian
// 32-bit integers; a text is its length followed by its bytes, each masked with its place.
//
//   topic count, then per topic:        name, declared question count
//   question count, then per question:  topic number, text, answer count,
//                                       then per answer: flag, text

#include <cstddef>
#include <cstdint>

namespace vemsa::bankfile {

constexpr std::size_t kInt = 4;
// Each record's fixed part: the integers around its texts.
constexpr std::size_t kTopicRecord = 2 * kInt;     // name length, declared count
constexpr std::size_t kQuestionRecord = 3 * kInt;  // topic number, text length, answer count
constexpr std::size_t kAnswerRecord = 2 * kInt;    // flag, text length
constexpr std::size_t kHeader = 2 * kInt;          // topic count, question count

// Largest file the program takes: far beyond any real bank, and small enough that every
// offset and size fits in the format's signed 32-bit counts and lengths.
constexpr std::uint64_t kMaxSize = std::uint64_t{1} << 31;
// kMaxSize, or a test's lower limit; every loader and builder applies this one.
std::uint64_t MaxSize();

inline void PutInt(char* at, std::int32_t value) {
    const auto u = std::uint32_t(value);
    for (std::size_t i = 0; i < kInt; ++i) at[i] = char((u >> (8 * i)) & 0xFFu);
}

inline std::int32_t GetInt(const char* at) {
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

// Byte p of a text (from 1) is stored XOR (p mod 256): masks from `from` (plain text) into
// `to`, or back, which is the same. The counter is as wide as a size, so a text of 2^31-1
// bytes ends the loop without overflow.
inline void Mask(const char* from, char* to, std::size_t n) {
    for (std::size_t p = 0; p < n; ++p) to[p] = char(from[p] ^ char((p + 1) & 0xFF));
}

}  // namespace vemsa::bankfile

namespace vemsa::bankfile_testing {
// Tests only: a lower limit than kMaxSize (0: the real one), so that the refusal of an
// outsized bank is tried without gigabytes.
void SetMaxSize(std::uint64_t bytes);
}  // namespace vemsa::bankfile_testing
