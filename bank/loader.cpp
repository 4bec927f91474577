#include "bank/loader.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

#include "bank/file_format.h"
#include "bank/read_file.h"

namespace vemsa {

namespace {

std::atomic<loader_testing::Fault> g_fault{loader_testing::Fault::None};

std::string N(std::int64_t v) {
    return std::to_string(v);
}

// The field being read and its record, for the result of a damaged file.
struct Where {
    LoadField field = LoadField::TopicCount;
    std::int64_t tema = -1, kerdes = -1, valasz = -1;

    std::string text() const {
        const std::string k = "a(z) " + N(kerdes + 1) + ". kérdés ";
        const std::string v = k + N(valasz + 1) + ". válaszának ";
        switch (field) {
            case LoadField::None:
                return {};
            case LoadField::TopicCount:
                return "a témakörök száma";
            case LoadField::TopicName:
                return "a(z) " + N(tema + 1) + ". témakör neve";
            case LoadField::TopicDeclared:
                return "a(z) " + N(tema + 1) + ". témakör kérdésszáma";
            case LoadField::QuestionCount:
                return "a kérdések száma";
            case LoadField::QuestionTopic:
                return k + "témakörszáma";
            case LoadField::QuestionText:
                return k + "szövege";
            case LoadField::AnswerCount:
                return k + "válaszainak száma";
            case LoadField::AnswerFlag:
                return v + "helyességjelzője";
            case LoadField::AnswerText:
                return v + "szövege";
        }
        return {};
    }
};

LoadResult Fail(LoadStatus status, std::size_t offset, const Where& where,
                const std::string& problem) {
    std::string leiras = where.text() + " " + problem;
    leiras[0] = 'A';
    LoadResult r{status, std::int64_t(offset),
                 leiras + " (a fájl " + N(std::int64_t(offset)) + ". bájtjánál, 0-tól számolva).",
                 leiras + "."};
    r.field = where.field;
    r.topic = where.tema;
    r.question = where.kerdes;
    r.answer = where.valasz;
    return r;
}

LoadResult Plain(LoadStatus status, std::string msg) {
    return {status, -1, msg, msg};
}

// A failure of the file as a whole: the message names the path; the description, which a
// diagnostic shows beside the file's name, does not.
LoadResult PathFail(LoadStatus status, const std::string& what, const std::string& path) {
    return {status, -1, what + ": " + path, what + "."};
}

LoadResult NoMemory() {
    return Plain(LoadStatus::OutOfMemory, "Nincs elég memória a kérdésbank betöltéséhez.");
}

// A size for a reader beside the exact count of bytes: " (3,0 GiB)"; nothing below 1 KiB.
std::string Readable(std::uint64_t bytes) {
    const char* units[] = {"bájt", "KiB", "MiB", "GiB", "TiB"};
    double v = double(bytes);
    int u = 0;
    while (v >= 1024 && u < 4) v /= 1024, ++u;
    if (u == 0) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, " (%.1f %s)", v, units[u]);
    std::string s = buf;
    if (const auto dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
    return s;
}

LoadResult TooLarge(std::uint64_t size) {
    return Plain(LoadStatus::FileTooLarge,
                 "A kérdésbank túl nagy: " + N(std::int64_t(size)) + " bájt" + Readable(size) +
                     "; a program legfeljebb " + N(std::int64_t(bankfile::MaxSize())) + " bájtos" +
                     Readable(bankfile::MaxSize()) + " kérdésbankot tölt be. Ossza több bankra.");
}

// What a walk of the file hands its consumer, record by record, once each record is known
// to be sound. Texts are decoded when the walk was asked to decode.
struct NoSink {
    void Topics(std::int32_t) {}
    void Topic(std::string_view, std::int32_t) {}
    void Questions(std::int32_t) {}
    void Question(std::int32_t, std::string_view, std::int32_t) {}
    void Answer(std::int32_t, std::string_view) {}
};

// The one walk over a file: checks every field against the rest of the file and every
// count against what it counts, and hands each record to the sink. `answers` receives the
// number of answers in the file.
template <class Sink>
LoadResult Walk(char* data, std::size_t size, bool decode, Sink& sink, std::size_t& answers,
                const Progress* progress = nullptr) {
    if (size > bankfile::MaxSize()) return TooLarge(size);
    DatOlvaso in(data, size);
    Where where;
    std::int32_t value = 0;

    auto readInt = [&](LoadField f) {
        where.field = f;
        return in.OlvasEgesz(value);
    };
    auto endFail = [&] {
        return Fail(LoadStatus::UnexpectedEnd, in.pos(), where,
                    "nem fér el: a fájl előbb véget ér");
    };
    // A count must be non-negative and its entries must fit in what is left.
    auto countFail = [&](std::size_t minEntry) -> LoadResult {
        const std::size_t at = in.pos() - 4;
        if (value < 0)
            return Fail(LoadStatus::NegativeCount, at, where, "negatív (" + N(value) + ")");
        if (std::uint64_t(value) * minEntry > in.remaining())
            return Fail(LoadStatus::CountBeyondEnd, at, where,
                        N(value) + ", de ennyi nem fér el a fájl hátralévő " +
                            N(std::int64_t(in.remaining())) + " bájtjában");
        return {};
    };
    auto readText = [&](LoadField f, std::string_view& text) -> LoadResult {
        where.field = f;
        if (in.OlvasSzoveg(text, decode)) return {};
        DatOlvaso peek = in;
        std::int32_t len = 0;
        if (!peek.OlvasEgesz(len)) return endFail();
        if (len < 0)
            return Fail(LoadStatus::NegativeLength, in.pos(), where,
                        "negatív hosszúságú (" + N(len) + ")");
        return Fail(LoadStatus::LengthBeyondEnd, in.pos(), where,
                    N(len) + " bájt hosszú, de a fájlból csak " +
                        N(std::int64_t(peek.remaining())) + " bájt van hátra");
    };

    if (!readInt(LoadField::TopicCount)) return endFail();
    if (auto r = countFail(bankfile::kTopicRecord); !r.ok()) return r;
    const std::int32_t T = value;
    sink.Topics(T);
    // Questions counted per topic: the only memory the walk itself takes, 4 bytes for the
    // file's 8 or more.
    std::vector<std::int32_t> counted(std::size_t(T), 0);
    const std::size_t topicsAt = in.pos();
    for (std::int32_t i = 0; i < T; ++i) {
        where.tema = i;
        std::string_view name;
        if (auto r = readText(LoadField::TopicName, name); !r.ok()) return r;
        if (!readInt(LoadField::TopicDeclared)) return endFail();
        if (value < 0)
            return Fail(LoadStatus::NegativeCount, in.pos() - 4, where,
                        "negatív (" + N(value) + ")");
        sink.Topic(name, value);
    }
    where.tema = -1;

    if (!readInt(LoadField::QuestionCount)) return endFail();
    if (auto r = countFail(bankfile::kQuestionRecord); !r.ok()) return r;
    const std::int32_t Q = value;
    sink.Questions(Q);
    answers = 0;
    for (std::int32_t k = 0; k < Q; ++k) {
        if (k % 4096 == 0) Report(progress, in.pos(), size);
        where.kerdes = k;
        where.valasz = -1;
        if (!readInt(LoadField::QuestionTopic)) return endFail();
        const std::int32_t tema = value;
        if (tema < 0 || tema >= T)
            return Fail(LoadStatus::TopicOutOfRange, in.pos() - 4, where,
                        N(tema) + ", de csak 0 és " + N(std::int64_t(T) - 1) +
                            " közötti témakörszám érvényes");
        ++counted[std::size_t(tema)];
        std::string_view text;
        if (auto r = readText(LoadField::QuestionText, text); !r.ok()) return r;
        if (!readInt(LoadField::AnswerCount)) return endFail();
        if (auto r = countFail(bankfile::kAnswerRecord); !r.ok()) return r;
        const std::int32_t A = value;
        sink.Question(tema, text, A);
        for (std::int32_t j = 0; j < A; ++j) {
            where.valasz = j;
            if (!readInt(LoadField::AnswerFlag)) return endFail();
            const std::int32_t flag = value;
            const auto low = std::uint32_t(flag) & 0xFFu;
            if (low > 1)
                return Fail(LoadStatus::BadFlag, in.pos() - 4, where,
                            "alsó bájtja " + N(low) + ", pedig csak 0 vagy 1 lehet");
            std::string_view answer;
            if (auto r = readText(LoadField::AnswerText, answer); !r.ok()) return r;
            sink.Answer(flag, answer);
        }
        answers += std::size_t(A);
    }
    // The declared counts, read again from the topic records: lengths are not touched by
    // decoding, so the walk over them is safe.
    std::size_t at = topicsAt;
    for (std::int32_t i = 0; i < T; ++i) {
        at += 4 + std::size_t(bankfile::GetInt(data + at));
        const std::int32_t declared = bankfile::GetInt(data + at);
        if (declared != counted[std::size_t(i)]) {
            Where w;
            w.field = LoadField::TopicDeclared;
            w.tema = i;
            return Fail(LoadStatus::TopicCountMismatch, at, w,
                        N(declared) + ", de a fájlban " + N(counted[std::size_t(i)]) +
                            " kérdés tartozik hozzá");
        }
        at += 4;
    }
    return {};
}

// Fills a bank whose arrays were sized by a first walk: each text is kept as the offset of
// its length field in the image.
struct BankSink {
    Bank& bank;
    const char* kep;
    std::vector<std::uint32_t>& temak;
    std::vector<std::int32_t>& tema;
    std::vector<std::uint32_t>& szoveg;
    std::vector<std::uint32_t>& elso;
    std::vector<std::uint32_t>& valasz;
    std::uint8_t* helyes;
    std::uint32_t next = 0;

