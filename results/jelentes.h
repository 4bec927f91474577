#pragma once
// What the recorded answers tell the teacher: classical item analysis of the recorded tests.
// Per question (by the hash of its text, answers and key, its topic and its place): how often
// it was drawn, its
// facility, the upper-lower discrimination index and the corrected point-biserial, and how
// often each answer was ticked; per topic and per candidate the tests' mean and spread; and
// flags for a question that looks faulty. No Qt here: the bank tool and the editor share it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/model.h"
#include "results/results.h"

namespace vemsa::results {

struct JelentesBeallitas {
    std::string tol;   // "YYYY-MM-DD" or a full UTC time: tests started at or after it
    std::string tema;  // only this topic's questions, topic rows and figures (UTF-8)
    // The bank now: its questions are recognised by their hash, and results of a question
    // whose hash it no longer holds are kept apart as changed. Null: grouped by hash only.
    const Forras* bank = nullptr;
    // Kelley's 27 %: the share of tests, ranked by score, in each of the two groups.
    double csoportArany = 0.27;
    // Whose tests. With `bank` or `bankSha256` (the SHA-256 of the bank's file now), only the
    // tests of that bank: drawn from that file, or from a version of the bank whose questions
    // it holds or held (Valtozatok in jelentes.cpp). `bankHash` keeps the tests whose bank's
    // SHA-256 begins with it, `bankUtvonal` those of a bank recorded at that path, and
    // `csakSha` those of exactly that hash (one group of a report made per bank). The tests
    // these leave out are counted in Jelentes::masBankbol.
    std::string bankSha256, bankHash, bankUtvonal;
    std::optional<std::string> csakSha;
    // Keep each test's answers for Jelentes::matrix (memory by tests times questions).
    bool matrix = false;
};

struct ValaszStat {
    std::string szoveg;  // UTF-8
    bool helyes = false;
    std::int64_t felso = 0, also = 0, mind = 0;  // ticked in the upper, lower group, by all
};

enum Jelzes : unsigned {
    kHibasKulcs = 1,     // almost nobody right, and the better tests fail it more often
    kNemJelolt = 2,      // an answer nobody ticks
    kMindenkiTudja = 4,  // everybody right
};

struct KerdesStat {
    std::string hash;
    std::int64_t hely = 0;  // place in the bank from 1: the bank's now, or as recorded
    int bankIndex = -1;     // index in JelentesBeallitas::bank, -1 when none or changed
    std::string tema;       // topic name (UTF-8)
    // Topic index and place as recorded: with the hash, the question's identity here, so that
    // one text in two topics or at two places stays two questions, as in the record.
    std::int32_t temaIndex = 0;
    std::int64_t rogzitettHely = 0;
    std::string szoveg;         // UTF-8
    bool megvaltozott = false;  // the bank no longer holds this question as it was drawn
    std::int64_t kihuzva = 0, jo = 0;
    std::int64_t felsoN = 0, felsoJo = 0, alsoN = 0, alsoJo = 0;
    double konnyuseg = 0;              // jo / kihuzva
    std::optional<double> diszkrim;    // p(upper) - p(lower); none without both groups
    std::optional<double> pontBiszer;  // with the rest of the test; none without variance
    // Discriminative efficiency: r divided by the largest r the question's facility and the
    // rest scores allow (their covariance over that of both sorted alike), so that a very
    // easy or hard question is not blamed for a low r it cannot help. None when r is none.
    std::optional<double> hatekonysag;
    std::vector<ValaszStat> valaszok;
    unsigned jelzesek = 0;
    int elem = -1;  // the question's number in the computation, for MatrixSor
};

// One test's row of the candidate x question matrix: right (1) or wrong (0) per question
// drawn, by the question's KerdesStat::elem (which Igazit's reordering keeps).
struct MatrixSor {
    std::string azon, nev, kezdet;
    std::vector<std::pair<int, bool>> valaszok;
};

// A topic's or a candidate's tests: how many, their percentages' mean and standard deviation
// (population form: the class is the whole group, not a sample of one).
struct CsoportStat {
    std::string nev;   // topic name, or the candidate's full name (login if none)
    std::string azon;  // the candidate's login; empty for a topic
    std::int64_t tesztek = 0;
    double atlag = 0, szoras = 0;
};

struct Jelentes {
    std::int64_t tesztek = 0;     // tests counted (the filters applied)
    std::int64_t masBankbol = 0;  // tests of the period left out as another bank's
    double atlag = 0, szoras = 0;
    // The test's reliability (KR-20, for right/wrong items Cronbach's alpha) and its standard
    // error of measurement, in questions right. Drawn tests hold other questions each, so the
    // items are the places in the test (the n-th question, whichever was drawn there), over
    // the tests of the most common length (`megbizhatosagHossz` questions; of those
    // `megbizhatosagTesztek`); with a topic, its part's. None with fewer than two tests of two
    // questions, or when their scores do not vary.
    std::optional<double> kr20, sem;
    std::int64_t megbizhatosagTesztek = 0;
    std::int32_t megbizhatosagHossz = 0;
    std::int64_t csoportMeret = 0;  // tests in the upper group, and in the lower
    bool bankkal = false;
    // The bank's questions in bank order, then those changed since, by their former place.
    std::vector<KerdesStat> kerdesek;
    std::vector<CsoportStat> temak, jeloltek;
    // With JelentesBeallitas::matrix: the tests counted, by candidate (in Hungarian order),
    // then by start.
    std::vector<MatrixSor> matrix;
    // From the school's server, left out of every figure: results it could not grade
    // (counted), and results a teacher voided (listed).
    std::int64_t nemEllenorizheto = 0;
    struct Ervenytelen {
        std::string id, kezdet, nev, ok, ki;
    };
    std::vector<Ervenytelen> ervenytelenek;
};

// Fewer draws than this raise no flag: two tests say nothing about a question.
constexpr std::int64_t kJelzesLegalabb = 10;
// "Almost nobody gets it right": a facility below this.
constexpr double kAligTudjak = 0.3;

// "a" or "az" before a number as it is read out (up to 1999).
std::string Nevelo(std::size_t n);

// The flags of a question as the teacher reads them (Hungarian), one text each.
std::vector<std::string> JelzesSzovegek(const KerdesStat& k);
extern const char* const kMegvaltozott;  // "a kérdés azóta megváltozott"

// A report made without a bank matched to the bank as it is now (the editor does this after
// each change, not reading the results again): a question whose hash the bank holds takes the
// bank's place and texts (the one at its recorded place, else one in its topic, else the
// first), the others are marked changed. Without a bank, only the order.
Jelentes Igazit(Jelentes j, const Forras& bank);
Jelentes Igazit(Jelentes j);

class Gyujto;

// The computation fed as a source is read, so that no source is ever held whole: first every
// test with its topics, then Rangsor() (the upper and lower groups need every score), then
// the tests' questions, and for each question new to the report its texts; Kesz() at the end.
class Gyujtes {
  public:
    explicit Gyujtes(const JelentesBeallitas& b);
    ~Gyujtes();
    Gyujtes(const Gyujtes&) = delete;
    Gyujtes& operator=(const Gyujtes&) = delete;

