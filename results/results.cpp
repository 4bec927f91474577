#include "results/results.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <set>

#include "bank/codepage.h"
#include "bank/limits.h"
#include "bank/safe_file.h"
#include "bank/vemsa_conf.h"
#include "results/sha256.h"

namespace vemsa::results {

namespace {

const char* g_fault = nullptr;
// Two programs of one user may evaluate at the same moment; a write waits its turn.
int g_busyMs = 2000;

std::string Utf8(std::string_view bank) {
    return cp1250::ToUtf8(cp1250::Display(bank));
}

// Creates every missing folder of `dir`.
bool Mappak(const std::string& dir, std::string& error) {
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "a(z) " + part + " mappa nem hozható létre: " + WriteFailureReason(errno);
            return false;
        }
    }
    return true;
}

std::string Mappa(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// --- the spool's line form -------------------------------------------------------------

void Mezo(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    out += '\t';
}
void Mezo(std::string& out, std::int64_t v) {
    Mezo(out, std::to_string(v));
}

class Olvaso {
  public:
    explicit Olvaso(std::string_view s) : s_(s) {}
    bool Szoveg(std::string& out) {
        if (at_ >= s_.size()) return false;
        out.clear();
        for (; at_ < s_.size() && s_[at_] != '\t'; ++at_) {
            char c = s_[at_];
            if (c == '\\') {
                if (++at_ >= s_.size()) return false;
                switch (s_[at_]) {
                    case '\\':
                        c = '\\';
                        break;
                    case 't':
                        c = '\t';
                        break;
                    case 'n':
                        c = '\n';
                        break;
                    case 'r':
                        c = '\r';
                        break;
                    default:
                        return false;
                }
            }
            out += c;
        }
        if (at_ >= s_.size()) return false;
        ++at_;
        return true;
    }
    template <class T>
    bool Szam(T& out, std::int64_t min, std::int64_t max) {
        std::string t;
        if (!Szoveg(t) || t.empty() || t.size() > 19) return false;
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(t.c_str(), &end, 10);
        if (errno || *end || v < min || v > max) return false;
        out = T(v);
        return true;
    }
    bool Vege() const { return at_ == s_.size(); }
    std::size_t Maradek() const { return s_.size() - at_; }

  private:
    std::string_view s_;
    std::size_t at_ = 0;
};

constexpr char kSpoolForma[] = "vemsa-eredmeny-1";
// The same with the fields added since (RekordMezok's Ujabb) at its end.
constexpr char kSpoolForma2[] = "vemsa-eredmeny-2";

// --- SQLite ---------------------------------------------------------------------------

class Stmt {
  public:
    Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    bool ok() const { return rc_ == SQLITE_OK; }
    Stmt& Bind(int i, std::string_view v) {
        sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_STATIC);
        return *this;
    }
    Stmt& Bind(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return sqlite3_step(s_); }
    void Reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    std::string Text(int i) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(s_, i))) : std::string();
    }
    std::int64_t Int(int i) const { return sqlite3_column_int64(s_, i); }

  private:
    sqlite3_stmt* s_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

// Whether the last call failed on a damaged file (or one that is no database at all).
bool Serult(sqlite3* db) {
    const int base = sqlite3_extended_errcode(db) & 0xFF;
    return base == SQLITE_NOTADB || base == SQLITE_CORRUPT || base == SQLITE_TOOBIG;
}

// Why the last call failed, in Hungarian, after the database's path; SQLite's own English
// text only where no Hungarian one fits, and then behind its code.
std::string Miert(sqlite3* db, const std::string& path) {
    const int rc = sqlite3_extended_errcode(db);
    const int base = rc & 0xFF;
    std::string why;
    if (base == SQLITE_BUSY || base == SQLITE_LOCKED)
        why = "az adatbázist egy másik program zárolja";
    else if (base == SQLITE_NOTADB || base == SQLITE_CORRUPT)
        why = "az adatbázis sérült; ami kiolvasható belőle, azt a „vemsa-bank results repair " +
              path + "” parancs új fájlba menti (a sérült fájl megmarad)";
    else if (base == SQLITE_TOOBIG)
        why = "egy mezője hosszabb " + std::to_string(kMezoMax >> 20) +
              " MB-nál: ez nem a program által írt eredmény, a fájl sérült vagy megváltoztatták";
    else if (base == SQLITE_FULL)
        why = "megtelt a lemez";
    else if (base == SQLITE_READONLY || base == SQLITE_PERM || base == SQLITE_CANTOPEN)
        why = "az adatbázis nem írható";
    else
        why = "váratlan adatbázishiba (SQLite " + std::to_string(rc) + ": " + sqlite3_errmsg(db) +
              ")";
    return path + ": " + why;
}

