#pragma once
// Reads a question data file into a bank. A file is taken whole or not at all: a damaged
// file leaves the empty bank that a missing file leaves, and the result says what is wrong
// and at which byte.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"

namespace vemsa {

enum class LoadStatus {
    Ok,
    FileMissing,  // no file of that name: the bank stays empty, nobody is told
    OpenFailed,   // present but not openable: as above
    FileTooLarge,
    ReadFailed,
    UnexpectedEnd,  // a field runs past the end of the file
    NegativeCount,
    NegativeLength,
    CountBeyondEnd,   // more entries announced than the rest of the file can hold
    LengthBeyondEnd,  // a text longer than the rest of the file
    TopicOutOfRange,
    TopicCountMismatch,  // a topic's declared count differs from its questions in the file
    BadFlag,             // a correct flag whose lowest byte is neither 0 nor 1
    OutOfMemory,
};

struct LoadResult {
    LoadStatus status = LoadStatus::Ok;
    std::int64_t offset = -1;  // where the offending field starts; -1 when no byte is to blame
    std::string message;       // Hungarian, UTF-8; empty when ok

    bool ok() const { return status == LoadStatus::Ok; }
    // A missing or unopenable file is not worth a message; anything else that failed is.
    bool damaged() const {
        return !ok() && status != LoadStatus::FileMissing && status != LoadStatus::OpenFailed;
    }
};

// The data file's name: the given path with its last three characters replaced by "dat".
std::string DatNev(std::string_view path);

// Loads DatNev(path) into bank.
LoadResult Beolvas(Bank& bank, std::string_view path);
// Loads the named data file into bank.
LoadResult BeolvasDat(Bank& bank, const std::string& path);
// Loads a file image already in memory; the bank keeps the buffer as its text storage.
LoadResult BeolvasKep(Bank& bank, std::vector<char> image);

// Sequential reader of the file's two field kinds. OlvasSzoveg decodes the text in place
// and returns a view into the image.
class DatOlvaso {
  public:
    explicit DatOlvaso(std::vector<char>& image) : data_(image.data()), size_(image.size()) {}
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return size_ - pos_; }
    bool OlvasEgesz(std::int32_t& value);
    // Returns false when the length is negative or runs past the end; pos() then still
    // stands at the length field.
    bool OlvasSzoveg(std::string_view& text, bool decode);

  private:
    char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace vemsa