    std::uint32_t At(std::string_view text) const { return std::uint32_t(text.data() - kep - 4); }

    void Topics(std::int32_t T) {
        temak.reserve(std::size_t(T));
        bank.TemaDb.reserve(std::size_t(T));
    }
    void Topic(std::string_view name, std::int32_t declared) {
        temak.push_back(At(name));
        bank.TemaDb.push_back(declared);
    }
    void Questions(std::int32_t Q) {
        tema.reserve(std::size_t(Q));
        szoveg.reserve(std::size_t(Q));
        elso.reserve(std::size_t(Q) + 1);
        bank.KerdesekDb = Q;
    }
    void Question(std::int32_t t, std::string_view text, std::int32_t) {
        tema.push_back(t);
        szoveg.push_back(At(text));
        elso.push_back(next);
    }
    void Answer(std::int32_t flag, std::string_view text) {
        helyes[next++] = std::uint8_t(std::uint32_t(flag) & 0xFFu);
        valasz.push_back(At(text));
    }
};

void InjectOutOfMemory() {
    if (g_fault.load() == loader_testing::Fault::OutOfMemory) throw std::bad_alloc();
}

// Reads a whole file, applying the size limit before anything is allocated; a folder, a
// device or a pipe of that name is refused rather than read (a pipe would block for good).
LoadResult ReadImage(const std::string& path, std::vector<char>& image) {
    ReadError e = ReadWholeFile(path, image, bankfile::MaxSize());
    if (!e && g_fault.load() == loader_testing::Fault::ReadFailed)
        e.kind = ReadError::Kind::ReadFailed;
    if (!e) return {};
    if (e.kind == ReadError::Kind::TooLarge) return TooLarge(e.size);
    if (e.kind == ReadError::Kind::OutOfMemory) return NoMemory();
    std::string what = e.Message();
    what[0] = char(what[0] - 'a' + 'A');  // each begins with "a " or "ez "
    LoadResult r = PathFail(e.kind == ReadError::Kind::NotFound     ? LoadStatus::FileMissing
                            : e.kind == ReadError::Kind::ReadFailed ? LoadStatus::ReadFailed
                                                                    : LoadStatus::OpenFailed,
                            what, path);
    r.read = e;
    return r;
}

}  // namespace

// Fills the editable model from a decoded image it keeps: a topic and a question are where
// their records start, their texts stay in the image.
struct ForrasKepbol {
    Forras& forras;
    const char* kep;