// Each step brings the schema from its index to the next version.
const char* const kMigraciok[] = {
    R"(CREATE TABLE eredmeny(
         id TEXT PRIMARY KEY NOT NULL, kezdet TEXT NOT NULL, veg TEXT NOT NULL,
         felhasznalo TEXT NOT NULL, nev TEXT NOT NULL, gep TEXT NOT NULL,
         bank TEXT NOT NULL, bank_sha256 TEXT NOT NULL, szint TEXT NOT NULL,
         idokorlat_perc INTEGER NOT NULL, ido_mp INTEGER NOT NULL, lejart INTEGER NOT NULL,
         jo INTEGER NOT NULL, ossz INTEGER NOT NULL, szazalek INTEGER NOT NULL,
         jegy TEXT NOT NULL, temak TEXT NOT NULL);
       CREATE INDEX eredmeny_felhasznalo ON eredmeny(felhasznalo, kezdet);
       CREATE TABLE tema(
         eredmeny TEXT NOT NULL, sorszam INTEGER NOT NULL, tema INTEGER NOT NULL,
         nev TEXT NOT NULL, jo INTEGER NOT NULL, ossz INTEGER NOT NULL,
         szazalek INTEGER NOT NULL, jegy TEXT NOT NULL,
         PRIMARY KEY(eredmeny, sorszam)) WITHOUT ROWID;
       CREATE TABLE kerdes(
         eredmeny TEXT NOT NULL, sorszam INTEGER NOT NULL, tema INTEGER NOT NULL,
         hely INTEGER NOT NULL, hash TEXT NOT NULL, szoveg TEXT NOT NULL,
         jelolt TEXT NOT NULL, helyes TEXT NOT NULL, jo INTEGER NOT NULL,
         PRIMARY KEY(eredmeny, sorszam)) WITHOUT ROWID;
       CREATE TABLE valasz(
         eredmeny TEXT NOT NULL, kerdes INTEGER NOT NULL, sorszam INTEGER NOT NULL,
         szoveg TEXT NOT NULL,
         PRIMARY KEY(eredmeny, kerdes, sorszam)) WITHOUT ROWID;)",
    // The test's answers once more in one field (ValaszSor), so that a report over 10^5
    // tests reads a row per test, not one per question; NULL for the tests before it.
    "ALTER TABLE eredmeny ADD COLUMN valaszok TEXT;",
    // The scores a report ranks the tests by, in their order, without reading the rows that
    // hold the answers (a page each): 10^5 tests read in a few MB instead of 400.
    "CREATE INDEX eredmeny_pont ON eredmeny(kezdet, id, felhasznalo, nev, jo, ossz);",
    // How long the program stood still within the time used (a stop, a machine asleep).
    "ALTER TABLE eredmeny ADD COLUMN szunet_mp INTEGER NOT NULL DEFAULT 0;",
};
static_assert(std::size(kMigraciok) == Tar::kSemaVerzio);

// Every connection to a results file: no SQL kept in the file runs (no triggers, no views,
// no functions of the schema), nothing writes the schema by hand, and a field longer than
// any record of ours holds is an error instead of gigabytes in memory.
void Vedett(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMezoMax);
    sqlite3_busy_timeout(db, g_busyMs);
}

// A schema's objects as lines, whitespace runs as one space; SQLite's statistics left out.
bool Objektumok(sqlite3* db, std::vector<std::string>& out) {
    Stmt s(db,
           "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master"
           " WHERE name NOT LIKE 'sqlite_stat%' ORDER BY name");
    if (!s.ok()) return false;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        std::string line = s.Text(0) + '\t' + s.Text(1) + '\t' + s.Text(2) + '\t';
        bool space = false;
        for (char c : s.Text(3)) {
            const bool ws = c == ' ' || c == '\n' || c == '\t' || c == '\r';
            if (ws && !space) line += ' ';
            if (!ws) line += c;
            space = ws;
        }
        out.push_back(std::move(line));
    }
    return rc == SQLITE_DONE;
}

// Our schema as the steps up to `version` make it, built once in memory.
const std::vector<std::string>& VartSema(int version) {
    static std::vector<std::vector<std::string>> kesz = [] {
        std::vector<std::vector<std::string>> v(Tar::kSemaVerzio + 1);
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        std::string ignored;
        for (int i = 1; i <= Tar::kSemaVerzio; ++i) {
            Exec(db, kMigraciok[i - 1], ignored);
            Objektumok(db, v[std::size_t(i)]);
        }
        sqlite3_close(db);
        return v;
    }();
    return kesz[std::size_t(version)];
}

enum class Allapot { Jo, Idegen, Olvashatatlan };

// Whether the database is a store of ours this program can use, before anything is run on
// it. `version` gets its schema's version, 0 for a database holding nothing yet. One message
// for every reader and writer.
Allapot Ellenoriz(sqlite3* db, const std::string& path, int& version, std::string& error) {
    version = 0;
    std::vector<std::string> van;
    {
        Stmt s(db, "PRAGMA user_version");
        if (!s.ok() || s.Step() != SQLITE_ROW || !Objektumok(db, van)) {
            error = Miert(db, path);
            return Allapot::Olvashatatlan;
        }
        version = int(std::clamp<std::int64_t>(s.Int(0), INT32_MIN, INT32_MAX));
    }
    if (version > Tar::kSemaVerzio) {
        error = path + ": ezt az eredményfájlt a program egy újabb változata írta (" +
                std::to_string(version) + ". sémaváltozat; ez a változat a(z) " +
                std::to_string(Tar::kSemaVerzio) +
                ".-ig ismeri): nem olvassa és nem ír bele, frissítse a programot";
        return Allapot::Idegen;
    }
    if (version == 0 && van.empty()) return Allapot::Jo;
    std::string miert;
    if (version <= 0) {
        miert = "más adatbázis, a program sémaváltozatának jele nélkül";
    } else {
        const auto& vart = VartSema(version);
        const std::set<std::string> ismert(vart.begin(), vart.end());
        for (const auto& o : van) {
            if (ismert.count(o)) continue;
            const std::string tipus = o.substr(0, o.find('\t'));
            const std::string nev =
                o.substr(tipus.size() + 1, o.find('\t', tipus.size() + 1) - tipus.size() - 1);
            miert = tipus == "trigger" ? "idegen trigger van benne: " + nev
                    : tipus == "view"  ? "idegen nézet van benne: " + nev
                    : tipus == "table" ? "idegen vagy megváltoztatott tábla van benne: " + nev
                                       : "idegen vagy megváltoztatott index van benne: " + nev;
            break;
        }
        if (miert.empty() && van.size() != vart.size())
            miert = "hiányzik belőle a program egy táblája vagy indexe";
    }
    if (miert.empty()) return Allapot::Jo;
    error = path + ": nem a program eredményfájlja (" + miert +
            "); a program nem olvassa, nem ír bele és nem alakítja át";
    return Allapot::Idegen;
}

// A store holds the candidates' answers and the keys: its owner's alone, or the folder's
// group's where an administrator made the folder a group's on purpose (setgid and writable
// by the group). SQLite gives the -wal and -shm the store's own mode.
mode_t TarMod(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && (st.st_mode & S_ISGID) && (st.st_mode & S_IWGRP))
        return 0660;
    return 0600;
}

