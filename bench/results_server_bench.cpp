// Writing results to the school's server: 30 candidates' programs at once, each over its own
// connection and through the candidates' role, against a PostgreSQL server of this machine
// with the server's default durability (every commit synced), started for the run by
// tests/pg_server.sh. One writer alone is timed beside it, in the same run. And the teacher's
// report over 10^5 tests of 50 questions read from that server (made there in SQL, as a
// class's results would stand after a few years), three times.
//
//   results_server_bench [RECORDS_PER_WRITER=100] [WRITERS=30]
//   results_server_bench report [TESTS=100000] [--whole]   (--whole: also the whole-records way)
//
// Without PostgreSQL's server binaries it says so and skips.
#include <libpq-fe.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bank/scoring.h"
#include "results/jelentes.h"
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
    for (int t = 0; t < 5; ++t) r.temak.push_back({t, "Témakör " + std::to_string(t), 0, 0, 0, ""});
    for (int q = 0; q < 50; ++q)
        r.kerdesek.push_back({q % 5,
                              q * 7 + 1,
                              std::string(64, char('0' + q % 10)),
                              "Kérdés " + std::to_string(q) + std::string(60, 'x'),
                              {"első válasz", "második válasz", "harmadik", "negyedik"},
                              q % 3 ? "1" : "2",
                              "1",
                              q % 3 != 0});
    // The figures as the program makes them from the questions: the server checks them.
    for (auto& t : r.temak) {
        for (const auto& k : r.kerdesek)
            if (k.tema == t.tema) {
                ++t.ossz;
                t.jo += k.jo;
            }
        t.szazalek = vemsa::Szazalek(t.jo, t.ossz);
        vemsa::Erdemjegy(t.szazalek, t.jegy);
        r.jo += t.jo;
        r.ossz += t.ossz;
    }
    r.szazalek = vemsa::Szazalek(r.jo, r.ossz);
    vemsa::Erdemjegy(r.szazalek, r.jegy);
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

// `tests` tests of 50 questions from a bank of 500 in 10 topics, each candidate right with a
// chance of their own (30-89 %), as the SQLite benchmark makes them; the numbered questions and
// the row of answers made as the schema's step 3 makes them, each test's rows together as the
// server's function writes them. Foreign keys are not checked while loading.
const char* const kTesztekSql = R"SQL(
SET session_replication_role = replica;
BEGIN;
INSERT INTO vemsa.kerdes
  SELECT 't' || lpad(i::text, 6, '0'), j, (h - 1) / 50, h, lpad(h::text, 64, '0'),
    'Kérdés ' || h || ' ' || repeat('0', 80), '{"válasz 1","válasz 2","válasz 3","válasz 4"}',
    CASE WHEN ok THEN '1' ELSE (2 + h % 3)::text END, '1', ok
  FROM (SELECT i, j, ((i * 37 + j * 11) % 500) + 1 AS h,
          random() * 100 < 30 + (i % 3000) % 60 AS ok
        FROM generate_series(0, {N}) i, generate_series(1, 50) j) x;
INSERT INTO vemsa.kerdeskod(hash, tema, hely)
  SELECT DISTINCT hash, tema, hely FROM vemsa.kerdes ORDER BY hash, tema, hely;
INSERT INTO vemsa.eredmeny(id, kezdet, veg, felhasznalo, nev, gep, bank, bank_sha256, szint,
    idokorlat_perc, ido_mp, lejart, jo, ossz, szazalek, jegy, kodok)
  SELECT eredmeny, t, t, 'u' || (i % 3000), 'Jelölt ' || (i % 3000), 'gep',
    '/usr/lib/vemsa/Vemsa.dat', '', 'Kezdő', 0, 600, false, jo, 50, jo * 2, '', sor
  FROM (SELECT eredmeny, substr(eredmeny, 2)::integer AS i,
          '2026-01-01'::timestamptz + substr(eredmeny, 2)::integer * interval '1 minute' AS t,
          count(*) FILTER (WHERE jo) AS jo,
          string_agg(c.kod || '/' || jo::integer || '/' || jelolt || ';', '' ORDER BY sorszam)
            AS sor
        FROM vemsa.kerdes JOIN vemsa.kerdeskod c USING (hash, tema, hely) GROUP BY eredmeny) k
  ORDER BY eredmeny;
