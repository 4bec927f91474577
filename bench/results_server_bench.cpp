// Writing results to the school's server: 30 candidates' programs at once, each over its own
// connection and through the candidates' role, against a PostgreSQL server of this machine
// with the server's default durability (every commit synced), started for the run by
// tests/pg_server.sh. One writer alone is timed beside it, in the same run.
//
//   results_server_bench [RECORDS_PER_WRITER=100] [WRITERS=30]
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "results/results.h"
#include "results/szerver.h"

using namespace vemsa::results;

namespace {

// A test of 50 questions of 4 answers, as a class takes them.
Rekord Rekord50(const std::string& login, int n) {
    Rekord r;
    r.id = UjAzonosito();
    r.kezdet = UtcIdo(1'800'000'000 + n);
    r.veg = UtcIdo(1'800'001'200 + n);
    r.felhasznalo = login;
    r.nev = "Tanuló " + std::to_string(n);
    r.gep = "gep" + std::to_string(n % 30);
    r.bank = "/usr/lib/vemsa/Vemsa.dat";
    r.bankSha256 = std::string(64, 'a');
    r.szint = "Haladó";
    r.idokorlatPerc = 20;
    r.idoMp = 1200;
    for (int t = 0; t < 5; ++t)
        r.temak.push_back({t, "Témakör " + std::to_string(t), 7, 10, 70, "jó (4)"});
    for (int q = 0; q < 50; ++q)
        r.kerdesek.push_back({q % 5,
                              q * 7 + 1,
                              std::string(64, char('0' + q % 10)),
                              "Kérdés " + std::to_string(q) + std::string(60, 'x'),
                              {"első válasz", "második válasz", "harmadik", "negyedik"},
                              q % 3 ? "1" : "2",
                              "1",
                              q % 3 != 0});
    r.jo = 33;
    r.ossz = 50;
    r.szazalek = 66;
    r.jegy = "közepes (3)";
    return r;
}

bool Sql(const std::string& url, const char* sql) {
    PGconn* c = PQconnectdb(url.c_str());
    PGresult* r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "%s", PQerrorMessage(c));
    PQclear(r);
    PQfinish(c);
    return ok;
}

// Records per second of `writers` programs writing `each` records at once.
double Rate(const std::string& url, const std::string& spoolDir, int writers, int each,
            int& failed) {
    std::vector<std::vector<Rekord>> recs(static_cast<std::size_t>(writers));
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < each; ++i)
            recs[std::size_t(w)].push_back(Rekord50("jelolt", w * each + i));
    std::vector<int> bad(static_cast<std::size_t>(writers), 0);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            Szerver sz(url, spoolDir + "/spool" + std::to_string(w));
            for (const Rekord& r : recs[std::size_t(w)])
                if (sz.Rogzit(r).hova != Iras::Adatbazis) ++bad[std::size_t(w)];
        });
    for (auto& t : threads) t.join();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    failed = 0;
    for (int b : bad) failed += b;
    return writers * each / s;
}

}  // namespace

int main(int argc, char** argv) {
    const int each = argc > 1 ? std::atoi(argv[1]) : 100;
    const int writers = argc > 2 ? std::atoi(argv[2]) : 30;
    const std::string base = std::filesystem::temp_directory_path() /
                             ("vemsa_server_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(base);
    const std::string state = base + "/state";
    const std::string script = VEMSA_PG_SCRIPT;
    if (std::system((script + " setup " + state).c_str()) != 0) return 1;
    std::string dir;
    std::getline(std::ifstream(state), dir);
    const std::string admin = "host=" + dir + " dbname=vemsa user=postgres";
    std::string error;
    int status = 0;
    if (!SzerverInit(admin, error) ||
        !Sql(admin, "CREATE ROLE jelolt LOGIN PASSWORD 'jelszo' IN ROLE vemsa_jelolt")) {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    } else {
        std::ofstream(base + "/pgpass") << "*:*:vemsa:jelolt:jelszo\n";
        std::filesystem::permissions(base + "/pgpass", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write);
        ::setenv("PGPASSFILE", (base + "/pgpass").c_str(), 1);
        const std::string url = "host=" + dir + " dbname=vemsa user=jelolt";
        int failed1 = 0, failedN = 0;
        const double one = Rate(url, base, 1, each, failed1);
        const double many = Rate(url, base, writers, each, failedN);
        std::printf("results of 50 questions written to the server, every commit synced:\n");
        std::printf("  1 writer:   %8.1f results/s (%d not taken)\n", one, failed1);
        std::printf("  %d writers: %8.1f results/s (%d not taken), %.2f times one writer\n",
                    writers, many, failedN, many / one);
        std::printf("  target: at least 100 results/s with 30 writers: %s\n",
                    many >= 100 && failedN == 0 ? "met" : "NOT met");
        status = failed1 || failedN ? 1 : 0;
    }
    std::system((script + " cleanup " + state).c_str());
    std::filesystem::remove_all(base);
    return status;
}