// Creates the store's file where none exists, with the mode above whatever the umask.
bool Letrehoz(const std::string& path, mode_t mode, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
        const int rc = ::fchmod(fd, mode);
        ::close(fd);
        if (rc == 0) return true;
        error = path + ": " + WriteFailureReason(errno);
        return false;
    }
    if (errno == EEXIST) return true;
    error = path + ": az adatbázis nem hozható létre: " + WriteFailureReason(errno);
    return false;
}

// A store of this user that others could read is narrowed to the mode above, with its
// companions.
void Szukit(const std::string& path, mode_t mode) {
    for (const char* tag : {"", "-wal", "-shm"}) {
        const std::string p = path + tag;
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 0777 & ~mode))
            ::chmod(p.c_str(), st.st_mode & 0777 & mode);
    }
}

int Verzio(sqlite3* db) {
    Stmt s(db, "PRAGMA user_version");
    return s.ok() && s.Step() == SQLITE_ROW ? int(s.Int(0)) : -1;
}

// Brings our schema from `version` to this program's in one transaction; another program
// may have done it while this one waited.
bool Migral(sqlite3* db) {
    std::string err;
    if (!Exec(db, "BEGIN IMMEDIATE", err)) return false;
    int version = Verzio(db);
    if (version < 0) {
        Exec(db, "ROLLBACK", err);
        return false;
    }
    for (; version < Tar::kSemaVerzio; ++version)
        if (!Exec(db, kMigraciok[version], err)) {
            Exec(db, "ROLLBACK", err);
            return false;
        }
    const std::string set = "PRAGMA user_version=" + std::to_string(Tar::kSemaVerzio);
    if (!Exec(db, set.c_str(), err) || !Exec(db, "COMMIT", err)) {
        Exec(db, "ROLLBACK", err);
        return false;
    }
    return true;
}

}  // namespace

namespace results_testing {
void SetWriteFault(const char* message) {
    g_fault = message;
}
void SetBusyTimeout(int ms) {
    g_busyMs = ms;
}
}  // namespace results_testing

std::string Sorszamok(const std::vector<bool>& flags) {
    std::string out;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) out += (out.empty() ? "" : ",") + std::to_string(i + 1);
    return out;
}

std::vector<bool> Jelzok(const std::string& numbers, std::size_t n) {
    std::vector<bool> out(n, false);
    std::size_t at = 0;
    while (at < numbers.size()) {
        const std::size_t v = std::strtoul(numbers.c_str() + at, nullptr, 10);
        if (v >= 1 && v <= n) out[v - 1] = true;
        const auto comma = numbers.find(',', at);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

std::string UjAzonosito() {
    unsigned char b[16];
    std::size_t got = 0;
    while (got < sizeof b) {
        const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n > 0)
            got += std::size_t(n);
        else if (errno != EINTR) {
            // No kernel randomness: time and process still make the id unique on this machine.
            const auto t = std::chrono::system_clock::now().time_since_epoch().count();
            for (std::size_t i = 0; i < sizeof b; ++i)
                b[i] = static_cast<unsigned char>((t >> (8 * (i % 8))) ^ (::getpid() >> (i % 4)));
            break;
        }
    }
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += kHex[b[i] >> 4];
        s += kHex[b[i] & 0xF];
    }
    return s;
}

