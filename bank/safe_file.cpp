#include "bank/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

namespace vemsa {

namespace {

std::atomic<safe_file_testing::Fault> g_fault{nullptr};

int Injected(safe_file_testing::Step step) {
    const auto f = g_fault.load();
    return f ? f(step) : 0;
}

// --- Removal of the temporary on a signal. One save at a time owns the slot; the handler
// only reads it, so it stays async-signal-safe.
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
// The name is written whole into the buffer before the pointer to it is published (release),
// and the handler reads it only through that pointer: a volatile flag beside a plain buffer
// let the compiler move the buffer's writes past the flag's.
char g_temp[PATH_MAX + 1];
std::atomic<const char*> g_tempName{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free,
              "the signal handler needs it lock-free");
struct sigaction g_old[kSignals.size()];
std::mutex g_slot;

void OnSignal(int sig) {
    if (const char* temp = g_tempName.exchange(nullptr, std::memory_order_acquire)) unlink(temp);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (kSignals[i] == sig) sigaction(sig, &g_old[i], nullptr);
    // Delivered again once this handler returns, now to whoever had it before.
    raise(sig);
}

class SignalGuard {
  public:
    SignalGuard() : lock_(g_slot) {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        for (int s : kSignals) sigaddset(&sa.sa_mask, s);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            sigaction(kSignals[i], nullptr, &g_old[i]);
            // An ignored signal (nohup) stays ignored.
            installed_[i] =
                g_old[i].sa_handler != SIG_IGN && sigaction(kSignals[i], &sa, nullptr) == 0;
        }
    }
    // Names the temporary before it is created, so that no moment leaves it unguarded.
    void Set(const std::string& temp) {
        g_tempName.store(nullptr, std::memory_order_seq_cst);
        if (temp.size() > PATH_MAX) return;
        std::memcpy(g_temp, temp.c_str(), temp.size() + 1);
        g_tempName.store(g_temp, std::memory_order_release);
    }
    ~SignalGuard() {
        g_tempName.store(nullptr, std::memory_order_seq_cst);
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            if (installed_[i]) sigaction(kSignals[i], &g_old[i], nullptr);
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

  private:
    std::lock_guard<std::mutex> lock_;
    std::array<bool, kSignals.size()> installed_{};
};

// --- Names.
std::string Quote(const std::string& path) {
    return "„" + path + "”";
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Eight hex digits for this machine, so that a folder shared between machines does not
// lose another machine's save in progress.
std::string HostTag() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::uint32_t h = 2166136261u;
    for (const char* p = host; *p; ++p) h = (h ^ std::uint8_t(*p)) * 16777619u;
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", unsigned(h));
    return buf;
}

constexpr std::string_view kMark = ".vemsa-";
constexpr std::size_t kRandom = 6;
// A temporary's name: the target's name cut to leave room for the mark, host, pid and
// random part within the 255 bytes a name may have.
std::string TempName(const std::string& name, std::mt19937_64& gen) {
    constexpr std::size_t kKeep = 200;
    std::size_t keep = std::min(name.size(), kKeep);
    while (keep > 0 && keep < name.size() && (std::uint8_t(name[keep]) & 0xC0) == 0x80) --keep;
    static const char* alnum = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string r;
    for (std::size_t i = 0; i < kRandom; ++i) r += alnum[gen() % 62];
    return "." + name.substr(0, keep) + std::string(kMark) + HostTag() + "-" +
           std::to_string(getpid()) + "-" + r;
}

// The pid of a temporary of this machine, or 0 when the name is not one.
pid_t TempOwner(std::string_view name, const std::string& host) {
    if (name.size() < 2 || name[0] != '.') return 0;
    const auto mark = name.rfind(kMark);
    if (mark == std::string_view::npos || mark == 0) return 0;
    std::string_view rest = name.substr(mark + kMark.size());
    if (rest.substr(0, host.size()) != host || rest.size() < host.size() + 3 ||
        rest[host.size()] != '-')
        return 0;
    rest.remove_prefix(host.size() + 1);
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 ||
        rest.size() != dash + 1 + kRandom)
        return 0;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid_t(pid);
}

// Removes the temporaries a killed save of this machine and user left in the folder.
void RemoveStale(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    const std::string host = HostTag();
    while (const dirent* e = readdir(d)) {
        const pid_t pid = TempOwner(e->d_name, host);
        if (pid <= 0 || pid == getpid()) continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // its writer may still be at it
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

// The file a path finally names: symbolic links followed, each relative to its folder.
// A dangling link gives the path it points to, which the save then creates.
bool Resolve(std::string path, std::string& out, int& err) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n < 0) {
            err = errno;
            return false;
        }
        link.resize(std::size_t(n));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    err = ELOOP;
    return false;
}

bool WriteAll(int fd, std::string_view data, int& err, const Progress& progress) {
    if ((err = Injected(safe_file_testing::Step::Write)) != 0) return false;
    const std::size_t total = data.size();
    // Pieces small enough that a stop is heard within a fraction of a second.
    const std::size_t piece = progress ? std::size_t(8) << 20 : std::size_t(1) << 30;
    while (!data.empty()) {
        if (progress && !progress(total - data.size(), total)) {
            err = ECANCELED;
            return false;
        }
        const ssize_t n = write(fd, data.data(), std::min(data.size(), piece));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

SaveResult Failed(const std::string& path, int err, bool existed) {
    return {false, "A(z) " + Quote(path) + " nem menthető: " + WriteFailureReason(err) + "." +
                       (existed ? " A korábbi fájl változatlan maradt." : "")};
}

// What a file that is not a regular one is, for a message that names it.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "egy mappa";
    if (S_ISFIFO(mode)) return "egy csővezeték (FIFO)";
    if (S_ISCHR(mode)) return "egy karakteres eszköz";
    if (S_ISBLK(mode)) return "egy blokkeszköz";
    if (S_ISSOCK(mode)) return "egy foglalat (socket)";
    return "egy különleges fájl";
}

std::string NotAFileMessage(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode))
        return "A(z) " + Quote(path) + " egy mappa; a kimenetnek egy fájl nevét adja meg.";
    return "A(z) " + Quote(path) + " " + KindOf(mode) +
           ", nem közönséges fájl, ezért nem lehet kimenet; adjon meg egy fájlnevet.";
}

