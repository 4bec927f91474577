#pragma once
// Reading an input file whole, for the loader, the importers, the tool and the editor: one
// check of what the path is, one read, and one account of why it failed that keeps the cause.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vemsa {

struct ReadError {
    enum class Kind {
        None,
        NotFound,  // no such file, or a part of the path is no folder
        NoAccess,  // the path cannot be looked at (a folder on the way is closed)
        Directory,
        Device,
        Fifo,  // never opened: it would wait for a writer
        Socket,
        OpenFailed,  // a regular file that cannot be opened (no right to read, …)
        TooLarge,    // beyond the caller's limit; nothing was allocated
        OutOfMemory,
        ReadFailed,  // a read that failed part way
    };
    Kind kind = Kind::None;
    int err = 0;             // the errno of the call that failed; 0 where none did
    std::uint64_t size = 0;  // the file's size, for TooLarge

    explicit operator bool() const { return kind != Kind::None; }
    // In Hungarian, without the path, lower case and without a full stop, as a message puts
    // it after the file's name: "ez egy mappa, nem fájl", "a fájl nem olvasható végig:
    // olvasási hiba történt az eszközön (EIO)".
    std::string Message() const;
};

// Why a read failed, in Hungarian, from its errno ("nincs olvasási jog").
std::string ReadFailureReason(int err);

// What the path is if it is no regular file to read; nothing is opened.
ReadError CheckInput(const std::string& path);

// Reads the regular file at path whole into `data`. A folder, a device, a pipe or a socket
// of that name is refused without being opened; a file larger than `limit` is refused
// before anything is allocated. A file that grows while it is read is read to its end.
ReadError ReadWholeFile(const std::string& path, std::string& data,
                        std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());
ReadError ReadWholeFile(const std::string& path, std::vector<char>& data,
                        std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

namespace read_file_testing {
// Tests only: the next read of a file fails with this errno (0: none does), as a failing
// disk would fail it.
void FailNextRead(int err);
}  // namespace read_file_testing

}  // namespace vemsa
