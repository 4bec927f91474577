#include "bank/loader.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "bank/drawing.h"
#include "bank/file_format.h"
#include "bank/writer.h"
#include "tests/bank_fixture.h"

using namespace vemsa;
using namespace vemsa::test;

// Every allocation of this test program is counted, so a test can see what a loaded bank
// keeps.
namespace {
std::atomic<std::int64_t> g_held{0};
std::atomic<std::int64_t> g_peak{0};  // the most held since a test last set it
}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const auto now = g_held += std::int64_t(malloc_usable_size(p));
    for (auto peak = g_peak.load(); now > peak && !g_peak.compare_exchange_weak(peak, now);) {
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_held -= std::int64_t(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

std::string Hex(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(char(b));
    return s;
}

// The 45-byte file: one topic "abc" of one question "abc" with one correct answer "abc".
const std::string kExample = Hex({1, 0, 0, 0, 3, 0, 0, 0, 0x60, 0x60, 0x60, 1, 0,    0,    0,
                                  1, 0, 0, 0, 0, 0, 0, 0, 3,    0,    0,    0, 0x60, 0x60, 0x60,
                                  1, 0, 0, 0, 1, 0, 0, 0, 3,    0,    0,    0, 0x60, 0x60, 0x60});

std::vector<std::string_view> Names(const Bank& bank) {
    return {bank.Temak.begin(), bank.Temak.end()};
}

void ExpectEmpty(const Bank& bank) {
    EXPECT_TRUE(bank.Temak.empty());
    EXPECT_TRUE(bank.TemaDb.empty());
    EXPECT_TRUE(bank.TemaJo.empty());
    EXPECT_TRUE(bank.TemaOssz.empty());
    EXPECT_TRUE(bank.Kerdesek.empty());
    EXPECT_EQ(bank.KerdesekDb, 0);
}

// Three topics (two of one name), questions interleaved, answers of every shape.
Forras MultiTopic() {
    return Source(
        {"Történelem", "Földrajz", "Földrajz"},
        {Q(1, "Mi Magyarország fővárosa?", {"+Budapest", "-Debrecen", "-Szeged"}),
         Q(0, "Mikor volt a mohácsi csata?", {"-1456", "+1526"}), Q(2, "Kérdés válasz nélkül"),
         Q(1, "Melyik folyó?", {"+Duna", "+Tisza", "-Rajna", "-"})});
}

}  // namespace

TEST(Loader, ExampleFileOf45Bytes) {
    ASSERT_EQ(kExample.size(), 45u);
    EXPECT_EQ(Kodol(Source({"abc"}, {Q(0, "abc", {"+abc"})})), kExample);

    Bank bank;
    ASSERT_TRUE(BeolvasKep(bank, Bytes(kExample)).ok());
    ASSERT_EQ(Names(bank), std::vector<std::string_view>{"abc"});
    EXPECT_EQ(bank.TemaDb, std::vector<std::int32_t>{1});
    EXPECT_EQ(bank.TemaJo, std::vector<std::int32_t>{0});
    EXPECT_EQ(bank.TemaOssz, std::vector<std::int32_t>{0});
    ASSERT_EQ(bank.KerdesekDb, 1);
    const TKerdesek& q = bank.Kerdesek[0];
    EXPECT_EQ(q.Tema, 0);
    EXPECT_EQ(q.Szoveg, "abc");
    ASSERT_EQ(q.ValaszLista.size(), 1u);
    EXPECT_EQ(q.ValaszLista[0], "abc");
    EXPECT_EQ(q.Helyes[0], 1);
    EXPECT_EQ(q.Jelolt[0], 0);
}

TEST(Loader, EightZeroBytesGiveAnEmptyBank) {
    Bank bank;
    ASSERT_TRUE(BeolvasKep(bank, std::vector<char>(8, 0)).ok());
    ExpectEmpty(bank);
}

TEST(Loader, MaskWrapsAt256) {
    std::string text(300, 'x');
    std::string file;
    KodolSzoveg(file, text);
    EXPECT_EQ(file[4 + 255], 'x');            // byte 256: mask 0
    EXPECT_EQ(file[4 + 256], char('x' ^ 1));  // byte 257: mask 1

    Bank bank = Load(Source({"t"}, {Q(0, text, {"+", "-" + text})}));
    EXPECT_EQ(bank.Kerdesek[0].Szoveg, text);
    EXPECT_EQ(bank.Kerdesek[0].ValaszLista[0], "");
    EXPECT_EQ(bank.Kerdesek[0].ValaszLista[1], text);
}

TEST(Loader, OnlyTheLowestFlagByteCounts) {
    Forras f = Source({"t"}, {Q(0, "q", {"+a", "-b"})});
    Edit(f, 0, [](ForrasKerdes& k) {
        k.valaszok[0].jelzo = 0x0101;  // 01 01 00 00
        k.valaszok[1].jelzo = 0x0100;  // 00 01 00 00
    });
    Bank bank = Load(f);
    EXPECT_EQ(bank.Kerdesek[0].Helyes[0], 1);
    EXPECT_EQ(bank.Kerdesek[0].Helyes[1], 0);
}

TEST(Loader, KeepsOrderDuplicatesAndTrailingBytes) {
    std::string file = Kodol(MultiTopic());
    file += "garbage after the last answer";
    Bank bank;
    ASSERT_TRUE(BeolvasKep(bank, Bytes(file)).ok());
    EXPECT_EQ(Names(bank), (std::vector<std::string_view>{"Történelem", "Földrajz", "Földrajz"}));
    EXPECT_EQ(bank.TemaDb, (std::vector<std::int32_t>{1, 2, 1}));
    ASSERT_EQ(bank.KerdesekDb, 4);
    EXPECT_EQ(bank.Kerdesek[0].Szoveg, "Mi Magyarország fővárosa?");
    EXPECT_EQ(bank.Kerdesek[2].ValaszLista.size(), 0u);
    EXPECT_EQ(bank.Kerdesek[2].Jelolt.size(), 0u);
    EXPECT_EQ(bank.Kerdesek[3].ValaszLista[3], "");
    EXPECT_EQ(
        (std::vector<std::uint8_t>(bank.Kerdesek[3].Helyes.begin(), bank.Kerdesek[3].Helyes.end())),
        (std::vector<std::uint8_t>{1, 1, 0, 0}));
}

TEST(Loader, DatName) {
    EXPECT_EQ(DatNev("/opt/vemsa/Vemsa.txt"), "/opt/vemsa/Vemsa.dat");
    EXPECT_EQ(DatNev("/opt/vemsa/Vemsa.bin"), "/opt/vemsa/Vemsa.dat");
    EXPECT_EQ(DatNev("/tmp/kérdés.őűá"), "/tmp/kérdés.dat");
    EXPECT_EQ(DatNev("ab"), "dat");
}

TEST(Loader, ReadsTheDatFileBesideTheGivenName) {
    const auto dir = std::filesystem::temp_directory_path() / "vemsa_loader_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string txt = (dir / "Vemsa.txt").string();

    Bank bank;
    LoadResult r = Beolvas(bank, txt);
    EXPECT_EQ(r.status, LoadStatus::FileMissing);
    EXPECT_FALSE(r.damaged());
    ExpectEmpty(bank);

    std::filesystem::create_directory(dir / "Vemsa.dat");  // exists, but cannot be read
    r = Beolvas(bank, txt);
    EXPECT_EQ(r.status, LoadStatus::OpenFailed);
    EXPECT_FALSE(r.damaged());
    std::filesystem::remove(dir / "Vemsa.dat");

    // A pipe of that name is refused at once, not waited on for a writer.
    ASSERT_EQ(mkfifo((dir / "Vemsa.dat").c_str(), 0600), 0);
    r = Beolvas(bank, txt);
    EXPECT_EQ(r.status, LoadStatus::OpenFailed);
    EXPECT_EQ(r.ToDiagnostic(txt).Format(),
              txt + ": hiba: Ez egy csővezeték (FIFO), nem közönséges fájl.");
    std::filesystem::remove(dir / "Vemsa.dat");

    std::ofstream(dir / "Vemsa.dat", std::ios::binary) << kExample;
    std::ofstream(dir / "Vemsa.txt") << "not read";
    ASSERT_TRUE(Beolvas(bank, txt).ok());
    EXPECT_EQ(bank.Kerdesek[0].Szoveg, "abc");
    ASSERT_TRUE(Beolvas(bank, (dir / "Vemsa.bin").string()).ok());
    EXPECT_EQ(bank.KerdesekDb, 1);

    std::ofstream(dir / "Vemsa.dat", std::ios::binary) << kExample.substr(0, 30);
    r = Beolvas(bank, txt);
    EXPECT_TRUE(r.damaged());
    ExpectEmpty(bank);
    std::filesystem::remove_all(dir);
}

// Damaged files: each is refused whole, with the kind and the offset of the bad field.
struct Damage {
    const char* name;
    std::string file;
    LoadStatus status;
    std::int64_t offset;
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsRefusedWithKindAndOffset) {
    const Damage& d = GetParam();
    Bank bank = Load(MultiTopic());
    const LoadResult r = BeolvasKep(bank, Bytes(d.file));
    EXPECT_EQ(r.status, d.status) << r.message;
    EXPECT_EQ(r.offset, d.offset) << r.message;
    EXPECT_TRUE(r.damaged());
    EXPECT_NE(r.message.find(std::to_string(d.offset)), std::string::npos) << r.message;
    ExpectEmpty(bank);
    // The editable model goes through the same walk: the same verdict, nothing kept.
    Forras f = MultiTopic();
    const LoadResult m = BeolvasForras(f, Bytes(d.file));
    EXPECT_EQ(m.status, r.status);
    EXPECT_EQ(m.offset, r.offset);
    EXPECT_EQ(m.message, r.message);
    EXPECT_TRUE(f.temak.empty() && f.kerdesek.empty());
    EXPECT_TRUE(Ellenoriz(d.file).status == r.status);
}

namespace {

std::string Ints(std::initializer_list<std::int32_t> values) {
    std::string s;
    for (auto v : values) KodolEgesz(s, v);
    return s;
}

Forras OneQuestion(std::int32_t tema, std::int32_t flag) {
    Forras f = Source({"a", "b"}, {Q(0, "q", {"-x"}), Q(1, "r", {"+y"})});
    Edit(f, 1, [&](ForrasKerdes& k) {
        k.tema = tema;
        k.valaszok[0].jelzo = flag;
    });
    return f;
}

std::vector<Damage> Damages() {
    // MultiTopic() opens with T, then "Történelem" (12 bytes in UTF-8).
    std::vector<Damage> d = {
        {"Empty", "", LoadStatus::UnexpectedEnd, 0},
        {"ShortCount", Ints({1}).substr(0, 3), LoadStatus::UnexpectedEnd, 0},
        {"NegativeTopicCount", Ints({-1, 0}), LoadStatus::NegativeCount, 0},
        {"NegativeNameLength", Ints({1, -5, 0, 0}), LoadStatus::NegativeLength, 4},
        {"NameBeyondEnd", Ints({1, 100, 0}), LoadStatus::LengthBeyondEnd, 4},
        {"NegativeDeclared", Ints({1, 0, -1, 0}), LoadStatus::NegativeCount, 8},
        {"NegativeQuestionCount", Ints({0, -3}), LoadStatus::NegativeCount, 4},
        {"HugeTopicCount", Ints({0x7FFFFFFF, 0, 0}), LoadStatus::CountBeyondEnd, 0},
        {"HugeQuestionCount", Ints({0, 0x7FFFFFFF, 0}), LoadStatus::CountBeyondEnd, 4},
        // A 50-byte file announcing 2^31-1 answers allocates nothing for them.
        {"HugeAnswerCount", Ints({1, 0, 1, 1, 0, 0, 0x7FFFFFFF}) + std::string(22, '\0'),
         LoadStatus::CountBeyondEnd, 24},
        {"NegativeAnswerCount", Ints({1, 0, 1, 1, 0, 0, -2}), LoadStatus::NegativeCount, 24},
        {"TopicTooLarge", Kodol(OneQuestion(2, 1)), LoadStatus::TopicOutOfRange, 48},
        {"TopicNegative", Kodol(OneQuestion(-1, 1)), LoadStatus::TopicOutOfRange, 48},
        {"FlagTwo", Kodol(OneQuestion(1, 2)), LoadStatus::BadFlag, 61},
        {"FlagLowByteFF", Kodol(OneQuestion(1, -1)), LoadStatus::BadFlag, 61},
    };
    // A declared count that differs from the questions: blamed on the declared count.
    Forras f = OneQuestion(1, 1);
    f.temak.SetDb(1, 2);
    d.push_back({"DeclaredTooHigh", Kodol(f), LoadStatus::TopicCountMismatch, 18});
    f.temak.SetDb(1, 0);
    d.push_back({"DeclaredTooLow", Kodol(f), LoadStatus::TopicCountMismatch, 18});
    d.push_back(
        {"AnswerTextCut", Kodol(OneQuestion(1, 1)).substr(0, 69), LoadStatus::LengthBeyondEnd, 65});
    d.push_back(
        {"AnswersCut", Kodol(OneQuestion(1, 1)).substr(0, 67), LoadStatus::CountBeyondEnd, 57});
    EXPECT_EQ(Ints({1, 0, 1, 1, 0, 0, 0x7FFFFFFF}).size() + 22, 50u);
    return d;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Loader, DamagedFile, ::testing::ValuesIn(Damages()),
                         [](const auto& p) { return std::string(p.param.name); });

// A tool points at the record, not only the byte.
TEST(Loader, DamageNamesTheRecordAndAStableCode) {
    struct Case {
        std::string file;
        LoadField field;
        std::int64_t topic, question, answer;
        std::string code;
    };
    Forras declared = OneQuestion(1, 1);
    declared.temak.SetDb(1, 2);
    const std::vector<Case> cases = {
        {Ints({1, 100, 0}), LoadField::TopicName, 0, -1, -1, "load.length-beyond-end"},
        {Kodol(declared), LoadField::TopicDeclared, 1, -1, -1, "load.topic-count-mismatch"},
        {Kodol(OneQuestion(2, 1)), LoadField::QuestionTopic, -1, 1, -1, "load.topic-out-of-range"},
        {Kodol(OneQuestion(1, 2)), LoadField::AnswerFlag, -1, 1, 0, "load.bad-flag"},
        {Kodol(OneQuestion(1, 1)).substr(0, 69), LoadField::AnswerText, -1, 1, 0,
         "load.length-beyond-end"},
        {Ints({0, -3}), LoadField::QuestionCount, -1, -1, -1, "load.negative-count"},
    };
    for (const auto& c : cases) {
        const LoadResult r = Ellenoriz(c.file);
        EXPECT_EQ(r.field, c.field) << r.message;
        EXPECT_EQ(r.topic, c.topic) << r.message;
        EXPECT_EQ(r.question, c.question) << r.message;
        EXPECT_EQ(r.answer, c.answer) << r.message;
        const Diagnostic d = r.ToDiagnostic("Vemsa.dat");
        EXPECT_EQ(d.code, c.code);
        EXPECT_EQ(d.offset, r.offset);
        // The offset once, where the diagnostic puts it; the program's message keeps it.
        EXPECT_EQ(d.Format(),
                  "Vemsa.dat:" + std::to_string(r.offset) + ". bájt: hiba: " + r.leiras);
        EXPECT_EQ(d.Format().find("bájtjánál"), std::string::npos);
        EXPECT_NE(r.message.find("bájtjánál"), std::string::npos);
    }
}

TEST(Loader, EditableModelKeepsEveryByteOfTheFile) {
    Forras f = MultiTopic();
    Edit(f, 0, [](ForrasKerdes& k) {
        k.valaszok[0].jelzo = 0x7F0001;
    });  // upper bytes the program ignores
    Edit(f, 1, [](ForrasKerdes& k) { k.szoveg = std::string("\x00\xFF\r\n\x81", 5); });
    const std::string bytes = Kodol(f);
    Forras loaded;
    ASSERT_TRUE(BeolvasForras(loaded, Bytes(bytes)).ok());
    EXPECT_EQ(Kodol(loaded), bytes);
    EXPECT_EQ(loaded.temak[1].nev, "Földrajz");
    EXPECT_EQ(loaded.temak[1].db, 2);
    EXPECT_TRUE(loaded.kerdesek[0].valaszok[0].helyes());
}

// Failures that a real disk or memory seldom gives on demand.
TEST(Loader, InjectedFailuresLeaveAnEmptyBankWithTheirStatus) {
    const auto dir = std::filesystem::temp_directory_path() / "vemsa_loader_fault";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Vemsa.dat").string();
    std::ofstream(path, std::ios::binary) << kExample;
    struct Case {
        loader_testing::Fault fault;
        std::uint64_t limit;
        LoadStatus status;
        std::string words;
    };
    const std::vector<Case> cases = {
        {loader_testing::Fault::OutOfMemory, 0, LoadStatus::OutOfMemory, "memória"},
        {loader_testing::Fault::ReadFailed, 0, LoadStatus::ReadFailed, "nem olvasható"},
        {loader_testing::Fault::None, 44, LoadStatus::FileTooLarge, "44 bájt"},
    };
    for (const auto& c : cases) {
        Bank bank = Load(MultiTopic());
        Forras f = MultiTopic();
        loader_testing::SetFault(c.fault);
        bankfile_testing::SetMaxSize(c.limit);
        const LoadResult r = BeolvasDat(bank, path);
        const LoadResult m = BeolvasForrasDat(f, path);
        loader_testing::SetFault(loader_testing::Fault::None);
        bankfile_testing::SetMaxSize(0);
        EXPECT_EQ(r.status, c.status) << r.message;
        EXPECT_TRUE(r.damaged());
        EXPECT_FALSE(r.corrupt());  // nothing wrong with what the file holds
        EXPECT_NE(r.message.find(c.words), std::string::npos) << r.message;
        EXPECT_EQ(m.status, c.status) << m.message;
        ExpectEmpty(bank);
        EXPECT_TRUE(f.temak.empty());
    }
    // The limit holds for an image already in memory too: a writer's check of its own
    // output refuses what the program would.
    bankfile_testing::SetMaxSize(44);
    Bank bank;
    EXPECT_EQ(BeolvasKep(bank, Bytes(kExample)).status, LoadStatus::FileTooLarge);
    EXPECT_EQ(Ellenoriz(kExample).status, LoadStatus::FileTooLarge);
    bankfile_testing::SetMaxSize(0);
    EXPECT_TRUE(Ellenoriz(kExample).ok());
    std::filesystem::remove_all(dir);
}

TEST(Loader, EveryProperPrefixIsRefused) {
    const std::string file = Kodol(MultiTopic());
    for (std::size_t len = 0; len < file.size(); ++len) {
        Bank bank = Load(MultiTopic());
        const LoadResult r = BeolvasKep(bank, Bytes(file.substr(0, len)));
        ASSERT_FALSE(r.ok()) << "prefix of " << len << " bytes was accepted";
        ASSERT_TRUE(r.damaged());
        ASSERT_LE(r.offset, std::int64_t(len));
        ExpectEmpty(bank);
    }
}

TEST(Bank, FelszabaditLeavesAnEmptyBank) {
    Bank bank = Load(MultiTopic());
    bank.Sorsolt = {0};
    bank.SorsoltDb = 1;
    bank.Felszabadit();
    ExpectEmpty(bank);
    EXPECT_TRUE(bank.Sorsolt.empty());
    EXPECT_EQ(bank.SorsoltDb, 0);
    bank.Felszabadit();  // a second release is harmless
}

// What a loaded bank keeps, per byte of its file, for banks of the smallest records the file
// allows and for a bank of ordinary texts.
TEST(Loader, KeepsASmallMultipleOfTheFile) {
    struct Case {
        const char* name;
        Forras bank;
        double most;
    };
    const int n = 20000;
    std::vector<Case> cases;
    {
        Forras f;
        f.temak.resize(n);
        cases.push_back({"empty topics", f, 3.0});
    }
    {
        Forras f = Source({"t"}, {});
        for (int i = 0; i < n; ++i) f.kerdesek.push_back({});
        f.SzamolDb();
        cases.push_back({"empty questions", f, 2.0});
    }
    {
        Forras f = Source({"t"}, {Q(0, "")});
        Edit(f, 0, [n](ForrasKerdes& k) { k.valaszok.resize(std::size_t(n)); });
        f.SzamolDb();
        cases.push_back({"empty answers", f, 2.0});
    }
    {
        std::vector<ForrasKerdes> qs;
        for (int i = 0; i < n / 10; ++i)
            qs.push_back(Q(i % 3, std::string(100, 'k'),
                           {"+" + std::string(40, 'a'), "-" + std::string(40, 'b'),
                            "-" + std::string(40, 'c'), "-" + std::string(40, 'd')}));
        cases.push_back({"ordinary texts", Source({"a", "b", "c"}, qs), 1.25});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> image = Bytes(Kodol(c.bank));
        const double size = double(image.size());
        Bank bank;
        const std::int64_t before = g_held;  // the image is the bank's from here on
        ASSERT_TRUE(BeolvasKep(bank, std::move(image)).ok());
        const double ratio = double(g_held - before) / size + 1.0;
        EXPECT_LE(ratio, c.most + 0.01);  // and a few bytes that do not grow
        // The first drawing adds its keys, 8 bytes a question, and nothing that grows with
        // the texts.
        if (bank.KerdesekDb > 0) {
            Sorsol(bank, 1, Kivalasztas(std::vector<bool>(bank.Temak.size(), true)));
            EXPECT_LE(double(g_held - before) / size + 1.0,
                      c.most + 8.0 * bank.KerdesekDb / size + 0.01);
        }
    }
}

// The editable model of a file, per byte of it, for the same shapes: what the bank tool's
// dump and import and the editor hold. The model keeps the image as its questions' storage,
// and an import of one bank takes the model over without a second copy of it.
TEST(Loader, EditableModelKeepsASmallMultipleOfTheFile) {
    const int n = 200000;
    // Topics and questions keep their records in the file's image, with 12 bytes each beside
    // it.
    struct Case {
        const char* name;
        Forras bank;
        double most;  // per byte of the file
    };
    std::vector<Case> cases;
    {
        Forras f;
        for (int i = 0; i < n; ++i) f.temak.push_back({std::to_string(i), 0});
        cases.push_back({"empty topics", f, 2.25});
    }
    {
        Forras f = Source({"t"}, {});
        for (int i = 0; i < n; ++i) f.kerdesek.push_back({});
        f.SzamolDb();
        cases.push_back({"empty questions", f, 2.05});
    }
    {
        Forras f = Source({"t"}, {Q(0, "")});
        Edit(f, 0, [n](ForrasKerdes& k) { k.valaszok.resize(std::size_t(n)); });
        f.SzamolDb();
        cases.push_back({"empty answers", f, 1.05});
    }
    {
        std::vector<ForrasKerdes> qs;
        for (int i = 0; i < n / 10; ++i)
            qs.push_back(Q(i % 3, std::string(100, 'k'),
                           {"+" + std::string(40, 'a'), "-" + std::string(40, 'b'),
                            "-" + std::string(40, 'c'), "-" + std::string(40, 'd')}));
        cases.push_back({"ordinary texts", Source({"a", "b", "c"}, qs), 1.1});
    }
    for (const auto& [name, bank, kModel] : cases) {
        SCOPED_TRACE(name);
        const std::string image = Kodol(bank);
        const double size = double(image.size());
        const std::int64_t before = g_held;
        g_peak = before;
        Forras f;
        ASSERT_TRUE(BeolvasForrasKep(f, image).ok());
        EXPECT_LE(double(g_held - before) / size, kModel);
        EXPECT_LE(double(g_peak - before) / size, kModel);
        const std::int64_t model = g_held - before;

        Forras merged;
        std::vector<Forras> parts;
        parts.push_back(std::move(f));
        g_peak = g_held.load();
        const std::int64_t held = g_held;
        merged.EgyesitMind(std::move(parts));
        // A view of each topic's name, to see that no two share one, and nothing else.
        const double views = 16.0 * double(bank.temak.size());
        EXPECT_LE(double(g_peak - held), views + 0.01 * double(model) + 4096);
        EXPECT_EQ(Kodol(merged), image);
    }
}