std::string UtcIdo(std::int64_t unixSeconds) {
    const std::time_t t = std::time_t(unixSeconds);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string UtcMost() {
    return UtcIdo(std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count());
}

void Fiok(std::string& login, std::string& fullName, std::string& machine) {
    login.clear();
    fullName.clear();
    if (const passwd* pw = ::getpwuid(::getuid())) {
        if (pw->pw_name) login = pw->pw_name;
        if (pw->pw_gecos) {
            fullName = pw->pw_gecos;
            fullName = fullName.substr(0, fullName.find(','));
        }
    }
    if (login.empty()) login = std::to_string(::getuid());
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    machine = host;
}

namespace {
// Lengths frame every piece, so that moving text between the question and an answer
// changes the hash; the key is part of the question.
class Hasito {
  public:
    void Add(std::string_view s) {
        const std::uint32_t n = std::uint32_t(s.size());
        const char len[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        h_.Add({len, 4});
        h_.Add(s);
    }
    void Key(bool helyes) { h_.Add(helyes ? "+" : "-"); }
    std::string Hex() { return h_.Hex(); }

  private:
    Sha256 h_;
};
}  // namespace

std::string KerdesHash(const TKerdesek& q) {
    Hasito h;
    h.Add(q.Szoveg);
    for (std::size_t a = 0; a < q.ValaszLista.size(); ++a) {
        h.Add(q.ValaszLista[a]);
        h.Key(q.Helyes[a] != 0);
    }
    return h.Hex();
}

std::string KerdesHash(const ForrasKerdes& q) {
    Hasito h;
    h.Add(q.szoveg);
    for (const auto& v : q.valaszok) {
        h.Add(v.szoveg);
        // The byte the bank keeps, as the record's hash saw it.
        h.Key((v.jelzo & 0xFF) != 0);
    }
    return h.Hex();
}

Rekord Osszeallit(const Bank& bank, const Eredmeny& e) {
    Rekord r;
    // A topic of which nothing was drawn was not failed: 0/0, no percentage (0 stands for
    // it, as old readers expect a number) and no grade.
    for (const Oszlop& o : e.temak)
        r.temak.push_back({o.tema, Utf8(bank.Temak[std::size_t(o.tema)]), o.jo, o.ossz,
                           o.ossz > 0 ? o.szazalek : 0, o.ossz > 0 ? o.jegy : std::string()});
    r.jo = e.osszesen.jo;
    r.ossz = e.osszesen.ossz;
    r.szazalek = e.osszesen.szazalek;
    r.jegy = e.osszesen.jegy;
    r.kerdesek.reserve(bank.Sorsolt.size());
    std::vector<bool> jelolt, helyes;
    for (std::int32_t i : bank.Sorsolt) {
        const TKerdesek q = bank.Kerdesek[std::size_t(i)];
        KerdesEredmeny k;
        k.tema = q.Tema;
        k.hely = std::int64_t(i) + 1;
        k.szoveg = Utf8(q.Szoveg);
        jelolt.assign(q.ValaszLista.size(), false);
        helyes.assign(q.ValaszLista.size(), false);
        bool jo = true;
        for (std::size_t a = 0; a < q.ValaszLista.size(); ++a) {
            k.valaszok.push_back(Utf8(q.ValaszLista[a]));
            jelolt[a] = q.Jelolt[a] != 0;
            helyes[a] = q.Helyes[a] != 0;
            if (jelolt[a] != helyes[a]) jo = false;
        }
        k.hash = KerdesHash(q);
        k.jelolt = Sorszamok(jelolt);
        k.helyes = Sorszamok(helyes);
        k.jo = jo;
        r.kerdesek.push_back(std::move(k));
    }
    return r;
}

std::string ValaszSor(const std::vector<KerdesEredmeny>& kerdesek) {
    std::string s;
    for (const auto& k : kerdesek) {
        // Only what cannot hold a separator; any other hash leaves the questions' rows alone.
        if (k.hash.find_first_of("/;") != std::string::npos ||
            k.jelolt.find_first_not_of("0123456789,") != std::string::npos)
            return {};
        s += k.hash + '/' + std::to_string(k.tema) + '/' + std::to_string(k.hely) + '/' +
             (k.jo ? '1' : '0') + '/' + k.jelolt + ';';
    }
    return s;
}

namespace {

struct SpoolIro {
    std::string& s;
    void Szoveg(const char*, const std::string& v) { Mezo(s, v); }
    void Szam(const char*, std::int64_t v, std::int64_t, std::int64_t) { Mezo(s, v); }
    void Jelzo(const char*, bool v) { Mezo(s, v ? 1 : 0); }
    void Szovegek(const char*, const std::vector<std::string>& v) {
        Mezo(s, std::int64_t(v.size()));
        for (const auto& x : v) Mezo(s, x);
    }
    template <class T, class F>
    void Lista(const char*, const std::vector<T>& v, const F& f) {
        Mezo(s, std::int64_t(v.size()));
        for (const auto& x : v) f(x);
    }
    bool ujabb = false;
    void Ujabb(const char*, std::int64_t v, std::int64_t, std::int64_t) {
        if (ujabb) Mezo(s, v);
    }
};

// Whether a record has a later field that is not 0, and so needs the later form.
struct UjabbKereso {
    bool van = false;
    void Szoveg(const char*, const std::string&) {}
    void Szam(const char*, std::int64_t, std::int64_t, std::int64_t) {}
    void Jelzo(const char*, bool) {}
    void Szovegek(const char*, const std::vector<std::string>&) {}
    template <class T, class F>
    void Lista(const char*, const std::vector<T>&, const F&) {}
    void Ujabb(const char*, std::int64_t v, std::int64_t, std::int64_t) { van = van || v != 0; }
};

// Reads the fields in turn; the first that is missing or out of range stops it.
struct SpoolOlvaso {
    Olvaso& o;
    bool ok = true;
    void Szoveg(const char*, std::string& v) { ok = ok && o.Szoveg(v); }
    template <class T>
    void Szam(const char*, T& v, std::int64_t min, std::int64_t max) {
        ok = ok && o.Szam(v, min, max);
    }
    void Jelzo(const char*, bool& v) {
        int x = 0;
        ok = ok && o.Szam(x, 0, 1);
        v = x != 0;
    }
    // A count no greater than what is left of the line: a damaged one reserves nothing.
    template <class T>
    bool Meret(std::vector<T>& v) {
        std::size_t n = 0;
        ok = ok && o.Szam(n, 0, std::int64_t(o.Maradek()));
        if (ok) v.resize(n);
        return ok;
    }
    void Szovegek(const char*, std::vector<std::string>& v) {
        if (!Meret(v)) return;
        for (auto& x : v) Szoveg(nullptr, x);
    }
    template <class T, class F>
    void Lista(const char*, std::vector<T>& v, const F& f) {
        if (!Meret(v)) return;
        for (auto& x : v) {
            if (!ok) return;
            f(x);
        }
    }
    bool ujabb = false;
    template <class T>
    void Ujabb(const char* name, T& v, std::int64_t min, std::int64_t max) {
        if (ujabb) Szam(name, v, min, max);
    }
};

}  // namespace

std::string SpoolSor(const Rekord& r) {
    UjabbKereso k;
    RekordMezok(k, r);
    std::string s;
    Mezo(s, k.van ? kSpoolForma2 : kSpoolForma);
    SpoolIro w{s};
    w.ujabb = k.van;
    RekordMezok(w, r);
    s += Sha256Hex(s);
    return s;
}

std::optional<Rekord> SpoolOlvas(const std::string& line) {
    if (line.size() < 64) return std::nullopt;
    const std::string_view body(line.data(), line.size() - 64);
    if (Sha256Hex(body) != line.substr(line.size() - 64)) return std::nullopt;
    Olvaso o(body);
    std::string forma;
    if (!o.Szoveg(forma) || (forma != kSpoolForma && forma != kSpoolForma2)) return std::nullopt;
    Rekord r;
    SpoolOlvaso v{o};
    v.ujabb = forma == kSpoolForma2;
    RekordMezok(v, r);
    if (!v.ok || r.id.empty() || !o.Vege()) return std::nullopt;
    return r;
}

bool SzerverCim(const std::string& value) {
    std::string v = value;
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (v.rfind("postgresql://", 0) == 0 || v.rfind("postgres://", 0) == 0) return true;
    // A connection string starts with one of libpq's keywords and '='.
    std::size_t at = v.find_first_not_of(" \t");
    if (at == std::string::npos) return false;
    const std::size_t eq = v.find('=', at);
    if (eq == std::string::npos) return false;
    std::string key = v.substr(at, eq - at);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    for (const char* k : {"host", "hostaddr", "port", "dbname", "user", "service", "sslmode",
                          "passfile", "connect_timeout", "application_name", "options"})
        if (key == k) return true;
    return false;
}

Hely AlapHely() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string dir = data && data[0] == '/' ? data : conf::Haz() + "/.local/share";
    return {false, dir + "/vemsa/eredmenyek.sqlite", {}};
}

Hely HelyBeallitasbol(const std::string& value, const std::string& confFile) {
    std::string v = value;
    std::string lower;
    for (char c : v) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (lower == "off" || lower == "ki" || lower == "no" || lower == "0" || lower == "false")
        return {true, {}, {}};
    if (v.empty() || lower == "on" || lower == "be" || lower == "yes" || lower == "1" ||
        lower == "true" || lower == "default")
        return AlapHely();
    if (SzerverCim(v)) return {false, AlapHely().utvonal, v};
    // `~/` and a path relative to the file that names it, as every path key reads them.
    return {false, conf::Utvonal({v, confFile}), {}};
}

Hely KonfiguraltHely() {
    const conf::Beallitasok b = conf::Betolt().ertekek;
    const auto it = b.find("results");
    if (it == b.end()) return AlapHely();
    return HelyBeallitasbol(it->second.ertek, it->second.fajl);
}

// --- the store ------------------------------------------------------------------------

bool SajatTar(const std::string& path) {
    const Hely h = KonfiguraltHely();
    if (h.ki || h.utvonal.empty()) return false;
    if (h.utvonal == path) return true;
    struct stat a {
    }, b{};
    return ::stat(path.c_str(), &a) == 0 && ::stat(h.utvonal.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

sqlite3* OlvasoKapcsolat(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": nincs ilyen eredményfájl (még nem volt kiértékelt teszt?)";
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": nem közönséges fájl";
        return nullptr;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = db ? Miert(db, path) : path + ": az eredményfájl nem nyitható meg";
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close_v2);
    Vedett(db);
    std::string ignored;
    Exec(db, "PRAGMA query_only=1", ignored);
    int version = 0;
    if (Ellenoriz(db, path, version, error) != Allapot::Jo) return nullptr;
    if (version == Tar::kSemaVerzio) return guard.release();
    // An older store (or an empty database) is read as this version reads it, from a copy:
    // the file itself stays as it is.
    sqlite3* mem = nullptr;
    sqlite3_open(":memory:", &mem);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> memGuard(mem, sqlite3_close_v2);
    sqlite3_backup* b = sqlite3_backup_init(mem, "main", db, "main");
    const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        error = Miert(b ? db : mem, path);
        return nullptr;
    }
    Vedett(mem);
    if (!Migral(mem) || !Exec(mem, "PRAGMA query_only=1", ignored)) {
        error = Miert(mem, path);
        return nullptr;
    }
    return memGuard.release();
}

Tar::Tar(std::string path, Nyitas nyitas) : path_(std::move(path)), nyitas_(nyitas) {
    Kapcsol();
    Bevesz();
}

Tar::~Tar() {
    sqlite3_close_v2(db_);
}

bool Tar::Hibas(sqlite3* db) {
    hiba_ = Miert(db, path_);
    tartos_ = Serult(db);
    return false;
}

bool Tar::Kapcsol() {
    if (db_) return true;
    hiba_.clear();
    tartos_ = false;
    if (nyitas_ == Nyitas::Olvasas) {
        db_ = OlvasoKapcsolat(path_, hiba_);
        tartos_ = !db_;
        return db_ != nullptr;
    }
    const std::string dir = Mappa(path_);
    const mode_t mode = TarMod(dir);
    if (!Mappak(dir, hiba_) || !Letrehoz(path_, mode, hiba_)) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        hiba_ = db ? Miert(db, path_) : path_ + ": az adatbázis nem nyitható meg";
        sqlite3_close_v2(db);
        return false;
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close_v2);
    Vedett(db);
    // Nothing is run on the file, not even a change of its journal, before it is known ours.
    int version = 0;
    switch (Ellenoriz(db, path_, version, hiba_)) {
        case Allapot::Jo:
            break;
        case Allapot::Idegen:
            tartos_ = true;
            return false;
        case Allapot::Olvashatatlan:
            tartos_ = Serult(db);
            return false;
    }
    // Known ours, it may be narrowed; another program's file keeps its mode.
    Szukit(path_, mode);
    std::string err;
    // In WAL mode NORMAL keeps every commit through a kill of the program; only a power cut
    // can take the last ones, never the database. FULL would sync at every record.
    if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", err)) return Hibas(db);
    if (version < kSemaVerzio && !Migral(db)) return Hibas(db);
    db_ = guard.release();
    return true;
}