// The mode a new file gets: 0666 under the umask, read without changing it (umask() would
// race with other threads).
mode_t NewFileMode() {
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                mask = mode_t(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

std::string UserName(uid_t uid) {
    struct passwd pw, *found = nullptr;
    char buf[1024];
    if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found) return pw.pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    struct group gr, *found = nullptr;
    char buf[4096];
    if (getgrgid_r(gid, &gr, buf, sizeof buf, &found) == 0 && found) return gr.gr_name;
    return std::to_string(gid);
}

// Gives the fresh temporary the target's owner, group and mode before any data is in it.
// Only root may give a file away; anyone may keep the group when they belong to it. A
// group that cannot be kept gets no access: the temporary's group is the saver's own.
bool TakeOver(int fd, const std::string& path, const struct stat& st, SaveResult& result,
              int& err) {
    mode_t mode = st.st_mode & 07777;
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, uid_t(-1), st.st_gid) != 0) {
        struct stat now {};
        if (fstat(fd, &now) == 0 && now.st_gid != st.st_gid) {
            mode &= ~mode_t(S_IRWXG | S_ISGID);
            result.warnings.push_back("A(z) " + Quote(path) + " csoportja eddig " +
                                      Quote(GroupName(st.st_gid)) + " volt, mostantól " +
                                      Quote(GroupName(now.st_gid)) +
                                      "; ez a csoport nem kap hozzáférést a fájlhoz.");
        }
    }
    if (st.st_uid != geteuid() && geteuid() != 0)
        result.warnings.push_back("A(z) " + Quote(path) + " tulajdonosa eddig " +
                                  Quote(UserName(st.st_uid)) + " volt, a mentés után " +
                                  Quote(UserName(geteuid())) + " lett.");
    if (fchmod(fd, mode) != 0) {
        err = errno;
        return false;
    }
    return true;
}

}  // namespace

std::string WriteFailureReason(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return "megtelt a lemez";
        case EROFS:
            return "a fájlrendszer csak olvasható";
        case EACCES:
        case EPERM:
            return "nincs írási jog";
        case ENOENT:
            return "a mappa nem létezik";
        case ENOTDIR:
            return "az útvonal egyik tagja nem mappa";
        case EISDIR:
            return "ez egy mappa, nem fájl";
        case ENAMETOOLONG:
            return "túl hosszú a név";
        case ELOOP:
            return "túl sok egymásra mutató szimbolikus hivatkozás";
        case EFBIG:
            return "a fájl túl nagy ehhez a fájlrendszerhez";
        case EIO:
            return "írási hiba történt az eszközön (EIO)";
        case EPIPE:
            return "a fogadó fél bezárta a csatornát";
        case EMFILE:
        case ENFILE:
            return "túl sok a megnyitott fájl";
        default:
            return std::string("rendszerhiba: ") + std::strerror(err) + " (" + std::to_string(err) +
                   ")";
    }
}

