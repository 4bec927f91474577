#include "bank/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/temp_dir.h"

using namespace vemsa;
namespace fs = std::filesystem;
using safe_file_testing::Step;

namespace {

using vemsa::test::Slurp;

class SafeFile : public vemsa::test::TempDirTest {
  protected:
    SafeFile() : TempDirTest("vemsa_safe_") {}
    void TearDown() override {
        safe_file_testing::SetFault(nullptr);
        fs::permissions(dir, fs::perms::owner_all);
        TempDirTest::TearDown();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

mode_t Mode(const fs::path& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST_F(SafeFile, KeepsModeAndLinkAndNameLength) {
    const auto file = Write("bank.dat", "old");
    chmod(file.c_str(), 0600);
    ASSERT_TRUE(SafeWrite(file, "new").ok);
    EXPECT_EQ(Slurp(file), "new");
    EXPECT_EQ(Mode(file), 0600u);

    // Through a relative link, twice removed: the link stays a link.
    fs::create_directory(dir / "sub");
    fs::create_symlink("../bank.dat", dir / "sub" / "link1");
    fs::create_symlink("sub/link1", dir / "link2");
    const auto r = SafeWrite(dir / "link2", "linked");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(fs::is_symlink(dir / "link2"));
    EXPECT_TRUE(fs::is_symlink(dir / "sub" / "link1"));
    EXPECT_EQ(Slurp(file), "linked");
    EXPECT_EQ(Mode(file), 0600u);
    // A dangling link: its target is created.
    fs::create_symlink("made.dat", dir / "dangling");
    ASSERT_TRUE(SafeWrite(dir / "dangling", "made").ok);
    EXPECT_EQ(Slurp(dir / "made.dat"), "made");

    // A name of the longest length a folder allows, UTF-8 letters up to the cut.
    std::string longName;
    while (longName.size() + 2 <= 255) longName += "ő";
    if (longName.size() < 255) longName += "x";
    ASSERT_EQ(longName.size(), 255u);
    const auto lr = SafeWrite(dir / longName, "long");
    ASSERT_TRUE(lr.ok) << lr.message;
    EXPECT_EQ(Slurp(dir / longName), "long");
    EXPECT_EQ(Names(), (std::vector<std::string>{"bank.dat", "dangling", "link2", "made.dat", "sub",
                                                 longName}));
}

TEST_F(SafeFile, RefusesAnInputUnderAnyName) {
    const auto src = Write("same.txt", "teacher's source");
    fs::create_directory(dir / "sub");
    fs::create_hard_link(src, dir / "hard.txt");
    fs::create_symlink(src, dir / "soft.txt");
    for (const fs::path& out :
         {src, dir / "sub" / ".." / "same.txt", dir / "hard.txt", dir / "soft.txt"}) {
        const auto r = SafeWrite(out, "binary", {src});
        EXPECT_FALSE(r.ok) << out;
        EXPECT_NE(r.message.find("ugyanaz a fájl, mint a bemenet"), std::string::npos) << r.message;
    }
    EXPECT_EQ(Slurp(src), "teacher's source");
    EXPECT_TRUE(fs::is_symlink(dir / "soft.txt"));
}

TEST_F(SafeFile, ReportsEachFailureAndLeavesNothingBehind) {
    const auto old = Write("bank.dat", "old");
    struct Case {
        fs::path path;
        std::string words;
    };
    const std::vector<Case> cases = {
        {dir / "sub", "egy mappa"},
        {dir / "nowhere" / "x.dat", "a mappa nem létezik"},
        {old / "x.dat", "nem mappa"},
        {"", "Nincs megadva"},
    };
    fs::create_directory(dir / "sub");
    for (const auto& c : cases) {
        const auto r = SafeWrite(c.path, "data");
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_NE(r.message.find(c.words), std::string::npos) << r.message;
    }

    struct Fault {
        Step step;
        int err;
        std::string words;
    };
    static Fault current;
    const std::vector<Fault> faults = {
        {Step::Create, EACCES, "nincs írási jog"},
        {Step::Create, EROFS, "csak olvasható"},
        {Step::Write, ENOSPC, "megtelt a lemez"},
        {Step::Write, EDQUOT, "megtelt a lemez"},
        {Step::Sync, EIO, "(EIO)"},
        {Step::Rename, EXDEV, "rendszerhiba"},
    };
    for (const auto& f : faults) {
        current = f;
        safe_file_testing::SetFault([](Step s) { return s == current.step ? current.err : 0; });
        const auto r = SafeWrite(old, "new");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find(f.words), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("A korábbi fájl változatlan maradt."), std::string::npos)
            << r.message;
        EXPECT_EQ(Slurp(old), "old");
        EXPECT_EQ(Names(), (std::vector<std::string>{"bank.dat", "sub"})) << r.message;
    }
    // After the rename the file is in place, but the save still says what it could not do.
    safe_file_testing::SetFault([](Step s) { return s == Step::SyncFolder ? EIO : 0; });
    const auto r = SafeWrite(old, "new");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("nem szinkronizálható"), std::string::npos) << r.message;
    EXPECT_EQ(Slurp(old), "new");

    // A folder without write permission (root is never refused one).
    if (geteuid() != 0) {
        safe_file_testing::SetFault(nullptr);
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        const auto ro = SafeWrite(old, "newer");
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_FALSE(ro.ok);
        EXPECT_NE(ro.message.find("nincs írási jog"), std::string::npos) << ro.message;
        EXPECT_EQ(Slurp(old), "new");
    }
}

// A save interrupted by a signal removes its temporary; one killed outright leaves it, and
// the next save into the folder removes it.
TEST_F(SafeFile, SignalsAndKilledRuns) {
    const auto old = Write("bank.dat", "old");
    std::string host;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        static int raised;
        raised = sig;
        const pid_t child = fork();
        if (child == 0) {
            safe_file_testing::SetFault([](Step s) {
                if (s == Step::Sync) raise(raised);
                return 0;
            });
            SafeWrite(old, std::string(1 << 20, 'x'));
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(Slurp(old), "old");
        const auto names = Names();
        if (sig == SIGKILL) {
            ASSERT_EQ(names.size(), 2u);
            ASSERT_EQ(names[0].rfind(".bank.dat.vemsa-", 0), 0u) << names[0];
            host = names[0].substr(16, 8);
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"bank.dat"}) << sig;
        }
    }
    // Another process's temporary still being written is not touched.
    const auto live = Write(".bank.dat.vemsa-" + host + "-" + std::to_string(getppid()) + "-abcdef",
                            "someone else's");
    ASSERT_TRUE(SafeWrite(old, "new").ok);
    EXPECT_EQ(Slurp(old), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{live.filename(), "bank.dat"}));
}