    // Whether the tests' banks are told apart by their questions: the source then hands over,
    // before the first test, the question hashes drawn from each bank other than
    // JelentesBeallitas::bankSha256 (each pair once or more; in any order).
    bool Valtozatok() const;
    void ValtozatKerdes(std::string_view bankSha256, std::string_view hash);
    // The test's number for the calls below, or -1 when the filters leave it out.
    int Teszt(std::string_view kezdet, std::string_view azon, std::string_view nev, std::int32_t jo,
              std::int32_t ossz, std::string_view bankSha256, std::string_view bankUtvonal);
    void Tema(int teszt, std::int32_t tema, std::string_view nev, std::int32_t jo,
              std::int32_t ossz);
    void Rangsor();
    // One question of the test, at its place `sorszam` there (from 1); true when it is new to
    // the report, its number then in `elem` for Reszlet(). Tests and questions may come in any
    // order: the report is the same.
    bool Kerdes(int teszt, std::int64_t sorszam, std::int32_t tema, std::int64_t hely,
                std::string_view hash, std::string_view jelolt, bool jo, int& elem);
    // The test's questions from its field of answers (ValaszSor); `uj` is called with each
    // new question's number and its place in the test (from 1).
    void Valaszok(int teszt, std::string_view sor,
                  const std::function<void(int elem, std::int64_t sorszam)>& uj);
    void Reszlet(int elem, std::string szoveg, std::vector<std::string> valaszok,
                 std::string helyes);
    Jelentes Kesz();

  private:
    std::unique_ptr<Gyujto> g_;
};

// The banks the tests of a source were drawn from (the date and the bank filters applied):
// by the SHA-256 of the file, with the path most of its tests name; oldest first.
struct BankCsoport {
    std::string sha256, utvonal;
    std::int64_t tesztek = 0;
    std::int64_t utvonalak = 1;  // how many paths it was recorded at
    std::string elso;            // the start of its earliest test
};
// The groups from counts per (hash, path): `n` tests, the first started at `elso`.
struct BankSor {
    std::string sha256, utvonal;
    std::int64_t n = 0;
    std::string elso;
};
std::vector<BankCsoport> BankCsoportok(const std::vector<BankSor>& sorok);
// Whether a test of that bank passes the filters of `b` other than the questions' rule.
bool BankSzuro(const JelentesBeallitas& b, std::string_view sha, std::string_view utvonal);
std::vector<BankCsoport> Bankok(const std::vector<Rekord>& rekordok, const JelentesBeallitas& b);
std::optional<std::vector<BankCsoport>> BankokFajlbol(const std::string& path,
                                                      const JelentesBeallitas& b,
                                                      std::string& error);

// From records at hand (a server's, or a test's).
Jelentes Keszit(const std::vector<Rekord>& rekordok, const JelentesBeallitas& b);
// From a results file, read in one pass without loading whole records. Gives nothing and
// sets `error` (Hungarian) when the file cannot be read.
std::optional<Jelentes> KeszitFajlbol(const std::string& path, const JelentesBeallitas& b,
                                      std::string& error);

}  // namespace vemsa::results
