#pragma once
// SHA-256 (FIPS 180-4), so that results name the exact bank and question they were taken
// from without a cryptography library.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemsa::results {

class Sha256 {
  public:
    Sha256();
    void Add(std::string_view bytes);
    // The digest as 64 lowercase hex digits. The object is spent afterwards.
    std::string Hex();

  private:
    void Block(const unsigned char* p);
    std::array<std::uint32_t, 8> h_;
    std::array<unsigned char, 64> buf_{};
    std::size_t used_ = 0;
    std::uint64_t bits_ = 0;
};

std::string Sha256Hex(std::string_view bytes);

// The digest of a file's bytes; empty, with `error` set (Hungarian), when it cannot be read.
std::string Sha256File(const std::string& path, std::string& error);

}  // namespace vemsa::results