INSERT INTO vemsa.tema
  SELECT eredmeny, tema + 1, tema, 'Témakör ' || tema, count(*) FILTER (WHERE jo), count(*),
    count(*) FILTER (WHERE jo) * 100 / count(*), ''
  FROM vemsa.kerdes GROUP BY eredmeny, tema ORDER BY eredmeny, tema;
COMMIT;
SET session_replication_role = DEFAULT;
)SQL";

double Most() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
double Processzor() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double Terheles() {
    double l[1] = {0};
    return ::getloadavg(l, 1) == 1 ? l[0] : -1;
}

int JelentesMeres(const std::string& admin, int tests, bool whole) {
    std::string error;
    if (!SzerverInit(admin, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string sql = kTesztekSql;
    sql.replace(sql.find("{N}"), 3, std::to_string(tests - 1));
    const double t0 = Most();
    if (!Sql(admin, sql.c_str()) || !Sql(admin, "VACUUM ANALYZE")) return 1;
    std::printf("%d tests of 50 questions made on the server in %.1f s\n", tests, Most() - t0);
    std::vector<double> walls, cpus;
    for (int run = 0; run < 3; ++run) {
        const double w0 = Most(), c0 = Processzor(), load = Terheles();
        const auto j = KeszitSzerverrol(admin, {}, error);
        const double w = Most() - w0, c = Processzor() - c0;
        if (!j || j->tesztek != tests) {
            std::fprintf(stderr, "report: %s\n", j ? "not every test counted" : error.c_str());
            return 1;
        }
        walls.push_back(w);
        cpus.push_back(c);
        std::printf(
            "  report from the server: %.2f s wall, %.2f s CPU here, %zu questions (load %.1f)\n",
            w, c, j->kerdesek.size(), load);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    std::printf("  median of 3: %.2f s wall, %.2f s CPU here; peak memory %.0f MB\n", walls[1],
                cpus[1], double(u.ru_maxrss) / 1024);
    std::printf("  target: within 5 s: %s\n", walls[1] <= 5 ? "met" : "NOT met");
    if (whole) {
        const double w0 = Most(), c0 = Processzor();
        const auto rs = SzerverMind(admin, error);
        const auto j = Keszit(rs, {});
        ::getrusage(RUSAGE_SELF, &u);
        std::printf(
            "  whole records (SzerverMind, Keszit): %.2f s wall, %.2f s CPU here, "
            "peak memory %.0f MB, %lld tests\n",
            Most() - w0, Processzor() - c0, double(u.ru_maxrss) / 1024,
            static_cast<long long>(j.tesztek));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool report = argc > 1 && std::string(argv[1]) == "report";
    if (report) {
        --argc;
        ++argv;
    }
    const int each = argc > 1 ? std::atoi(argv[1]) : 100;
    const int writers = argc > 2 ? std::atoi(argv[2]) : 30;
    const std::string base = std::filesystem::temp_directory_path() /
                             ("vemsa_server_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(base);
    const std::string state = base + "/state";
    const std::string script = VEMSA_PG_SCRIPT;
    if (std::system((script + " setup " + state).c_str()) != 0) {
        std::printf("skipped: no PostgreSQL server could be started (see tests/pg_server.sh)\n");
        std::filesystem::remove_all(base);
        return 0;
    }
    std::string dir;
    std::getline(std::ifstream(state), dir);
    const std::string admin = "host=" + dir + " dbname=vemsa user=postgres";
    std::string error;
    int status = 0;
    if (report) {
        bool whole = false;
        int tests = 100000;
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]) == "--whole")
                whole = true;
            else
                tests = std::atoi(argv[i]);
        }
        status = JelentesMeres(admin, std::max(tests, 1), whole);
    } else if (!SzerverInit(admin, error) ||
               !Sql(admin, "CREATE ROLE jelolt LOGIN PASSWORD 'jelszo' IN ROLE vemsa_jelolt")) {
        std::fprintf(stderr, "%s\n", error.c_str());
        status = 1;
    } else {
        // The bank registered, so that every record is graded on the server; and one login
        // for every writer, as a room shares one, with no limit on its writes.
        Sql(admin,
            "INSERT INTO vemsa.bank(sha256, nev, kerdesdb) VALUES (repeat('a', 64), 'b', 350);"
            " INSERT INTO vemsa.bankkerdes SELECT repeat('a', 64), q * 7 + 1, q % 5,"
            " repeat(chr(48 + q % 10), 64), '1' FROM generate_series(0, 49) q;"
            " UPDATE vemsa.beallitas SET iras_per_ora = 1000000");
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
