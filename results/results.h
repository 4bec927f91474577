#pragma once
// Results that last: one record per evaluated test, kept in an SQLite database (by default
// ~/.local/share/vemsa/eredmenyek.sqlite). A record that cannot be written goes to a spool
// file beside the database, one line per record, and is added at the next opening; the
// record's unique id keeps it from ever being counted twice. No Qt here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/model.h"
#include "bank/scoring.h"

struct sqlite3;

namespace vemsa::results {

struct TemaEredmeny {
    std::int32_t tema = 0;  // index of the topic in the bank
    std::string nev;        // UTF-8
    // ossz 0: selected, but no question of it was drawn; szazalek and jegy then mean nothing
    // (0 and empty; records written before said 0 and the lowest grade).
    std::int32_t jo = 0, ossz = 0, szazalek = 0;
    std::string jegy;  // the grade's label as shown
    bool VoltKerdes() const { return ossz > 0; }
};
// What a topic with no question drawn shows for its percentage and grade.
constexpr const char* kNemVoltKerdes = "nem volt kérdés";

struct KerdesEredmeny {
    std::int32_t tema = 0;  // index of the topic in the bank
    std::int64_t hely = 0;  // the question's place in the bank, from 1
    std::string hash;       // SHA-256 of its text and answers as the bank holds them
    std::string szoveg;     // UTF-8
    std::vector<std::string> valaszok;
    std::string jelolt;  // the ticked answers' numbers from 1, "1,3"; empty for none
    std::string helyes;  // the correct answers' numbers, the same way
    bool jo = false;
};

struct Rekord {
    std::string id;           // a random UUID
    std::string kezdet, veg;  // UTC, "2026-12-16T10:44:05Z"
    std::string felhasznalo, nev, gep;
    std::string bank, bankSha256;
    std::string szint;               // the level's tab as shown
    std::int32_t idokorlatPerc = 0;  // 0: no time limit
    std::int64_t idoMp = 0;          // time used, seconds
    bool lejart = false;             // evaluated by the time-out
    std::int64_t szunetMp = 0;       // of idoMp, how long the program stood still (stopped,
                                     // the machine asleep) while the clock ran on
    std::vector<TemaEredmeny> temak;
    std::int32_t jo = 0, ossz = 0, szazalek = 0;
    std::string jegy;
    std::vector<KerdesEredmeny> kerdesek;
    // What the school's server stamped and marked, read back from it; never sent, and empty
    // for a record of a local store. allapot: "nem ellenőrizhető" (the server could not grade
    // it), "érvénytelen: REASON" (voided by a teacher), or empty.
    std::string beiro{}, rogzitve{}, gepCim{}, allapot{};
};

// Every field of a record, in the one order each form that writes them all keeps (the
// spool's line, the server's JSON), so that a field added is added to both. `v` is handed
// each field with its name and the range a reader accepts, and each list with a function
// that walks one of its elements; R is Rekord, or const Rekord for a writer. A field added
// later goes last, through Ujabb: a record whose later fields are all 0 keeps the form that
// older programs read, and a reader of that form leaves them 0.
constexpr std::int64_t kMaxInt32 = 2147483647;
template <class V, class R>
void RekordMezok(V& v, R& r) {
    v.Szoveg("id", r.id);
    v.Szoveg("kezdet", r.kezdet);
    v.Szoveg("veg", r.veg);
    v.Szoveg("felhasznalo", r.felhasznalo);
    v.Szoveg("nev", r.nev);
    v.Szoveg("gep", r.gep);
    v.Szoveg("bank", r.bank);
    v.Szoveg("bank_sha256", r.bankSha256);
    v.Szoveg("szint", r.szint);
    v.Szam("idokorlat_perc", r.idokorlatPerc, 0, kMaxInt32);
    v.Szam("ido_mp", r.idoMp, 0, INT64_MAX);
    v.Jelzo("lejart", r.lejart);
    v.Szam("jo", r.jo, 0, kMaxInt32);
    v.Szam("ossz", r.ossz, 0, kMaxInt32);
    v.Szam("szazalek", r.szazalek, 0, 100);
    v.Szoveg("jegy", r.jegy);
    v.Lista("temak", r.temak, [&v](auto& t) {
        v.Szam("tema", t.tema, 0, kMaxInt32);
        v.Szoveg("nev", t.nev);
        v.Szam("jo", t.jo, 0, kMaxInt32);
        v.Szam("ossz", t.ossz, 0, kMaxInt32);
        v.Szam("szazalek", t.szazalek, 0, 100);
        v.Szoveg("jegy", t.jegy);
    });
    v.Lista("kerdesek", r.kerdesek, [&v](auto& k) {
        v.Szam("tema", k.tema, 0, kMaxInt32);
        v.Szam("hely", k.hely, 1, INT64_MAX);
        v.Szoveg("hash", k.hash);
        v.Szoveg("szoveg", k.szoveg);
        v.Szovegek("valaszok", k.valaszok);
        v.Szoveg("jelolt", k.jelolt);
        v.Szoveg("helyes", k.helyes);
        v.Jelzo("jo", k.jo);
    });
    v.Ujabb("szunet_mp", r.szunetMp, 0, INT64_MAX);
}

// "1,3" from per-answer flags, and back.
std::string Sorszamok(const std::vector<bool>& flags);
std::vector<bool> Jelzok(const std::string& numbers, std::size_t n);

// A new random UUID (version 4).
std::string UjAzonosito();
// Now, or a given time, as "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcIdo(std::int64_t unixSeconds);
std::string UtcMost();
// Login name, full name (the account's comment field up to its first comma), machine.
void Fiok(std::string& login, std::string& fullName, std::string& machine);

// The SHA-256 a record keeps of a question: its text, its answers and its key, as the bank
// holds them (Windows-1250), so that a later edit of the question is recognised.
std::string KerdesHash(const TKerdesek& q);
std::string KerdesHash(const ForrasKerdes& q);

// The record of an evaluated test from the bank's drawn test and the evaluation shown; the
// caller fills id, times, candidate, bank and level.
Rekord Osszeallit(const Bank& bank, const Eredmeny& eredmeny);

// A test's questions in one field, for reports: "HASH/TOPIC/PLACE/RIGHT/TICKED;" per question
// in test order; empty when a hash or a tick list could not be told apart from the separators.
std::string ValaszSor(const std::vector<KerdesEredmeny>& kerdesek);

// One line of the spool: the record, escaped, ending in a checksum of the line. Parse gives
// nothing for a line that is torn, altered or of an unknown form.
std::string SpoolSor(const Rekord& r);
std::optional<Rekord> SpoolOlvas(const std::string& line);

// The spool file: a record appended as one line under the file's lock, synced.
bool SpoolHozzafuz(const std::string& path, const Rekord& r, std::string& error);
// What became of a spooled record handed over: taken, kept in the spool, or the handing over
// stops here (this record and the rest stay).
enum class Atvetel { Kesz, Marad, Megall };
// Hands each whole record of the spool to `take`, under the file's lock; the records taken
// leave the file. True when the spool is empty afterwards.
bool SpoolKiurit(const std::string& path, const std::function<Atvetel(const Rekord&)>& take);
// The records in a spool, without taking them.
std::vector<Rekord> SpoolRekordok(const std::string& path);

// Where results go, from vemsa.conf's `results` key: off, a path, or the default.
struct Hely {
    bool ki = false;
    std::string utvonal;
    // The school's server's connection string, when `results` names one; the records are
    // then also kept in the local store at `utvonal`.
    std::string szerver{};
};
// Whether a `results=` value names the school's server (results/szerver.h): a postgresql://
// or postgres:// URL, or a libpq connection string of key=value pairs.
bool SzerverCim(const std::string& value);
Hely AlapHely();  // $XDG_DATA_HOME/vemsa/eredmenyek.sqlite
Hely HelyBeallitasbol(const std::string& value, const std::string& confFile);
Hely KonfiguraltHely();  // from the vemsa.conf files

// One line of the list of earlier tests.
struct Osszegzes {
    std::string id, kezdet, bank, szint, temak;  // temak: names joined by ", "
    std::int32_t szazalek = 0;
    std::string jegy;
};
// One point of the progress per topic.
struct Pont {
    std::string id, kezdet, tema;
    std::int32_t szazalek = 0;
};

struct Iras {
    enum Hova { Adatbazis, Spool, Sehova } hova = Adatbazis;
    std::string uzenet;  // Hungarian, why the database could not take it
    // The store cannot take records until someone acts (damaged, not a store of ours, of a
    // newer version): the spooled record does not get in by itself at the next start.
    bool tartos = false;
};

// How a store is opened. The user's own store is created where none exists, brought to this
// version and takes in its spool; any other file is only read: opened read-only, never
// converted, its spool left alone.
enum class Nyitas { Sajat, Olvasas };

// Whether `path` is the store the configuration names for this user (the only store whose
// spool is taken in and which is brought forward when read).
bool SajatTar(const std::string& path);

// A connection for reading the store at `path`: read-only and defensive (no SQL stored in
// the file runs), its schema checked against ours, fields beyond kMezoMax refused. A store
// of an older version is read from a copy brought forward in memory. nullptr with `error`
// (Hungarian, naming the path) when the file is not a store of ours or cannot be read.
sqlite3* OlvasoKapcsolat(const std::string& path, std::string& error);
constexpr int kMezoMax = 16 << 20;  // bytes of one field: far beyond any text the limits allow

// What a repair did: the records read back into a new store at the old path, the damaged
// file kept beside it under `regi`.
struct Javitas {
    bool ok = false;
    std::string uzenet;  // Hungarian: why it failed
    std::string regi;    // where the damaged file is kept
    int rekordok = 0;    // records recovered
    int hianyos = 0;     // of them, with a part (topics, questions, answers) unreadable
};

class Tar {
  public:
    // Opens (creating it and its folder if need be) and adds the spool. Never throws; a
    // database that cannot be opened leaves Hiba() set and every record going to the spool.
    // Nyitas::Olvasas only reads: nothing is created, converted or taken in.
    explicit Tar(std::string path, Nyitas nyitas = Nyitas::Sajat);
    ~Tar();
    Tar(const Tar&) = delete;
    Tar& operator=(const Tar&) = delete;

