#include "bank/safe_file.h"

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
        {dir / "sub", "egy mappa"},   {dir / "nowhere" / "x.dat", "a mappa nem létezik"},
        {old / "x.dat", "nem mappa"}, {"/dev/full", "megtelt a lemez"},
        {"", "Nincs megadva"},
    };
    fs::create_directory(dir / "sub");
    for (const auto& c : cases) {
        const auto r = SafeWrite(c.path, "data");
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_NE(r.message.find(c.words), std::string::npos) << r.message;
    }
    EXPECT_TRUE(SafeWrite("/dev/null", "data").ok);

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
