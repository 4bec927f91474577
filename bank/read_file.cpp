/*
 * Reads a regular file whole into a caller's string or byte vector and reports failure as a
 * ReadError that can word itself in Hungarian. Both ReadWholeFile overloads go to ReadInto, which
 * checks the path by name, opens it, checks the open descriptor again and then fills the buffer.
 * OfMode sorts file types for both checks, so they cannot disagree. An error that tests false
 * means success; otherwise the errno, where a call failed, travels in it until Message turns it
 * into text. The only shared state is g_failRead, through which tests make a read fail.
 */
#include "bank/read_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>

#include "bank/safe_file.h"

namespace vemsa {

namespace {

std::atomic<int> g_failRead{0};

ReadError Fail(ReadError::Kind kind, int err = 0) {
    ReadError e;
    e.kind = kind;
    e.err = err;
    return e;
}

// A regular file gives the empty error, which tests false. Whatever is no folder, pipe or socket
// ends as Device, character and block devices alike.
ReadError OfMode(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return Fail(ReadError::Kind::Directory);
    if (S_ISFIFO(mode)) return Fail(ReadError::Kind::Fifo);
    if (S_ISSOCK(mode)) return Fail(ReadError::Kind::Socket);
    return Fail(ReadError::Kind::Device);
}

// A large file's buffer in huge pages: fewer page faults and TLB misses on hundreds of megabytes.
void HugePages(char* data, std::size_t size) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    // The start is rounded up and the end down to 2 MiB, so only whole huge pages inside the
    // buffer are advised. For 5 MiB at 0x201000, begin is 0x400000 and end 0x600000: one huge
    // page. A small buffer gives end <= begin and is left alone.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// read(2) past interruptions, failing when a test says so.
ssize_t Read(int fd, char* to, std::size_t n) {
    // The exchange takes the fault and disarms it in one step, so exactly one read fails.
    if (const int err = g_failRead.exchange(0)) {
        errno = err;
        return -1;
    }
    for (;;) {
        const ssize_t got = ::read(fd, to, n);
        if (got >= 0 || errno != EINTR) return got;
    }
}

template <class Buffer>
ReadError ReadInto(const std::string& path, Buffer& data, std::uint64_t limit) {
    data.clear();
    // Asked first through the name, so that a device is never opened (opening one can act:
    // a tape rewinds, a terminal is taken); then again through the descriptor, which is what
    // is read even if the name changed meanwhile. Opened without waiting, for a pipe put there
    // in between.
    if (auto e = CheckInput(path)) return e;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return Fail(err == ENOENT || err == ENOTDIR ? ReadError::Kind::NotFound
                                                    : ReadError::Kind::OpenFailed,
                    err);
    }
    // Declared only after the open succeeded, so it never closes -1. The returns below copy errno
    // into their result before this destructor can change it.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Fail(ReadError::Kind::OpenFailed, errno);
    if (auto e = OfMode(st.st_mode)) return e;
    const auto size = std::uint64_t(st.st_size);
    if (size > limit) {
        ReadError e = Fail(ReadError::Kind::TooLarge);
        e.size = size;
        return e;
    }
    try {
        data.reserve(std::size_t(size));
        // Must stand between reserve and resize: reserve fixes the address, and resize writes
        // zeros through the pages, after which the advice would come too late for those page
        // faults.
        HugePages(data.data(), std::size_t(size));
        data.resize(std::size_t(size));
        std::size_t got = 0;
        bool more = true;
        // One read may return less than asked; Linux moves just under 2 GiB at most in a call.
        while (got < data.size()) {
            const ssize_t n = Read(fd, data.data() + got, data.size() - got);
            if (n < 0) return Fail(ReadError::Kind::ReadFailed, errno);
            if (n == 0) {
                more = false;  // it shrank meanwhile
                break;
            }
            got += std::size_t(n);
        }
        data.resize(got);
        // A file that grew meanwhile, or one whose size says nothing (/proc), is read on.
        char buf[1 << 16];
        while (more) {
            const ssize_t n = Read(fd, buf, sizeof buf);
            if (n < 0) return Fail(ReadError::Kind::ReadFailed, errno);
            if (n == 0) break;
            // The size check above cannot cover bytes beyond st_size, so the limit is applied
            // again here. With a limit of 100000, two full reads of 65536 fail at 131072, which is
            // the count seen so far rather than the file's size.
            if (data.size() + std::size_t(n) > limit) {
                ReadError e = Fail(ReadError::Kind::TooLarge);
                e.size = data.size() + std::size_t(n);
                return e;
            }
            data.insert(data.end(), buf, buf + n);
        }
    } catch (const std::bad_alloc&) {
        data = Buffer();
        return Fail(ReadError::Kind::OutOfMemory);
    }
    return {};
}

}  // namespace

// Codes whose text in WriteFailureReason speaks of writing, such as EACCES and EIO, must be caught
// here before the default hands over the rest.
std::string ReadFailureReason(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
            return "nincs olvasási jog";
        case EIO:
            return "olvasási hiba történt az eszközön (EIO)";
        case ENOMEM:
            return "nincs elég memória";
        default:
            return WriteFailureReason(err);  // a name too long, too many open files, …
    }
}

std::string ReadError::Message() const {
    const auto because = [this](const char* what) {
        return err ? std::string(what) + ": " + ReadFailureReason(err) : std::string(what);
    };
    switch (kind) {
        case Kind::None:
            return {};
        case Kind::NotFound:
            return err == ENOTDIR ? "a fájl nem található: az útvonal egyik tagja nem mappa"
                                  : "a fájl nem található";
        case Kind::NoAccess:
            // stat needs no read right on the file itself, so a refusal here concerns the way to
            // it, and the wording of ReadFailureReason would mislead.
            return err == EACCES || err == EPERM ? "a fájl nem érhető el: nincs hozzá jog"
                                                 : because("a fájl nem érhető el");
        case Kind::Directory:
            return "ez egy mappa, nem fájl";
        case Kind::Device:
            return "ez egy eszköz, nem közönséges fájl";
        case Kind::Fifo:
            return "ez egy csővezeték (FIFO), nem közönséges fájl";
        case Kind::Socket:
            return "ez egy foglalat (socket), nem közönséges fájl";
        case Kind::OpenFailed:
            return because("a fájl nem nyitható meg");
        case Kind::TooLarge:
            return "a fájl túl nagy: " + std::to_string(size) + " bájt";
        case Kind::OutOfMemory:
            return "nincs elég memória a fájl beolvasásához";
        case Kind::ReadFailed:
            return because("a fájl nem olvasható végig");
    }
    return {};
}

// stat follows symbolic links, so a link is judged by its target and a dangling one is NotFound.
ReadError CheckInput(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        return Fail(err == ENOENT || err == ENOTDIR || path.empty() ? ReadError::Kind::NotFound
                                                                    : ReadError::Kind::NoAccess,
                    err);
    }
    return OfMode(st.st_mode);
}

ReadError ReadWholeFile(const std::string& path, std::string& data, std::uint64_t limit) {
    return ReadInto(path, data, limit);
}

ReadError ReadWholeFile(const std::string& path, std::vector<char>& data, std::uint64_t limit) {
    return ReadInto(path, data, limit);
}

namespace read_file_testing {
// Stays armed until a read happens: a file refused before its first read leaves the fault for the
// next one.
void FailNextRead(int err) {
    g_failRead.store(err);
}
}  // namespace read_file_testing

}  // namespace vemsa