std::optional<std::string> OutputNotAFile(const std::string& path) {
    std::string target;
    int err = 0;
    struct stat st {};
    if (path.empty() || !Resolve(path, target, err) || stat(target.c_str(), &st) != 0 ||
        S_ISREG(st.st_mode))
        return std::nullopt;
    return NotAFileMessage(path, st.st_mode);
}

SaveResult SafeWrite(const std::string& path, std::string_view data,
                     const std::vector<std::string>& inputs, const Progress& progress) {
    if (path.empty()) return {false, "Nincs megadva a kimeneti fájl neve."};
    std::string target;
    int err = 0;
    if (!Resolve(path, target, err)) return Failed(path, err, false);

    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return Failed(path, errno, false);
    if (exists && !S_ISREG(st.st_mode)) return {false, NotAFileMessage(path, st.st_mode)};
    if (exists) {
        for (const auto& in : inputs) {
            struct stat ist;
            if (stat(in.c_str(), &ist) == 0 && ist.st_dev == st.st_dev && ist.st_ino == st.st_ino)
                return {false, "A kimenet (" + Quote(path) + ") ugyanaz a fájl, mint a bemenet (" +
                                   Quote(in) + "); a bemenet nem íródik felül."};
        }
        if (access(target.c_str(), W_OK) != 0 && errno == EACCES)
            return {false, "A(z) " + Quote(path) + " írásvédett; nem íródik felül."};
    }

    const std::string folder = FolderOf(target);
    RemoveStale(folder);
    std::mt19937_64 gen(std::random_device{}());
    std::string temp;
    int fd = -1;
    SignalGuard guard;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/" + TempName(NameOf(target), gen);
        guard.Set(temp);
        if ((err = Injected(safe_file_testing::Step::Create)) != 0) break;
        // Nobody else may read it until it has the target's group and mode.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && (err = errno) != EEXIST) break;
    }
    if (fd < 0) {
        if (err == EACCES || err == EPERM)
            return {false, "A(z) " + Quote(path) + " nem menthető: nincs írási jog a(z) " +
                               Quote(folder) + " mappához." +
                               (exists ? " A korábbi fájl változatlan maradt." : "")};
        return Failed(path, err, exists);
    }

    SaveResult result;
    bool ok = true;
    if (exists)
        ok = TakeOver(fd, path, st, result, err);
    else if (fchmod(fd, NewFileMode()) != 0)
        ok = false, err = errno;
    // The other names of the file keep what it held: only this name gets the new content.
    if (ok && exists && st.st_nlink > 1)
        result.warnings.push_back("A(z) " + Quote(path) + " fájlnak további " +
                                  std::to_string(st.st_nlink - 1) +
                                  " neve (hard link) is van; azok a korábbi tartalmat mutatják "
                                  "tovább, csak ez a név kapja az újat.");
    ok = ok && WriteAll(fd, data, err, progress);
    if (ok && (err = Injected(safe_file_testing::Step::Sync)) != 0) ok = false;
    if (ok && fsync(fd) != 0) ok = false, err = errno;
    if (close(fd) != 0 && ok) ok = false, err = errno;
    // The last moment a stop leaves the old file.
    if (ok && progress && !progress(data.size(), data.size())) ok = false, err = ECANCELED;
    if (ok && (err = Injected(safe_file_testing::Step::Rename)) != 0) ok = false;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        unlink(temp.c_str());
        SaveResult r = Failed(path, err, exists);
        r.cancelled = err == ECANCELED;
        return r;
    }
    // The rename is only durable once the folder is synced. Some file systems cannot sync
    // a folder (EINVAL); the file is in place there all the same.
    if ((err = Injected(safe_file_testing::Step::SyncFolder)) == 0) {
        const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0 || (fsync(dfd) != 0 && errno != EINVAL)) err = errno;
        if (dfd >= 0) close(dfd);
    }
    if (err != 0)
        return {false,
                "A(z) " + Quote(path) + " a helyére került, de a mappája nem szinkronizálható: " +
                    WriteFailureReason(err) + ".",
                std::move(result.warnings)};
    return result;
}

namespace safe_file_testing {
void SetFault(Fault fault) {
    g_fault.store(fault);
}
}  // namespace safe_file_testing

}  // namespace vemsa