// What is not a regular file is refused, named, and never opened: a pipe would block the
// save for good, or take the data and leave nothing on disk. A link to a regular file and
// a new name are outputs like any other.
TEST_F(SafeFile, RefusesOutputsThatAreNoFiles) {
    ASSERT_EQ(mkfifo((dir / "cso").c_str(), 0600), 0);
    // A reader waits, so that a save that opened the pipe would not block but "succeed".
    const int reader = open((dir / "cso").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_directory(dir / "mappa");
    fs::create_symlink("cso", dir / "link-cso");
    const auto file = Write("bank.dat", "old");
    fs::create_symlink("bank.dat", dir / "link-bank");
    fs::create_symlink("new.dat", dir / "dangling");
    const std::vector<std::pair<fs::path, std::string>> refused = {
        {dir / "cso", "egy csővezeték (FIFO), nem közönséges fájl"},
        {dir / "link-cso", "egy csővezeték (FIFO)"},
        {"/dev/null", "egy karakteres eszköz"},
        {"/dev/full", "egy karakteres eszköz"},
        {dir / "mappa", "egy mappa"}};
    for (const auto& [path, words] : refused) {
        const auto why = OutputNotAFile(path);
        ASSERT_TRUE(why) << path;
        EXPECT_NE(why->find(words), std::string::npos) << *why;
        EXPECT_NE(why->find(path.string()), std::string::npos) << *why;
        const auto r = SafeWrite(path, "data");
        EXPECT_FALSE(r.ok) << path;
        EXPECT_EQ(r.message, *why);
    }
    char buf[8];
    EXPECT_LE(read(reader, buf, sizeof buf), 0) << "the pipe was written";
    close(reader);
    for (const fs::path& ok : {file, dir / "link-bank", dir / "dangling", dir / "uj.dat"})
        EXPECT_FALSE(OutputNotAFile(ok)) << ok;
}

// The temporary is the target's in group and mode before the first byte goes in: nobody
// the target keeps out reads the new content while it is written.
TEST_F(SafeFile, TemporaryIsPrivateBeforeAnyData) {
    static fs::path folder;
    static struct stat seen;
    folder = dir;
    const auto file = Write("bank.dat", "old");
    const gid_t group = geteuid() == 0 ? 65534 : getegid();
    ASSERT_EQ(chown(file.c_str(), uid_t(-1), group), 0);
    for (mode_t mode : {mode_t(0600), mode_t(0640)}) {
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        seen = {};
        safe_file_testing::SetFault([](Step s) {
            if (s == Step::Write)
                for (const auto& e : fs::directory_iterator(folder))
                    if (e.path().filename() != "bank.dat") stat(e.path().c_str(), &seen);
            return 0;
        });
        ASSERT_TRUE(SafeWrite(file, "new secret").ok);
        EXPECT_EQ(seen.st_mode & 07777, mode);
        EXPECT_EQ(seen.st_gid, group);
        struct stat now;
        ASSERT_EQ(stat(file.c_str(), &now), 0);
        EXPECT_EQ(now.st_mode & 07777, mode);
        EXPECT_EQ(now.st_gid, group);
    }
}

// A save changes what it cannot keep only with a word: another name of a hard-linked file
// keeps the old content, and a save by another user gives the file that user's name.
TEST_F(SafeFile, WarnsOfOtherLinksAndOfAnotherOwner) {
    const auto file = Write("bank.dat", "old");
    fs::create_hard_link(file, dir / "masik.dat");
    auto r = SafeWrite(file, "new");
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("további 1 neve (hard link)"), std::string::npos) << r.warnings[0];
    EXPECT_EQ(Slurp(dir / "masik.dat"), "old");
    r = SafeWrite(file, "newer");  // no longer linked
    EXPECT_TRUE(r.warnings.empty());

    if (geteuid() != 0) GTEST_SKIP() << "saving as another user needs root";
    fs::create_directory(dir / "kozos");
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(dir / "kozos", fs::perms::all);
    const auto shared = dir / "kozos" / "bank.dat";
    std::ofstream(shared) << "root's";
    fs::permissions(shared, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                               fs::perms::others_exec));  // 0666
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const auto sr = SafeWrite(shared, "nobody's");
        std::string all;
        for (const auto& w : sr.warnings) all += w + "\n";
        if (write(fds[1], all.data(), all.size()) < 0) _exit(3);
        _exit(sr.ok ? 0 : 1);
    }
    close(fds[1]);
    std::string warnings;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) warnings.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << warnings;
    EXPECT_EQ(Slurp(shared), "nobody's");
    EXPECT_NE(warnings.find("tulajdonosa eddig „root” volt, a mentés után „nobody” lett"),
              std::string::npos)
        << warnings;
    // Its group could not be kept either: the saver's group gets no access in its place.
    EXPECT_NE(warnings.find("csoportja eddig „root” volt"), std::string::npos) << warnings;
    EXPECT_EQ(Mode(shared), 0606u);
}
