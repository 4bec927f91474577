#pragma once
// The school's results server: a PostgreSQL database that every candidate's program writes
// its evaluations to, and that only teachers read. A record the server cannot take waits in
// a local spool file (the same line form as the local store's spool) and is sent at the next
// evaluation or start; the record's unique id keeps it from being counted twice. No Qt here.

#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "results/jelentes.h"
#include "results/results.h"

namespace vemsa::results {

// What is wrong with a connection string, in Hungarian; empty when it can be used. A password
// in it is refused: it belongs in ~/.pgpass, PGPASSFILE or the service file.
std::string CimHiba(const std::string& url);

// Creates (or brings up to date) the schema, the roles vemsa_jelolt (may only add results)
// and vemsa_tanar (reads every result), and the function candidates write through. Run by
// the database's owner or a superuser; safe to run again. The schema's version is kept on
// the server; each newer one is reached step by step, never back, and a schema newer than
// this program knows is left alone (false, with `error` saying so).
constexpr int kSzerverSemaVerzio = 5;
bool SzerverInit(const std::string& url, std::string& error);

// The teacher's report from the server, read in slices through cursors and fed to the
// computation as it comes, never held whole; nothing, with `error` set (Hungarian), when the
// server cannot be read.
std::optional<Jelentes> KeszitSzerverrol(const std::string& url, const JelentesBeallitas& b,
                                         std::string& error);

// The banks of the server's tests, as BankokFajlbol gives them for a file.
std::optional<std::vector<BankCsoport>> BankokSzerverrol(const std::string& url,
                                                         const JelentesBeallitas& b,
                                                         std::string& error);

// Every record on the server with its topics and questions, oldest first; empty with `error`
// set (Hungarian) when the server cannot be read (not reachable, or a role that may not read).
std::vector<Rekord> SzerverMind(const std::string& url, std::string& error);

// The record as the server's function vemsa.rogzit takes it: one JSON object.
std::string RekordJson(const Rekord& r);

// The most questions (and topics) one record may hold: the server refuses a record beyond it.
constexpr std::int64_t kTesztKerdesDb = 1000;

// Registers the bank file at `path` on the server for its grading: its SHA-256 and each
// question's topic, place, hash and key, in place of what that SHA-256 had. The teachers'
// role only. False, with `error` set (Hungarian), when the bank or the server fails.
struct BankAdat {
    std::string sha256;
    std::int64_t kerdesek = 0;
};
bool BankRegisztral(const std::string& url, const std::string& path, BankAdat& out,
                    std::string& error);

// Voids the result `id` with a reason, or takes a voiding back; never deletes it. The
// teachers' role only.
bool Ervenytelenit(const std::string& url, const std::string& id, const std::string& ok,
                   bool ervenytelen, std::string& error);

struct Kapcsolat;

namespace results_testing {
// The schema as the versions up to `verzio` made it: a server set up by an older program.
bool SzerverInitIg(const std::string& url, int verzio, std::string& error);
}  // namespace results_testing

class Szerver {
  public:
    // `spool`: the file where records wait for the server. The records already waiting are
    // sent in the background at once, so a server that is away does not hold up the start.
    Szerver(std::string url, std::string spool);
    ~Szerver();
    Szerver(const Szerver&) = delete;
    Szerver& operator=(const Szerver&) = delete;

    const std::string& Cim() const { return url_; }
    const std::string& SpoolUtvonal() const { return spool_; }

    // Sends the waiting records, then this one, in one transaction; when the server cannot be
    // reached or refuses it, the record goes to the spool (Iras::Spool, with the reason).
    Iras Rogzit(const Rekord& r);
    // Sends the spooled records; returns how many were new on the server. Records the server
    // refuses stay in the spool; the rest leave it.
    int Bevesz();
    // The ids of the records waiting in the spool.
    std::vector<std::string> Varakozok() const;

  private:
    void Var();
    int BeveszMost();
    bool Kuld(const Rekord& r, std::string& error, bool& uj);
    std::string url_, spool_;
    std::unique_ptr<Kapcsolat> kapcsolat_;
    std::future<int> indulas_;
    bool elerheto_ = true;  // false when the last attempt found the server away
    std::string hiba_;      // why the last attempt failed
};

}  // namespace vemsa::results