bool Tar::Beir(const Rekord& r, std::string& error) {
    if (g_fault) {
        error = path_ + ": " + g_fault;
        return false;
    }
    auto fail = [&] {
        error = Miert(db_, path_);
        std::string ignored;
        Exec(db_, "ROLLBACK", ignored);
        return false;
    };
    if (!Exec(db_, "BEGIN IMMEDIATE", error)) return fail();
    {
        Stmt e(db_, "INSERT OR IGNORE INTO eredmeny VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        if (!e.ok()) return fail();
        e.Bind(1, r.id).Bind(2, r.kezdet).Bind(3, r.veg).Bind(4, r.felhasznalo).Bind(5, r.nev);
        e.Bind(6, r.gep).Bind(7, r.bank).Bind(8, r.bankSha256).Bind(9, r.szint);
        e.Bind(10, r.idokorlatPerc).Bind(11, r.idoMp).Bind(12, r.lejart ? 1 : 0);
        e.Bind(13, r.jo).Bind(14, r.ossz).Bind(15, r.szazalek).Bind(16, r.jegy);
        // The topics' names once more, so that the list of 10 000 tests reads one table.
        std::string temak;
        for (const auto& t : r.temak) temak += (temak.empty() ? "" : ", ") + t.nev;
        e.Bind(17, std::string_view(temak));
        const std::string sor = ValaszSor(r.kerdesek);
        if (!sor.empty() || r.kerdesek.empty()) e.Bind(18, std::string_view(sor));
        e.Bind(19, r.szunetMp);
        if (e.Step() != SQLITE_DONE) return fail();
    }
    // Already there (a spooled record added twice): the first copy stands.
    if (sqlite3_changes(db_) == 0) return Exec(db_, "COMMIT", error) || fail();
    {
        Stmt t(db_, "INSERT INTO tema VALUES(?,?,?,?,?,?,?,?)");
        if (!t.ok()) return fail();
        for (std::size_t i = 0; i < r.temak.size(); ++i) {
            const auto& x = r.temak[i];
            t.Bind(1, r.id).Bind(2, std::int64_t(i + 1)).Bind(3, x.tema).Bind(4, x.nev);
            t.Bind(5, x.jo).Bind(6, x.ossz).Bind(7, x.szazalek).Bind(8, x.jegy);
            if (t.Step() != SQLITE_DONE) return fail();
            t.Reset();
        }
    }
    {
        Stmt k(db_, "INSERT INTO kerdes VALUES(?,?,?,?,?,?,?,?,?)");
        Stmt v(db_, "INSERT INTO valasz VALUES(?,?,?,?)");
        if (!k.ok() || !v.ok()) return fail();
        for (std::size_t i = 0; i < r.kerdesek.size(); ++i) {
            const auto& x = r.kerdesek[i];
            k.Bind(1, r.id).Bind(2, std::int64_t(i + 1)).Bind(3, x.tema).Bind(4, x.hely);
            k.Bind(5, x.hash).Bind(6, x.szoveg).Bind(7, x.jelolt).Bind(8, x.helyes);
            k.Bind(9, x.jo ? 1 : 0);
            if (k.Step() != SQLITE_DONE) return fail();
            k.Reset();
            for (std::size_t a = 0; a < x.valaszok.size(); ++a) {
                v.Bind(1, r.id).Bind(2, std::int64_t(i + 1)).Bind(3, std::int64_t(a + 1));
                v.Bind(4, x.valaszok[a]);
                if (v.Step() != SQLITE_DONE) return fail();
                v.Reset();
            }
        }
    }
    if (!Exec(db_, "COMMIT", error)) return fail();
    return true;
}

bool SpoolHozzafuz(const std::string& path, const Rekord& r, std::string& error) {
    if (!Mappak(Mappa(path), error)) return false;
    const std::string line = SpoolSor(r) + "\n";
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = path + ": " + WriteFailureReason(errno);
            return false;
        }
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat st {};
        // Emptied and removed by a drain while this one waited for the lock: a new file.
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        std::string out;
        // A line torn by a kill stays a line of its own, refused by its checksum.
        char last = '\n';
        if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
        if (last != '\n') out += '\n';
        out += line;
        std::size_t done = 0;
        int err = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n < 0 ? errno : ENOSPC;
                break;
            }
            done += std::size_t(n);
        }
        if (!err && ::fsync(fd) != 0) err = errno;
        ::close(fd);
        if (err) {
            error = path + ": " + WriteFailureReason(err);
            return false;
        }
        return true;
    }
    error = path + ": a várakozó eredmények fájlja nem írható";
    return false;
}

