#include "bank/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tests/temp_dir.h"

using namespace vemsa;

namespace {

class ReadFileTest : public test::TempDirTest {
  protected:
    ReadFileTest() : TempDirTest("vemsa_read_file_test_") {}
};

// Every way a path can fail to be an input says why, with what the system said where it
// said anything; nothing that is no regular file is opened (a pipe would block).
TEST_F(ReadFileTest, SaysWhyAndKeepsTheCause) {
    const auto file = Write("a.txt", "tartalom");
    std::filesystem::create_directory(dir / "mappa");
    ASSERT_EQ(::mkfifo((dir / "cso").c_str(), 0600), 0);
    using K = ReadError::Kind;
    struct Case {
        std::string path;
        K kind;
        int err;
        const char* message;
    };
    const Case cases[] = {
        {(dir / "nincs").string(), K::NotFound, ENOENT, "a fájl nem található"},
        {(file / "x").string(), K::NotFound, ENOTDIR,
         "a fájl nem található: az útvonal egyik tagja nem mappa"},
        {(dir / "mappa").string(), K::Directory, 0, "ez egy mappa, nem fájl"},
        {"/dev/zero", K::Device, 0, "ez egy eszköz, nem közönséges fájl"},
        {(dir / "cso").string(), K::Fifo, 0, "ez egy csővezeték (FIFO), nem közönséges fájl"},
        // Its size says 0 and its first read fails: the cause is kept, not dropped.
        {"/proc/self/mem", K::ReadFailed, EIO,
         "a fájl nem olvasható végig: olvasási hiba történt az eszközön (EIO)"},
    };
    for (const auto& c : cases) {
        std::string data = "régi";
        const ReadError e = ReadWholeFile(c.path, data);
        EXPECT_EQ(e.kind, c.kind) << c.path;
        EXPECT_EQ(e.err, c.err) << c.path;
        EXPECT_EQ(e.Message(), c.message) << c.path;
    }
    // Without the right to read (root reads it all the same).
    ::chmod(file.c_str(), 0);
    if (::access(file.c_str(), R_OK) != 0) {
        std::string data;
        const ReadError e = ReadWholeFile(file, data);
        EXPECT_EQ(e.kind, K::OpenFailed);
        EXPECT_EQ(e.Message(), "a fájl nem nyitható meg: nincs olvasási jog");
    }
    ::chmod(file.c_str(), 0600);
    // A disk that fails part way.
    read_file_testing::FailNextRead(EIO);
    std::vector<char> image;
    const ReadError e = ReadWholeFile(file, image);
    EXPECT_EQ(e.kind, K::ReadFailed);
    EXPECT_EQ(e.err, EIO);
    EXPECT_FALSE(ReadWholeFile(file, image));  // the fault was for one read only
    EXPECT_EQ(std::string(image.begin(), image.end()), "tartalom");
}

TEST_F(ReadFileTest, ReadsWholeWithinItsLimit) {
    const auto file = Write("a.txt", std::string(100000, 'x'));
    std::string data;
    EXPECT_FALSE(ReadWholeFile(file, data, 100000));
    EXPECT_EQ(data, std::string(100000, 'x'));
    const ReadError e = ReadWholeFile(file, data, 99999);
    EXPECT_EQ(e.kind, ReadError::Kind::TooLarge);
    EXPECT_EQ(e.size, 100000u);
    // A file whose size says nothing is read to its end, within the limit all the same.
    EXPECT_FALSE(ReadWholeFile("/proc/self/status", data));
    EXPECT_NE(data.find("Pid:"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("/proc/self/status", data, 10).kind, ReadError::Kind::TooLarge);
}

}  // namespace
