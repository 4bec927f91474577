#pragma once
// The text form of a question bank that teachers write, and its conversion to and from
// the bank file. Source text is UTF-8; the bank holds Windows-1250.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/diagnostic.h"
#include "bank/model.h"

namespace vemsa::formats::text_form {

struct ParseResult {
    Forras forras;            // declared counts already computed
    Diagnostics diagnostics;  // every error, with its line, column and code ("text.…")
};

ParseResult Parse(std::string_view utf8);

// The bank file's bytes straight from the text, without the editable model in between:
// the same bytes as Kodol(Parse(utf8).forras), in a fraction of the memory. `bytes` is
// empty when there are errors.
// Bytes grown in place with realloc: a large build never holds two copies of its output.
class Bytes {
  public:
    Bytes() = default;
    ~Bytes();
    Bytes(Bytes&& other) noexcept;
    Bytes& operator=(Bytes&& other) noexcept;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;

    std::string_view view() const { return {data_, size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void Append(std::string_view s);
    // n more bytes at the end, for the caller to fill.
    char* Extend(std::size_t n);
    void Prepend(std::string_view s);
    void Reserve(std::size_t n);

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0, capacity_ = 0;
};

struct BuildResult {
    Bytes bytes;
    Diagnostics diagnostics;
    std::int64_t questions = 0;  // in the bank built
};
BuildResult Build(std::string_view utf8);

// Source text whose Parse gives back the bank's bytes.
std::string Dump(const Forras& bank);

// A bank text for a terminal or a message: UTF-8, with control bytes and the code page's
// undefined bytes escaped as the text form writes them ("\x1b", "\r\n"), so that nothing
// in a bank can drive the terminal.
std::string Escaped(std::string_view cp1250);

}  // namespace vemsa::formats::text_form