bool Tar::Spoolba(const Rekord& r, std::string& error) {
    return SpoolHozzafuz(SpoolUtvonal(), r, error);
}

Iras Tar::Rogzit(const Rekord& r) {
    if (nyitas_ == Nyitas::Olvasas) return {Iras::Sehova, path_ + ": csak olvasásra nyitva", true};
    std::string error;
    bool tartos = false;
    if (Kapcsol()) {
        Bevesz();
        if (Beir(r, error)) return {};
        tartos = Serult(db_);
    } else {
        error = hiba_;
        tartos = tartos_;
    }
    std::string spoolError;
    if (Spoolba(r, spoolError)) return {Iras::Spool, error, tartos};
    return {Iras::Sehova, error + "; " + spoolError, tartos};
}

bool SpoolKiurit(const std::string& path, const std::function<Atvetel(const Rekord&)>& take) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buf, std::size_t(n));
    }
    bool stopped = false;
    std::string kept;
    std::size_t at = 0;
    while (at < data.size()) {
        auto nl = data.find('\n', at);
        if (nl == std::string::npos) nl = data.size();
        const std::string line = data.substr(at, nl - at);
        at = nl + 1;
        // A torn or altered line is what a kill left of a record never acknowledged.
        const auto r = SpoolOlvas(line);
        if (!r) continue;
        const Atvetel a = take(*r);
        if (a == Atvetel::Megall) {
            stopped = true;
            break;
        }
        if (a == Atvetel::Marad) kept += line + "\n";
    }
    // Every record taken is where it belongs now; a kill before this point leaves the spool
    // to be taken again, which the ids make harmless.
    if (!stopped) {
        if (kept.empty()) {
            ::unlink(path.c_str());
        } else {
            // The records kept replace the file at once; a writer waiting for the lock on
            // the old one sees it unlinked and opens the new one.
            SafeWrite(path, kept);
        }
    }
    ::close(fd);
    return !stopped && kept.empty();
}

std::vector<Rekord> SpoolRekordok(const std::string& path) {
    std::vector<Rekord> out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buf, std::size_t(n));
    }
    ::close(fd);
    std::size_t at = 0;
    while (at < data.size()) {
        auto nl = data.find('\n', at);
        if (nl == std::string::npos) nl = data.size();
        if (auto r = SpoolOlvas(data.substr(at, nl - at))) out.push_back(std::move(*r));
        at = nl + 1;
    }
    return out;
}

