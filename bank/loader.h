#pragma once
// Reads a question data file into the program's bank or into the editable model, through
// one walk of the file. A file is taken whole or not at all: a damaged file leaves the
// empty bank that a missing file leaves, and the result says what is wrong, in which record
// and at which byte.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "bank/diagnostic.h"
#include "bank/model.h"
#include "bank/progress.h"
#include "bank/read_file.h"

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

// The field of a record in which a damaged file goes wrong.
enum class LoadField {
    None,
    TopicCount,
    TopicName,
    TopicDeclared,  // a topic's declared question count
    QuestionCount,
    QuestionTopic,
    QuestionText,
    AnswerCount,
    AnswerFlag,
    AnswerText,
};

struct LoadResult {
    LoadStatus status = LoadStatus::Ok;
    std::int64_t offset = -1;  // where the offending field starts; -1 when no byte is to blame
    std::string message;       // Hungarian, UTF-8; empty when ok
    // The message without the byte offset and the path, for a diagnostic that shows both.
    std::string leiras;
    // The record the offending field belongs to, each from 0; -1 where not in one.
    LoadField field = LoadField::None;
    std::int64_t topic = -1, question = -1, answer = -1;
    // Why the file could not be read (FileMissing, OpenFailed, ReadFailed), with its cause.
    ReadError read{};

    bool ok() const { return status == LoadStatus::Ok; }
    // "load.unexpected-end" and the like: stable, for tests and tools to match on.
    std::string_view code() const;
    // An error diagnostic with the code, the file's name, the offset and the message.
    Diagnostic ToDiagnostic(const std::string& file = {}) const;
    // A missing or unopenable file is not worth a message; anything else that failed is.
    bool damaged() const {
        return !ok() && status != LoadStatus::FileMissing && status != LoadStatus::OpenFailed;
    }
    // The content is at fault: not its size, the memory or the reading of it.
    bool corrupt() const {
        return damaged() && status != LoadStatus::FileTooLarge &&
               status != LoadStatus::OutOfMemory && status != LoadStatus::ReadFailed;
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

// The editable model of a file, through the same walk of the file as the program's loader.
// A damaged file leaves the model empty. The model keeps the image as its questions' storage.
LoadResult BeolvasForras(Forras& forras, std::vector<char> image);
// The same from an image it copies.
LoadResult BeolvasForrasKep(Forras& forras, std::string_view image);
// progress hears of the walk; a stop throws Cancelled and leaves the model empty.
LoadResult BeolvasForrasDat(Forras& forras, const std::string& path, const Progress& progress = {});

// Applies every check and limit the program applies on loading, without keeping anything:
// what a writer runs on its own output before saving it.
LoadResult Ellenoriz(std::string_view image, const Progress& progress = {});

// Sequential reader of the file's two field kinds. OlvasSzoveg decodes the text in place
// and returns a view into the image.
class DatOlvaso {
  public:
    explicit DatOlvaso(std::vector<char>& image) : data_(image.data()), size_(image.size()) {}
    DatOlvaso(char* data, std::size_t size) : data_(data), size_(size) {}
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

namespace loader_testing {
// Failures a test cannot bring about for real: memory running out once the file has been
// checked, and a read that stops short. A lower size limit: bankfile_testing::SetMaxSize.
enum class Fault { None, OutOfMemory, ReadFailed };
void SetFault(Fault fault);
}  // namespace loader_testing

}  // namespace vemsa