    const std::string& Utvonal() const { return path_; }
    std::string SpoolUtvonal() const { return path_ + ".spool"; }
    bool Nyitva() const { return db_ != nullptr; }
    const std::string& Hiba() const { return hiba_; }
    // Hiba() is of a kind that does not pass by itself (see Iras::tartos).
    bool Tartos() const { return tartos_; }

    // Writes the record in one transaction; on any failure, appends it to the spool.
    Iras Rogzit(const Rekord& r);
    // Moves the spooled records into the database; returns how many were new.
    int Bevesz();

    // Read side; `login` empty for everyone's.
    std::vector<Osszegzes> Lista(const std::string& login = {});
    std::vector<Pont> Haladas(const std::string& login = {});
    std::optional<Rekord> Betolt(const std::string& id);
    // Every record with its topics and questions, oldest first.
    std::vector<Rekord> Mind();

    static constexpr int kSemaVerzio = 4;

    // Reads what can be read of the damaged store at `path` into a new store, keeps the old
    // file (with its -wal) as PATH.serult-TIME and puts the new one in its place; the spool
    // beside it stays, to be taken in at the next opening.
    static Javitas Javit(const std::string& path);

  private:
    bool Kapcsol();
    bool Hibas(sqlite3* db);
    bool Beir(const Rekord& r, std::string& error);
    bool Spoolba(const Rekord& r, std::string& error);
    std::string path_;
    Nyitas nyitas_;
    sqlite3* db_ = nullptr;
    std::string hiba_;
    bool tartos_ = false;
};

// Fault injection for tests: when set, the database write fails with this message.
namespace results_testing {
void SetWriteFault(const char* message);
// How long a write waits for another program's lock, in milliseconds.
void SetBusyTimeout(int ms);
}  // namespace results_testing

}  // namespace vemsa::results