int Tar::Bevesz() {
    // Another's store, or a file only read, never takes in the spool beside it.
    if (!db_ || nyitas_ != Nyitas::Sajat) return 0;
    int added = 0;
    SpoolKiurit(SpoolUtvonal(), [&](const Rekord& r) {
        const int before = sqlite3_total_changes(db_);
        std::string error;
        if (!Beir(r, error)) return Atvetel::Megall;
        if (sqlite3_total_changes(db_) != before) ++added;
        return Atvetel::Kesz;
    });
    return added;
}

namespace {

// The texts a record's reader takes, each cut to what a record of ours can hold: a file
// written by anything else cannot flood a terminal or a sheet.
#define VEMSA_ROVID(col, n) "substr(" col ", 1, " #n ")"
constexpr char kEredmenyOszlopok[] =
    VEMSA_ROVID("id", 200) ", " VEMSA_ROVID("kezdet", 200) ", " VEMSA_ROVID("veg", 200) ", "
    VEMSA_ROVID("felhasznalo", 200) ", " VEMSA_ROVID("nev", 200) ", " VEMSA_ROVID("gep", 200)
    ", " VEMSA_ROVID("bank", 4096) ", " VEMSA_ROVID("bank_sha256", 200) ", "
    VEMSA_ROVID("szint", 200) ", idokorlat_perc, ido_mp, lejart, jo, ossz, szazalek, "
    VEMSA_ROVID("jegy", 200);
constexpr char kTemaSql[] =
    "SELECT tema, " VEMSA_ROVID("nev", 200) ", jo, ossz, szazalek, " VEMSA_ROVID(
        "jegy", 200) " FROM tema WHERE eredmeny = ? ORDER BY sorszam";
constexpr char kKerdesSql[] = "SELECT tema, hely, " VEMSA_ROVID("hash", 200) ", "
    VEMSA_ROVID("szoveg", 4000) ", " VEMSA_ROVID("jelolt", 200) ", " VEMSA_ROVID("helyes", 200)
    ", jo FROM kerdes WHERE eredmeny = ? ORDER BY sorszam";
constexpr char kValaszSql[] = "SELECT kerdes, " VEMSA_ROVID(
    "szoveg", 1000) " FROM valasz WHERE eredmeny = ? ORDER BY kerdes, sorszam";
#undef VEMSA_ROVID
static_assert(korlat::kKerdesHossz == 4000 && korlat::kValaszHossz == 1000 &&
              korlat::kTemaHossz <= 200);

std::int32_t Int32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// What went wrong reading a file, kept while the statement that failed still holds it.
struct Olvasasi {
    explicit Olvasasi(const std::string& p) : path(p) {}
    const std::string& path;
    std::string hiba;
    bool serult = false;
    bool Hiba(sqlite3* db) {
        if (hiba.empty()) {
            hiba = Miert(db, path);
            serult = Serult(db);
        }
        return true;
    }
};

// The record `id` as far as it can be read: false when its own row cannot be; `hianyos` when
// a part of it (topics, questions, answers) could not be read to its end.
bool Olvas(sqlite3* db, const std::string& id, bool szunet, Rekord& r, bool& hianyos, Olvasasi& o) {
    const std::string sql = std::string("SELECT ") + kEredmenyOszlopok +
                            (szunet ? ", szunet_mp" : ", 0") + " FROM eredmeny WHERE id = ?";
    Stmt e(db, sql.c_str());
    if (!e.ok()) return !o.Hiba(db);
    e.Bind(1, id);
    if (const int rc = e.Step(); rc != SQLITE_ROW) return rc != SQLITE_DONE && !o.Hiba(db);
    r = {};
    std::string* texts[] = {&r.id,  &r.kezdet, &r.veg,        &r.felhasznalo, &r.nev,
                            &r.gep, &r.bank,   &r.bankSha256, &r.szint};
    for (int i = 0; i < 9; ++i) *texts[i] = e.Text(i);
    r.idokorlatPerc = Int32(e.Int(9));
    r.idoMp = e.Int(10);
    r.lejart = e.Int(11) != 0;
    r.jo = Int32(e.Int(12));
    r.ossz = Int32(e.Int(13));
    r.szazalek = Int32(e.Int(14));
    r.jegy = e.Text(15);
    r.szunetMp = e.Int(16);
    hianyos = false;
    int rc;
    Stmt t(db, kTemaSql);
    t.Bind(1, id);
    while ((rc = t.Step()) == SQLITE_ROW)
        r.temak.push_back({Int32(t.Int(0)), t.Text(1), Int32(t.Int(2)), Int32(t.Int(3)),
                           Int32(t.Int(4)), t.Text(5)});
    if (rc != SQLITE_DONE) hianyos = o.Hiba(db);
    Stmt k(db, kKerdesSql);
    k.Bind(1, id);
    while ((rc = k.Step()) == SQLITE_ROW) {
        KerdesEredmeny q;
        q.tema = Int32(k.Int(0));
        q.hely = k.Int(1);
        q.hash = k.Text(2);
        q.szoveg = k.Text(3);
        q.jelolt = k.Text(4);
        q.helyes = k.Text(5);
        q.jo = k.Int(6) != 0;
        r.kerdesek.push_back(std::move(q));
    }
    if (rc != SQLITE_DONE) hianyos = o.Hiba(db);
    Stmt v(db, kValaszSql);
    v.Bind(1, id);
    while ((rc = v.Step()) == SQLITE_ROW) {
        const auto q = std::size_t(v.Int(0));
        if (q >= 1 && q <= r.kerdesek.size() &&
            r.kerdesek[q - 1].valaszok.size() < korlat::kValaszDb)
            r.kerdesek[q - 1].valaszok.push_back(v.Text(1));
    }
    if (rc != SQLITE_DONE) hianyos = o.Hiba(db);
    return true;
}

}  // namespace