    void Topics(std::int32_t T) { forras.temak.reserve(std::size_t(T)); }
    void Topic(std::string_view name, std::int32_t declared) {
        forras.temak.hely_.push_back(std::uint64_t(name.data() - 4 - kep));
        forras.temak.db_.push_back(declared);
    }
    void Questions(std::int32_t Q) { forras.kerdesek.reserve(std::size_t(Q)); }
    void Question(std::int32_t tema, std::string_view text, std::int32_t) {
        forras.kerdesek.hely_.push_back(std::uint64_t(text.data() - 4 - kep));
        forras.kerdesek.tema_.push_back(tema);
    }
    void Answer(std::int32_t, std::string_view) {}
    // The model keeps the image once it is known to be sound.
    void Keep(std::shared_ptr<std::vector<char>>&& image) {
        auto& t = forras.temak;
        t.kepben_ = t.hely_.size();
        if (t.kepben_ > 0) t.kep_ = image;
        auto& k = forras.kerdesek;
        k.kepben_ = k.hely_.size();
        if (k.kepben_ > 0) k.kep_ = std::move(image);
    }
};

namespace {

LoadResult ForrasBe(Forras& forras, std::vector<char>&& image, const Progress* progress = nullptr) {
    forras = Forras{};
    try {
        InjectOutOfMemory();
        Forras fresh;
        auto kep = std::make_shared<std::vector<char>>(std::move(image));
        ForrasKepbol sink{fresh, kep->data()};
        std::size_t answers = 0;
        // One walk that decodes in place: a damaged image is dropped whole.
        if (auto r = Walk(kep->data(), kep->size(), true, sink, answers, progress); !r.ok())
            return r;
        sink.Keep(std::move(kep));
        forras = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
    return {};
}

}  // namespace

std::string_view LoadResult::code() const {
    switch (status) {
        case LoadStatus::Ok:
            return "load.ok";
        case LoadStatus::FileMissing:
            return "load.file-missing";
        case LoadStatus::OpenFailed:
            return "load.open-failed";
        case LoadStatus::FileTooLarge:
            return "load.too-large";
        case LoadStatus::ReadFailed:
            return "load.read-failed";
        case LoadStatus::UnexpectedEnd:
            return "load.unexpected-end";
        case LoadStatus::NegativeCount:
            return "load.negative-count";
        case LoadStatus::NegativeLength:
            return "load.negative-length";
        case LoadStatus::CountBeyondEnd:
            return "load.count-beyond-end";
        case LoadStatus::LengthBeyondEnd:
            return "load.length-beyond-end";
        case LoadStatus::TopicOutOfRange:
            return "load.topic-out-of-range";
        case LoadStatus::TopicCountMismatch:
            return "load.topic-count-mismatch";
        case LoadStatus::BadFlag:
            return "load.bad-flag";
        case LoadStatus::OutOfMemory:
            return "load.out-of-memory";
    }
    return "load.unknown";
}

Diagnostic LoadResult::ToDiagnostic(const std::string& file) const {
    Diagnostic d;
    d.severity = Severity::Error;
    d.code = std::string(code());
    d.file = file;
    d.offset = offset;
    // The diagnostic places the offset itself.
    d.message = leiras.empty() ? message : leiras;
    return d;
}

bool DatOlvaso::OlvasEgesz(std::int32_t& value) {
    if (remaining() < 4) return false;
    value = bankfile::GetInt(data_ + pos_);
    pos_ += 4;
    return true;
}

bool DatOlvaso::OlvasSzoveg(std::string_view& text, bool decode) {
    const std::size_t start = pos_;
    std::int32_t len = 0;
    if (!OlvasEgesz(len)) return false;
    if (len < 0 || std::size_t(len) > remaining()) {
        pos_ = start;
        return false;
    }
    char* s = data_ + pos_;
    const auto n = std::size_t(len);
    if (decode) bankfile::Mask(s, s, n);
    text = {s, n};
    pos_ += n;
    return true;
}

std::string DatNev(std::string_view path) {
    // Step back over three characters, not bytes, so a non-ASCII ending is cut whole.
    std::size_t end = path.size();
    for (int n = 0; n < 3 && end > 0; ++n) {
        --end;
        while (end > 0 && (std::uint8_t(path[end]) & 0xC0) == 0x80) --end;
    }
    return std::string(path.substr(0, end)) + "dat";
}

LoadResult Ellenoriz(std::string_view image, const Progress& progress) {
    NoSink none;
    std::size_t answers = 0;
    try {
        // A walk that does not decode writes nothing.
        return Walk(const_cast<char*>(image.data()), image.size(), false, none, answers, &progress);
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
}

LoadResult BeolvasKep(Bank& bank, std::vector<char> image) {
    bank = Bank{};
    try {
        // A first walk checks the file and counts its answers, so that the second fills
        // arrays of their final size.
        NoSink none;
        std::size_t answers = 0;
        if (auto r = Walk(image.data(), image.size(), false, none, answers); !r.ok()) return r;
        InjectOutOfMemory();
        Bank fresh;
        fresh.kep_ = std::move(image);
        const char* kep = fresh.kep_.data();
        fresh.Temak.kep_ = kep;
        KerdesLista& k = fresh.Kerdesek;
        k.kep_ = kep;
        k.valasz_.reserve(answers);
        k.jelolt_.assign(answers, 0);
        k.helyes_.assign(answers, 0);
        BankSink sink{fresh,     kep,     fresh.Temak.at_, k.tema_,
                      k.szoveg_, k.elso_, k.valasz_,       k.helyes_.data()};
        Walk(fresh.kep_.data(), fresh.kep_.size(), true, sink, answers);
        k.elso_.push_back(sink.next);
        fresh.TemaJo.assign(fresh.TemaDb.size(), 0);
        fresh.TemaOssz.assign(fresh.TemaDb.size(), 0);
        bank = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
    return {};
}

LoadResult BeolvasDat(Bank& bank, const std::string& path) {
    bank = Bank{};
    std::vector<char> image;
    if (auto r = ReadImage(path, image); !r.ok()) return r;
    return BeolvasKep(bank, std::move(image));
}

LoadResult Beolvas(Bank& bank, std::string_view path) {
    return BeolvasDat(bank, DatNev(path));
}

LoadResult BeolvasForrasKep(Forras& forras, std::string_view image) {
    forras = Forras{};
    std::vector<char> copy;
    try {
        InjectOutOfMemory();
        copy.assign(image.begin(), image.end());
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
    return ForrasBe(forras, std::move(copy));
}

LoadResult BeolvasForras(Forras& forras, std::vector<char> image) {
    return ForrasBe(forras, std::move(image));
}

LoadResult BeolvasForrasDat(Forras& forras, const std::string& path, const Progress& progress) {
    forras = Forras{};
    std::vector<char> image;
    if (auto r = ReadImage(path, image); !r.ok()) return r;
    Report(&progress, 0, image.size());
    return ForrasBe(forras, std::move(image), &progress);
}

namespace loader_testing {
void SetFault(Fault fault) {
    g_fault.store(fault);
}
}  // namespace loader_testing

}  // namespace vemsa