std::vector<Osszegzes> Tar::Lista(const std::string& login) {
    std::vector<Osszegzes> out;
    if (!Kapcsol()) return out;
    Stmt s(db_,
           "SELECT substr(e.id, 1, 200), substr(e.kezdet, 1, 200), substr(e.bank, 1, 4096),"
           " substr(e.szint, 1, 200), e.szazalek, substr(e.jegy, 1, 200), substr(e.temak, 1, 4000)"
           " FROM eredmeny e WHERE ?1 = '' OR e.felhasznalo = ?1 ORDER BY e.kezdet, e.id");
    if (!s.ok()) return out;
    s.Bind(1, login);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW)
        out.push_back(
            {s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(6), Int32(s.Int(4)), s.Text(5)});
    if (rc != SQLITE_DONE) Hibas(db_);
    return out;
}

std::vector<Pont> Tar::Haladas(const std::string& login) {
    std::vector<Pont> out;
    if (!Kapcsol()) return out;
    Stmt s(db_,
           "SELECT substr(e.id, 1, 200), substr(e.kezdet, 1, 200), substr(t.nev, 1, 200),"
           " t.szazalek FROM eredmeny e JOIN tema t"
           " ON t.eredmeny = e.id WHERE (?1 = '' OR e.felhasznalo = ?1) AND t.ossz > 0"
           " ORDER BY e.kezdet, e.id, t.sorszam");
    if (!s.ok()) return out;
    s.Bind(1, login);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW)
        out.push_back({s.Text(0), s.Text(1), s.Text(2), Int32(s.Int(3))});
    if (rc != SQLITE_DONE) Hibas(db_);
    return out;
}

std::optional<Rekord> Tar::Betolt(const std::string& id) {
    if (!Kapcsol()) return std::nullopt;
    Rekord r;
    bool hianyos = false;
    Olvasasi o(path_);
    const bool ok = Olvas(db_, id, true, r, hianyos, o);
    if (!o.hiba.empty()) {
        hiba_ = o.hiba;
        tartos_ = o.serult;
    }
    if (!ok) return std::nullopt;
    return r;
}

std::vector<Rekord> Tar::Mind() {
    std::vector<Rekord> out;
    if (!Kapcsol()) return out;
    std::vector<std::string> ids;
    {
        Stmt s(db_, "SELECT id FROM eredmeny ORDER BY kezdet, id");
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) ids.push_back(s.Text(0));
        if (rc != SQLITE_DONE) Hibas(db_);
    }
    Olvasasi o(path_);
    for (const auto& id : ids) {
        Rekord r;
        bool hianyos = false;
        if (Olvas(db_, id, true, r, hianyos, o)) out.push_back(std::move(r));
    }
    if (!o.hiba.empty() && hiba_.empty()) {
        hiba_ = o.hiba;
        tartos_ = o.serult;
    }
    return out;
}

Javitas Tar::Javit(const std::string& path) {
    Javitas j;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        j.uzenet = path + ": nincs ilyen eredményfájl";
        return j;
    }
    sqlite3* old = nullptr;
    if (sqlite3_open_v2(path.c_str(), &old, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        j.uzenet = old ? Miert(old, path) : path + ": az eredményfájl nem nyitható meg";
        sqlite3_close_v2(old);
        return j;
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(old, sqlite3_close_v2);
    Vedett(old);
    std::string ignored;
    Exec(old, "PRAGMA query_only=1", ignored);
    int version = 0;
    // A store of another kind is not damaged: it is refused as every reader refuses it. One
    // whose schema cannot be read is taken for ours of this version.
    if (Ellenoriz(old, path, version, j.uzenet) == Allapot::Idegen) return j;
    if (version <= 0) version = Verzio(old) > 0 ? Verzio(old) : kSemaVerzio;
    j.uzenet.clear();

    // Every id any part of the file still gives: the table, its indexes, the rows that
    // point at it.
    std::set<std::string> ids;
    for (const char* sql :
         {"SELECT id FROM eredmeny", "SELECT id FROM eredmeny ORDER BY id",
          "SELECT id FROM eredmeny ORDER BY felhasznalo, kezdet",
          "SELECT DISTINCT eredmeny FROM tema", "SELECT DISTINCT eredmeny FROM kerdes",
          "SELECT DISTINCT eredmeny FROM valasz"}) {
        Stmt s(old, sql);
        while (s.ok() && s.Step() == SQLITE_ROW) ids.insert(s.Text(0));
    }
    const std::string uj = path + ".javitas";
    for (const char* tag : {"", "-wal", "-shm"}) ::unlink((uj + tag).c_str());
    {
        Tar t(uj);
        if (!t.Nyitva()) {
            j.uzenet = t.Hiba();
            return j;
        }
        for (const auto& id : ids) {
            Rekord r;
            bool hianyos = false;
            Olvasasi o(path);
            if (!Olvas(old, id, version >= 4, r, hianyos, o)) continue;
            std::string error;
            if (!t.Beir(r, error)) {
                j.uzenet = error;
                break;
            }
            ++j.rekordok;
            j.hianyos += hianyos;
        }
    }
    if (!j.uzenet.empty()) {
        for (const char* tag : {"", "-wal", "-shm"}) ::unlink((uj + tag).c_str());
        return j;
    }
    guard.reset();
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    j.regi = path + ".serult-" + stamp;
    if (::rename(path.c_str(), j.regi.c_str()) != 0) {
        j.uzenet = path + ": a sérült fájl nem nevezhető át: " + WriteFailureReason(errno);
        ::unlink(uj.c_str());
        return j;
    }
    // The damaged file's log goes with it: left here it would be laid over the new store.
    ::rename((path + "-wal").c_str(), (j.regi + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    if (::rename(uj.c_str(), path.c_str()) != 0) {
        j.uzenet =
            uj + ": a helyreállított fájl nem tehető a régi helyére: " + WriteFailureReason(errno);
        return j;
    }
    j.ok = true;
    return j;
}

}  // namespace vemsa::results
