// The school's results server, against a real PostgreSQL server that tests/pg_server.sh
// starts for the run (its folder named in the file VEMSA_PG_STATE names). Without server
// binaries the tests that need one are skipped; where the build found them, they must run.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "bank/scoring.h"
#include "results/jelentes.h"
#include "results/results.h"
#include "results/sha256.h"
#include "results/szerver.h"
#include "tests/bank_fixture.h"
#include "tests/regi_rekord.h"
#include "tests/temp_dir.h"

using namespace vemsa::results;
using vemsa::test::RunShell;

namespace {

TEST(ServerAddress, ServersAreToldFromPathsAndPasswordsRefused) {
    ::setenv("XDG_DATA_HOME", "/adat", 1);
    struct {
        const char* value;
        bool server;
    } const cases[] = {
        {"postgresql://iskola.lan/vemsa", true},
        {"POSTGRES://iskola.lan:5433/vemsa?sslmode=require", true},
        {"host=iskola.lan dbname=vemsa", true},
        {"service=vemsa", true},
        {"/srv/eredmenyek.sqlite", false},
        {"eredmeny=1.sqlite", false},
        {"off", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SzerverCim(c.value), c.server);
        const Hely h = HelyBeallitasbol(c.value, "/etc/xdg/vemsa/vemsa.conf");
        EXPECT_EQ(h.szerver, c.server ? c.value : "");
        // The candidate's own copy stays where it always is.
        if (c.server) {
            EXPECT_EQ(h.utvonal, "/adat/vemsa/eredmenyek.sqlite");
        }
    }
    for (const char* bad :
         {"postgresql://tanar:titok@iskola.lan/vemsa",
          "postgresql://iskola.lan/vemsa?password=titok", "host=iskola.lan password=titok"}) {
        const std::string e = CimHiba(bad);
        EXPECT_NE(e.find(".pgpass"), std::string::npos) << bad;
        EXPECT_EQ(e.find("titok"), std::string::npos) << bad;
    }
    EXPECT_EQ(CimHiba("postgresql://tanar@iskola.lan/vemsa"), "");
    // A string libpq cannot parse is not repeated either: it may hold the password.
    for (const char* broken :
         {"postgresql://gepterem:GepTitok123@[::1/vemsa",
          "postgresql://gepterem:Gep%ZZTitok123@localhost/vemsa", "host='GepTitok123"}) {
        const std::string e = CimHiba(broken);
        EXPECT_NE(e.find("hibás kapcsolódási cím"), std::string::npos) << e;
        EXPECT_EQ(e.find("Titok"), std::string::npos) << e;
    }
    ::unsetenv("XDG_DATA_HOME");
}

// The server's function takes the record as it always has.
TEST(ServerJson, TheRecordGoesOutAsBefore) {
    EXPECT_EQ(RekordJson(vemsa::test::RegiRekord()), vemsa::test::kRegiJson);
    // A pause is added last; without one the function takes it as 0.
    Rekord r = vemsa::test::RegiRekord();
    r.szunetMp = 75;
    EXPECT_EQ(RekordJson(r), vemsa::test::kRegiJson.substr(0, vemsa::test::kRegiJson.size() - 1) +
                                 ",\"szunet_mp\":75}");
}

// A record with the texts a server's arrays and JSON take apart: quotes, braces, commas,
// backslashes, empty answers, "NULL", control characters and accents.
Rekord Minta(const std::string& login, int n) {
    Rekord r;
    r.id = UjAzonosito();
    r.kezdet = UtcIdo(1'800'000'000 + n);
    r.veg = UtcIdo(1'800'000'450 + n);
    r.felhasznalo = login;
    r.nev = "Kovács \"Kati\" Katalin";
    r.gep = "gep" + std::to_string(n % 30);
    r.bank = "/usr/lib/vemsa/Vemsa.dat";
    r.bankSha256 = std::string(64, 'f');
    r.szint = "Haladó";
    r.idokorlatPerc = 10;
    r.idoMp = 450;
    r.lejart = n % 2;
    r.temak = {{0, "Föld\trajz", 1, 2, 50, "elégséges (2)"},
               {2, "Tört\\énelem {x}", 1, 1, 100, "jeles (5)"}};
    for (int q = 0; q < 3; ++q)
        r.kerdesek.push_back({q % 2 ? 2 : 0,
                              7 + q,
                              std::string(64, char('0' + q)),
                              "Melyik\r\nfolyó? \\n ő",
                              {"Tisza, \"a\" {b}", "", "NULL", "Ma\tros\\", "\x01ű"},
                              q ? "1,3" : "",
                              "1,3",
                              q != 0});
    r.jo = 2;
    r.ossz = 3;
    r.szazalek = 67;
    r.jegy = "közepes (3)";
    return r;
}

std::string PgDir() {
    const char* state = std::getenv("VEMSA_PG_STATE");
    if (!state) return {};
    std::ifstream in(state);
    std::string dir;
    std::getline(in, dir);
    return dir;
}

class ServerTest : public vemsa::test::TempDirTest {
  protected:
    ServerTest() : TempDirTest("vemsa_server_test_") {}

    static void SetUpTestSuite() {
        pg_ = PgDir();
        if (pg_.empty()) return;
        std::string error;
        ASSERT_TRUE(SzerverInit(Url("postgres"), error)) << error;
        // Login roles as an administrator makes them; each logs in with its password
        // from the password file.
        const char* setup =
            "DO $$BEGIN"
            " IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'jelolt1') THEN"
            "  CREATE ROLE jelolt1 LOGIN PASSWORD 'j1-jelszo' IN ROLE vemsa_jelolt;"
            "  CREATE ROLE jelolt2 LOGIN PASSWORD 'j2-jelszo' IN ROLE vemsa_jelolt;"
            "  CREATE ROLE tanar1 LOGIN PASSWORD 't1-jelszo' IN ROLE vemsa_tanar;"
            "  CREATE ROLE kivulallo LOGIN PASSWORD 'k-jelszo';"
            " END IF; END$$";
        ASSERT_EQ(Sql("postgres", setup), "");
        // Thirty machines of one login write thousands here; the limit has a test of its own.
        ASSERT_EQ(Sql("postgres", "UPDATE vemsa.beallitas SET iras_per_ora = 1000000"), "");
        pgpass_ =
            std::filesystem::temp_directory_path() / ("vemsa_pgpass_" + std::to_string(::getpid()));
        std::ofstream(pgpass_) << pg_ << ":*:vemsa:jelolt1:j1-jelszo\n"
                               << "*:*:vemsa:jelolt2:j2-jelszo\n"
                               << "*:*:vemsa:tanar1:t1-jelszo\n"
                               << "*:*:vemsa:kivulallo:k-jelszo\n"
                               << "*:*:vemsa_regi:jelolt1:j1-jelszo\n"
                               << "*:*:vemsa_regi:jelolt2:j2-jelszo\n"
                               << "*:*:vemsa_regi:tanar1:t1-jelszo\n";
        std::filesystem::permissions(
            pgpass_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        ::setenv("PGPASSFILE", pgpass_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        if (!pgpass_.empty()) std::filesystem::remove(pgpass_);
    }
    void SetUp() override {
        TempDirTest::SetUp();
        if (pg_.empty()) {
            if (std::getenv("VEMSA_PG_REQUIRED"))
                FAIL() << "the test server did not start (see tests/pg_server.sh)";
            GTEST_SKIP() << "no PostgreSQL server for this run";
        }
    }

    static std::string Url(const std::string& user, const std::string& db = "vemsa") {
        return "host=" + pg_ + " dbname=" + db + " user=" + user;
    }
    // Runs `sql` as `user`; the server's error, or empty.
    static std::string Sql(const std::string& user, const std::string& sql) {
        PGconn* c = PQconnectdb(Url(user).c_str());
        std::string error;
        if (PQstatus(c) != CONNECTION_OK) {
            error = PQerrorMessage(c);
        } else {
            PGresult* r = PQexec(c, sql.c_str());
            const auto s = PQresultStatus(r);
            if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
            PQclear(r);
        }
        PQfinish(c);
        return error;
    }
    static long long Szam(const std::string& sql, const std::string& db = "vemsa") {
        PGconn* c = PQconnectdb(Url("postgres", db).c_str());
        PGresult* r = PQexec(c, sql.c_str());
        const long long v = PQntuples(r) == 1 ? std::atoll(PQgetvalue(r, 0, 0)) : -1;
        PQclear(r);
        PQfinish(c);
        return v;
    }
    static void Server(const char* what) {
        ASSERT_EQ(RunShell(std::string(VEMSA_PG_SCRIPT) + " " + what + " " + pg_).status, 0);
    }
    std::string Spool() const { return (dir / "szerver.spool").string(); }

    static inline std::string pg_;
    static inline std::filesystem::path pgpass_;
};

TEST_F(ServerTest, CandidatesOnlyAddTeachersReadEverythingOnce) {
    Rekord r = Minta("jelolt1", 1);
    r.szunetMp = 75;
    {
        Szerver sz(Url("jelolt1"), Spool());
        EXPECT_EQ(sz.Rogzit(r).hova, Iras::Adatbazis);
        // Sent again (a spool taken twice): still one copy.
        EXPECT_EQ(sz.Rogzit(r).hova, Iras::Adatbazis);
    }
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.eredmeny WHERE id = '" + r.id + "'"), 1);
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.kerdes WHERE eredmeny = '" + r.id + "'"), 3);
    EXPECT_EQ(
        Szam("SELECT count(*) FROM vemsa.eredmeny WHERE id = '" + r.id + "' AND beiro = 'jelolt1'"),
        1);

    // The teacher reads it back exactly as it was made.
    std::string error;
    const std::vector<Rekord> all = SzerverMind(Url("tanar1"), error);
    EXPECT_EQ(error, "");
    bool found = false;
    for (const Rekord& x : all)
        if (x.id == r.id) {
            found = true;
            EXPECT_EQ(SpoolSor(x), SpoolSor(r));
        }
    EXPECT_TRUE(found);

    // A candidate reads nothing, neither through the program nor by hand, and cannot write
    // past the function.
    EXPECT_TRUE(SzerverMind(Url("jelolt2"), error).empty());
    EXPECT_NE(error.find("permission denied"), std::string::npos) << error;
    for (const char* sql :
         {"SELECT * FROM vemsa.eredmeny", "SELECT helyes FROM vemsa.kerdes",
          "SELECT * FROM vemsa.tema", "SELECT * FROM vemsa.sema",
          "INSERT INTO vemsa.eredmeny(id) VALUES ('x')", "DELETE FROM vemsa.eredmeny",
          "UPDATE vemsa.kerdes SET jo = true", "CREATE TABLE vemsa.sajat(x int)"})
        EXPECT_NE(Sql("jelolt2", sql).find("permission denied"), std::string::npos) << sql;
    EXPECT_EQ(Sql("tanar1", "SELECT helyes FROM vemsa.kerdes"), "");
    // Nor can a role the administrator has not let in write at all.
    EXPECT_NE(Sql("kivulallo", "SELECT vemsa.rogzit('{}')").find("permission denied"),
              std::string::npos);
    // Init again on a schema in use changes nothing.
    EXPECT_TRUE(SzerverInit(Url("postgres"), error)) << error;
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.eredmeny WHERE id = '" + r.id + "'"), 1);
}

TEST_F(ServerTest, ARefusedWriteWaitsInTheSpoolAndTheNoteSaysWhy) {
    Szerver sz(Url("kivulallo"), Spool());
    const Rekord r = Minta("kivulallo", 2);
    const Iras w = sz.Rogzit(r);
    EXPECT_EQ(w.hova, Iras::Spool);
    EXPECT_NE(w.uzenet.find("nem fogadta el"), std::string::npos) << w.uzenet;
    EXPECT_EQ(sz.Varakozok(), std::vector<std::string>{r.id});
    // A wrong password in the file is a refusal too, and never shown.
    Szerver rossz("host=" + pg_ + " dbname=vemsa user=senki", Spool());
    const Iras w2 = rossz.Rogzit(Minta("senki", 3));
    EXPECT_EQ(w2.hova, Iras::Spool);
    EXPECT_EQ(sz.Varakozok().size(), 2u);
}

TEST_F(ServerTest, ThirtyCandidatesAtOnceLeaveEveryResultOnce) {
    constexpr int kCandidates = 30, kEach = 100;
    const long long before = Szam("SELECT count(*) FROM vemsa.eredmeny");
    std::vector<std::vector<std::string>> ids(kCandidates);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kCandidates; ++c)
        threads.emplace_back([&, c] {
            const std::string login = c % 2 ? "jelolt1" : "jelolt2";
            // Thirty logins at once on a loaded machine (or under a sanitizer) may take
            // longer than the program's default wait.
            Szerver sz(Url(login) + " connect_timeout=60",
                       (dir / ("spool" + std::to_string(c))).string());
            std::vector<Rekord> sent;
            for (int i = 0; i < kEach; ++i) {
                sent.push_back(Minta(login, c * kEach + i));
                ids[std::size_t(c)].push_back(sent.back().id);
                const Iras w = sz.Rogzit(sent.back());
                if (w.hova != Iras::Adatbazis && failed++ == 0) ADD_FAILURE() << w.uzenet;
            }
            // A few sent twice, as a spool taken again would.
            for (int i = 0; i < 5; ++i)
                if (sz.Rogzit(sent[std::size_t(i)]).hova != Iras::Adatbazis) ++failed;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.eredmeny") - before, kCandidates * kEach);
    std::set<std::string> want;
    for (const auto& v : ids) want.insert(v.begin(), v.end());
    ASSERT_EQ(want.size(), std::size_t(kCandidates * kEach));
    std::string error;
    std::set<std::string> got;
    std::size_t questions = 0;
    for (const Rekord& r : SzerverMind(Url("tanar1"), error))
        if (want.count(r.id)) {
            EXPECT_TRUE(got.insert(r.id).second) << "twice: " << r.id;
            questions += r.kerdesek.size();
        }
    EXPECT_EQ(error, "");
    EXPECT_EQ(got, want);
    EXPECT_EQ(questions, std::size_t(kCandidates * kEach * 3));
}

TEST_F(ServerTest, AServerAwayFillsTheSpoolWhichDrainsOnceItIsBack) {
    const std::string url = Url("jelolt1");
    Szerver sz(url, Spool());
    std::vector<std::string> ids;
    auto record = [&](Iras::Hova expected) {
        const Rekord r = Minta("jelolt1", int(ids.size()));
        ids.push_back(r.id);
        const Iras w = sz.Rogzit(r);
        EXPECT_EQ(w.hova, expected) << w.uzenet;
        return w;
    };
    auto present = [&] {
        std::string list;
        for (const auto& id : ids) list += (list.empty() ? "'" : ",'") + id + "'";
        return Szam("SELECT count(*) FROM vemsa.eredmeny WHERE id IN (" + list + ")");
    };
    record(Iras::Adatbazis);
    Server("stop");
    for (int i = 0; i < 5; ++i) {
        const Iras w = record(Iras::Spool);
        EXPECT_NE(w.uzenet.find("nem érhető el"), std::string::npos) << w.uzenet;
    }
    EXPECT_EQ(sz.Varakozok(), std::vector<std::string>(ids.begin() + 1, ids.end()));
    Server("start");
    EXPECT_EQ(present(), 1);
    // The next evaluation sends the waiting ones first, over a new connection.
    record(Iras::Adatbazis);
    EXPECT_EQ(present(), 7);
    EXPECT_FALSE(std::filesystem::exists(Spool()));

    // Away again; this time the next start of the program sends them.
    Server("stop");
    record(Iras::Spool);
    record(Iras::Spool);
    Server("start");
    {
        Szerver next(url, Spool());
        EXPECT_EQ(next.Bevesz(), 0);  // the start has sent them already
        EXPECT_TRUE(next.Varakozok().empty());
    }
    EXPECT_EQ(present(), 9);
    EXPECT_EQ(sz.Bevesz(), 0);
    EXPECT_EQ(present(), 9);
}

// The report read from the server in slices gives what whole records give.
void UgyanazAJelentes(const Jelentes& m, const Jelentes& x) {
    EXPECT_EQ(m.tesztek, x.tesztek);
    EXPECT_EQ(m.csoportMeret, x.csoportMeret);
    ASSERT_EQ(m.kerdesek.size(), x.kerdesek.size());
    for (std::size_t i = 0; i < m.kerdesek.size(); ++i) {
        const auto &a = m.kerdesek[i], &b = x.kerdesek[i];
        SCOPED_TRACE(a.hash);
        EXPECT_EQ(a.hash, b.hash);
        EXPECT_EQ(a.szoveg, b.szoveg);
        EXPECT_EQ(a.tema, b.tema);
        EXPECT_EQ(a.kihuzva, b.kihuzva);
        EXPECT_EQ(a.jo, b.jo);
        EXPECT_EQ(a.felsoJo, b.felsoJo);
        EXPECT_EQ(a.alsoJo, b.alsoJo);
        ASSERT_EQ(a.valaszok.size(), b.valaszok.size());
        for (std::size_t v = 0; v < a.valaszok.size(); ++v) {
            EXPECT_EQ(a.valaszok[v].szoveg, b.valaszok[v].szoveg);
            EXPECT_EQ(a.valaszok[v].helyes, b.valaszok[v].helyes);
            EXPECT_EQ(a.valaszok[v].mind, b.valaszok[v].mind);
        }
    }
    ASSERT_EQ(m.temak.size(), x.temak.size());
    for (std::size_t i = 0; i < m.temak.size(); ++i) {
        EXPECT_EQ(m.temak[i].nev, x.temak[i].nev);
        EXPECT_EQ(m.temak[i].tesztek, x.temak[i].tesztek);
    }
    ASSERT_EQ(m.jeloltek.size(), x.jeloltek.size());
    for (std::size_t i = 0; i < m.jeloltek.size(); ++i) {
        EXPECT_EQ(m.jeloltek[i].azon, x.jeloltek[i].azon);
        EXPECT_NEAR(m.jeloltek[i].atlag, x.jeloltek[i].atlag, 1e-9);
    }
}

TEST_F(ServerTest, AnOlderSchemaIsBroughtForwardAndReportedFromAlike) {
    ASSERT_EQ(Sql("postgres", "DROP DATABASE IF EXISTS vemsa_regi"), "");
    ASSERT_EQ(Sql("postgres", "CREATE DATABASE vemsa_regi"), "");
    std::string error;
    ASSERT_TRUE(results_testing::SzerverInitIg(Url("postgres", "vemsa_regi"), 1, error)) << error;
    EXPECT_EQ(Szam("SELECT verzio FROM vemsa.sema", "vemsa_regi"), 1);
    std::vector<Rekord> rs;
    auto send = [&](int from, int to) {
        Szerver sz(Url("jelolt1", "vemsa_regi"), Spool());
        for (int n = from; n < to; ++n) {
            rs.push_back(Minta("jelolt1", n));
            // Ticks and hashes that a row of answers cannot hold: read from the questions.
            if (n % 4 == 3) rs.back().kerdesek[1].hash = "a/b;c";
            // Ticks no row can hold; one question drawn from another place.
            if (n % 8 == 5) rs.back().kerdesek[2].jelolt = "2;3";
            if (n % 5 == 2) rs.back().kerdesek[0].hely = 40;
            rs.back().jo = n % 4;
            ASSERT_EQ(sz.Rogzit(rs.back()).hova, Iras::Adatbazis);
        }
    };
    auto report = [&](const std::string& user) {
        std::string e;
        auto j = KeszitSzerverrol(Url(user, "vemsa_regi"), {}, e);
        EXPECT_EQ(j.has_value(), e.empty()) << e;
        return std::make_pair(std::move(j), e);
    };
    auto sameReport = [&] {
        const auto [j, e] = report("tanar1");
        ASSERT_TRUE(j) << e;
        UgyanazAJelentes(Keszit(rs, {}), *j);
    };
    send(0, 8);
    // Before step 2: every test from its questions' rows.
    sameReport();
    ASSERT_TRUE(results_testing::SzerverInitIg(Url("postgres", "vemsa_regi"), 2, error)) << error;
    EXPECT_EQ(Szam("SELECT verzio FROM vemsa.sema", "vemsa_regi"), 2);
    send(8, 16);
    // A schema without the pause's column is read all the same.
    EXPECT_EQ(SzerverMind(Url("tanar1", "vemsa_regi"), error).size(), 16u) << error;
    // The row of answers, filled for the tests before the step and by the new function for
    // those after, is what the local store keeps; NULL where it could not be told apart.
    PGconn* c = PQconnectdb(Url("tanar1", "vemsa_regi").c_str());
    PGresult* got = PQexec(c, "SELECT id, valaszok FROM vemsa.eredmeny");
    ASSERT_EQ(PQntuples(got), 16);
    for (int i = 0; i < PQntuples(got); ++i) {
        const auto r = std::find_if(rs.begin(), rs.end(),
                                    [&](const Rekord& x) { return x.id == PQgetvalue(got, i, 0); });
        ASSERT_NE(r, rs.end());
        const std::string want = ValaszSor(r->kerdesek);
        EXPECT_EQ(PQgetisnull(got, i, 1) != 0, want.empty()) << r->id;
        EXPECT_EQ(PQgetvalue(got, i, 1), want) << r->id;
    }
    PQclear(got);
    sameReport();
    // Step 3: each (hash, topic, place) numbered once, the row holding the numbers; tests
    // before the step and after it reported alike, those with odd ticks from their rows.
    ASSERT_TRUE(results_testing::SzerverInitIg(Url("postgres", "vemsa_regi"), 4, error)) << error;
    EXPECT_EQ(Szam("SELECT verzio FROM vemsa.sema", "vemsa_regi"), 4);
    send(16, 24);
    got = PQexec(c,
                 "SELECT e.id, string_agg(k.hash || '/' || k.tema || '/' || k.hely || '/' ||"
                 " split_part(x.q, '/', 2) || '/' || split_part(x.q, '/', 3) || ';', ''"
                 " ORDER BY x.i) FROM vemsa.eredmeny e, unnest(string_to_array(rtrim(e.kodok,"
                 " ';'), ';')) WITH ORDINALITY x(q, i) JOIN vemsa.kerdeskod k"
                 " ON k.kod = split_part(x.q, '/', 1)::integer GROUP BY e.id");
    EXPECT_EQ(PQntuples(got), 21) << PQresultErrorMessage(got);
    for (int i = 0; i < PQntuples(got); ++i) {
        const auto r = std::find_if(rs.begin(), rs.end(),
                                    [&](const Rekord& x) { return x.id == PQgetvalue(got, i, 0); });
        ASSERT_NE(r, rs.end());
        std::string want;
        for (const auto& q : r->kerdesek)
            want += q.hash + '/' + std::to_string(q.tema) + '/' + std::to_string(q.hely) + '/' +
                    (q.jo ? "1/" : "0/") + q.jelolt + ';';
        EXPECT_EQ(PQgetvalue(got, i, 1), want) << r->id;
    }
    PQclear(got);
    PQfinish(c);
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.kerdeskod", "vemsa_regi"), 5);
    sameReport();
    // A field with a number the table lacks, or no number: those tests from their rows.
    for (const char* bad : {"99999/1/1;", "x/1/1;"})
        EXPECT_EQ(Szam(std::string("UPDATE vemsa.eredmeny SET kodok = '") + bad +
                           "' || kodok WHERE id = (SELECT min(id) FROM vemsa.eredmeny WHERE kodok"
                           " ~ '^[0-9]') RETURNING 1",
                       "vemsa_regi"),
                  1);
    sameReport();
    // A candidate still reads nothing, the new table and field neither.
    for (const char* sql : {"SELECT kodok FROM vemsa.eredmeny", "SELECT * FROM vemsa.kerdeskod"})
        EXPECT_NE(Sql("jelolt2", sql).find("permission denied"), std::string::npos) << sql;
    const auto [nincs, miert] = report("jelolt2");
    EXPECT_FALSE(nincs);
    EXPECT_NE(miert.find("permission denied"), std::string::npos) << miert;
    // Step 5 changes none of it; again, nothing changes. The tests stored before the server
    // graded are neither checked nor left out of the report now.
    ASSERT_TRUE(SzerverInit(Url("postgres", "vemsa_regi"), error)) << error;
    EXPECT_EQ(Szam("SELECT verzio FROM vemsa.sema", "vemsa_regi"), kSzerverSemaVerzio);
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.eredmeny WHERE ellenorizheto IS NULL AND"
                   " gep_cim IS NULL",
                   "vemsa_regi"),
              24);
    sameReport();
    ASSERT_TRUE(SzerverInit(Url("postgres", "vemsa_regi"), error)) << error;
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.eredmeny WHERE kodok IS NOT NULL", "vemsa_regi"),
              21);
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.kerdeskod", "vemsa_regi"), 5);
    // Step 4 keeps a test's pause; the tests before it had none.
    Rekord paused = Minta("jelolt1", 100);
    paused.szunetMp = 75;
    ASSERT_EQ(Szerver(Url("jelolt1", "vemsa_regi"), Spool()).Rogzit(paused).hova, Iras::Adatbazis);
    EXPECT_EQ(Szam("SELECT sum(szunet_mp) FROM vemsa.eredmeny", "vemsa_regi"), 75);
    ASSERT_EQ(Sql("postgres", "DROP DATABASE vemsa_regi"), "");
}

// A candidate's write begun before `init` brings the schema forward and ended while the step
// runs: the step waits for it, and that test's questions are all numbered, none dropped.
TEST_F(ServerTest, AWriteDuringTheStepIsNumberedWhole) {
    ASSERT_EQ(Sql("postgres", "DROP DATABASE IF EXISTS vemsa_regi"), "");
    ASSERT_EQ(Sql("postgres", "CREATE DATABASE vemsa_regi"), "");
    std::string error;
    ASSERT_TRUE(results_testing::SzerverInitIg(Url("postgres", "vemsa_regi"), 2, error)) << error;
    std::vector<Rekord> rs;
    {
        Szerver sz(Url("jelolt1", "vemsa_regi"), Spool());
        for (int n = 0; n < 2; ++n) {
            rs.push_back(Minta("jelolt1", n));
            ASSERT_EQ(sz.Rogzit(rs.back()).hova, Iras::Adatbazis);
        }
    }
    // A question the server has not seen beside those it has, written in a transaction left
    // open.
    rs.push_back(Minta("jelolt1", 2));
    rs.back().kerdesek[0].hash = std::string(64, 'e');
    PGconn* a = PQconnectdb(Url("jelolt1", "vemsa_regi").c_str());
    ASSERT_EQ(PQstatus(a), CONNECTION_OK);
    PQclear(PQexec(a, "BEGIN"));
    const std::string json = RekordJson(rs.back());
    const char* param = json.c_str();
    PGresult* w =
        PQexecParams(a, "SELECT vemsa.rogzit($1::jsonb)", 1, nullptr, &param, nullptr, nullptr, 0);
    ASSERT_EQ(PQresultStatus(w), PGRES_TUPLES_OK) << PQresultErrorMessage(w);
    PQclear(w);
    std::atomic<bool> kesz = false;
    bool ok = false;
    std::thread init([&] {
        ok = SzerverInit(Url("postgres", "vemsa_regi"), error);
        kesz = true;
    });
    // The write ends once the step waits on a lock, wherever in the step that is.
    for (int i = 0; i < 3000 && !kesz; ++i) {
        if (Szam("SELECT count(*) FROM pg_stat_activity WHERE datname = 'vemsa_regi'"
                 " AND wait_event_type = 'Lock'") > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PQclear(PQexec(a, "COMMIT"));
    PQfinish(a);
    init.join();
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(Szam("SELECT array_length(string_to_array(rtrim(kodok, ';'), ';'), 1) FROM"
                   " vemsa.eredmeny WHERE id = '" +
                       rs.back().id + "'",
                   "vemsa_regi"),
              (long long)rs.back().kerdesek.size());
    const auto j = KeszitSzerverrol(Url("tanar1", "vemsa_regi"), {}, error);
    ASSERT_TRUE(j) << error;
    UgyanazAJelentes(Keszit(rs, {}), *j);
    ASSERT_EQ(Sql("postgres", "DROP DATABASE vemsa_regi"), "");
}

// Every class writes to one server: a report for a bank counts its tests, those of an earlier
// version of it that holds most of its questions, and no one else's.
TEST_F(ServerTest, AReportKeepsToItsBank) {
    ASSERT_EQ(Sql("postgres", "DROP DATABASE IF EXISTS vemsa_regi"), "");
    ASSERT_EQ(Sql("postgres", "CREATE DATABASE vemsa_regi"), "");
    std::string error;
    ASSERT_TRUE(SzerverInit(Url("postgres", "vemsa_regi"), error)) << error;
    vemsa::Forras bank;
    bank.temak = {{"F\xF6ldrajz", 0}, {"T\xF6rt\xE9nelem", 0}, {"K\xE9mia", 0}};
    for (const char* q : {"Els\xF5?", "M\xE1sodik?", "Harmadik?"})
        bank.kerdesek.push_back({0, q, {{1, "igen"}, {0, "nem"}}});
    bank.SzamolDb();
    std::vector<Rekord> rs;
    {
        Szerver sz(Url("jelolt1", "vemsa_regi"), Spool());
        for (int n = 0; n < 8; ++n) {
            Rekord r = Minta("jelolt1", n);
            r.bankSha256 = std::string(64, n < 4 ? 'a' : n < 6 ? 'b' : 'c');
            r.bank = n < 6 ? "/srv/bank.dat" : "/home/jelolt1/sajat.dat";
            for (std::size_t q = 0; q < r.kerdesek.size(); ++q)
                r.kerdesek[q].hash =
                    n < 6 ? KerdesHash(bank.kerdesek[q]) : std::string(64, char('4' + q));
            // The earlier version had its last question otherwise.
            if (n == 4 || n == 5) r.kerdesek[2].hash = std::string(64, '9');
            // Each file registered as the records have it, so that the server grades them
            // all and counts them in its report.
            PGconn* c = PQconnectdb(Url("postgres", "vemsa_regi").c_str());
            std::string sql = "INSERT INTO vemsa.bank(sha256, nev, kerdesdb) VALUES ('" +
                              r.bankSha256 + "', 'b', 3) ON CONFLICT DO NOTHING;";
            for (const auto& k : r.kerdesek)
                sql += "INSERT INTO vemsa.bankkerdes VALUES ('" + r.bankSha256 + "', " +
                       std::to_string(k.hely) + ", " + std::to_string(k.tema) + ", '" + k.hash +
                       "', '" + k.helyes + "') ON CONFLICT DO NOTHING;";
            PQclear(PQexec(c, sql.c_str()));
            PQfinish(c);
            rs.push_back(r);
            ASSERT_EQ(sz.Rogzit(r).hova, Iras::Adatbazis);
        }
    }
    JelentesBeallitas b;
    b.bank = &bank;
    b.bankSha256 = std::string(64, 'a');
    const auto j = KeszitSzerverrol(Url("tanar1", "vemsa_regi"), b, error);
    ASSERT_TRUE(j) << error;
    const Jelentes m = Keszit(rs, b);
    EXPECT_EQ(m.tesztek, 6);
    EXPECT_EQ(m.masBankbol, 2);
    EXPECT_EQ(j->masBankbol, 2);
    UgyanazAJelentes(m, *j);
    // Without a bank: one group per file, as the records give them.
    const auto bankok = BankokSzerverrol(Url("tanar1", "vemsa_regi"), {}, error);
    ASSERT_TRUE(bankok) << error;
    const auto want = Bankok(rs, {});
    ASSERT_EQ(bankok->size(), 3u);
    ASSERT_EQ(want.size(), 3u);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ((*bankok)[i].sha256, want[i].sha256);
        EXPECT_EQ((*bankok)[i].utvonal, want[i].utvonal);
        EXPECT_EQ((*bankok)[i].tesztek, want[i].tesztek);
        EXPECT_EQ((*bankok)[i].elso, want[i].elso);
    }
    ASSERT_EQ(Sql("postgres", "DROP DATABASE vemsa_regi"), "");
}

TEST_F(ServerTest, ASchemaNewerThanTheProgramIsLeftAlone) {
    ASSERT_EQ(Sql("postgres", "DROP DATABASE IF EXISTS vemsa_uj"), "");
    ASSERT_EQ(Sql("postgres", "CREATE DATABASE vemsa_uj"), "");
    std::string error;
    ASSERT_TRUE(SzerverInit(Url("postgres", "vemsa_uj"), error)) << error;
    PGconn* c = PQconnectdb(Url("postgres", "vemsa_uj").c_str());
    PQclear(PQexec(c, "UPDATE vemsa.sema SET verzio = 99"));
    PQfinish(c);
    EXPECT_FALSE(SzerverInit(Url("postgres", "vemsa_uj"), error));
    EXPECT_NE(error.find("újabb változata"), std::string::npos) << error;
    EXPECT_EQ(Szam("SELECT verzio FROM vemsa.sema", "vemsa_uj"), 99);
    ASSERT_EQ(Sql("postgres", "DROP DATABASE vemsa_uj"), "");
}

TEST_F(ServerTest, TheToolInitsTheServerAndReadsItLikeAFile) {
    const std::string tool = VEMSA_BANK_TOOL;
    auto run = [&](const std::string& args) {
        return RunShell(tool + " results " + args + " 2>&1");
    };
    EXPECT_EQ(run("init").status, 2);
    const auto withPassword = run("init 'postgresql://postgres:titok@localhost/vemsa'");
    EXPECT_EQ(withPassword.status, 2);
    EXPECT_EQ(withPassword.out.find("titok"), std::string::npos) << withPassword.out;
    const auto init = run("init '" + Url("postgres") + "'");
    EXPECT_EQ(init.status, 0) << init.out;
    EXPECT_NE(init.out.find("vemsa_jelolt"), std::string::npos);

    const Rekord r = Minta("jelolt2", 7);
    EXPECT_EQ(Szerver(Url("jelolt2"), Spool()).Rogzit(r).hova, Iras::Adatbazis);
    const std::string csv = (dir / "k.csv").string();
    const auto out = run("'" + Url("tanar1") + "' --per question -o " + csv);
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_NE(vemsa::test::Slurp(csv).find(r.id + ";"), std::string::npos);
    // A candidate's role is told it may not read, and nothing is written.
    const auto denied = run("'" + Url("jelolt2") + "' -o " + (dir / "j.csv").string());
    EXPECT_EQ(denied.status, 1);
    EXPECT_NE(denied.out.find("permission denied"), std::string::npos) << denied.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "j.csv"));
}

// A record's topics and sums from its questions' right flags, as the program makes them.
void Osszesit(Rekord& r) {
    r.jo = r.ossz = 0;
    for (auto& t : r.temak) {
        t.jo = t.ossz = 0;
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
}

// The server's percentage and grade are the program's, the halves that a double rounding
// decides included.
TEST_F(ServerTest, TheServerScoresAsTheProgramDoes) {
    std::vector<std::pair<int, int>> pairs;
    for (int t = 1; t <= 240; ++t)
        for (int r = 0; r <= t; ++r) pairs.push_back({r, t});
    for (int t : {1000, 4096, 65536, 999999, 2147483647})
        for (int r : {1, 5, t / 200, t / 8, t / 2, t / 3, t - 1, t}) pairs.push_back({r, t});
    std::string rs, ts;
    for (const auto& [r, t] : pairs) {
        rs += (rs.empty() ? "" : ",") + std::to_string(r);
        ts += (ts.empty() ? "" : ",") + std::to_string(t);
    }
    PGconn* c = PQconnectdb(Url("postgres").c_str());
    const std::string q =
        "SELECT vemsa.szazalek(r, t), vemsa.jegy(vemsa.szazalek(r, t)) FROM"
        " unnest('{" +
        rs + "}'::bigint[], '{" + ts + "}'::bigint[]) WITH ORDINALITY u(r, t, i) ORDER BY i";
    PGresult* got = PQexec(c, q.c_str());
    ASSERT_EQ(PQntuples(got), int(pairs.size())) << PQresultErrorMessage(got);
    int wrong = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto [r, t] = pairs[i];
        std::string jegy;
        const int p = vemsa::Szazalek(r, t);
        vemsa::Erdemjegy(p, jegy);
        if ((std::atoi(PQgetvalue(got, int(i), 0)) != p || PQgetvalue(got, int(i), 1) != jegy) &&
            wrong++ < 5)
            ADD_FAILURE() << r << "/" << t << ": " << PQgetvalue(got, int(i), 0) << " "
                          << PQgetvalue(got, int(i), 1) << ", the program: " << p << " " << jegy;
    }
    PQclear(got);
    PQfinish(c);
}

// What no honest program writes is refused with a Hungarian reason that the spool keeps with
// the record: figures its own questions deny, impossible counts, more than the limits allow.
TEST_F(ServerTest, ARecordImpossibleInItselfIsRefused) {
    struct Eset {
        const char* nev;
        std::function<void(Rekord&)> hamisit;
        const char* uzenet;
    };
    const std::string hosszu(4001, 'x');
    const Eset esetek[] = {
        {"all right though a row is wrong",
         [](Rekord& r) {
             r.jo = r.ossz;
             r.szazalek = 100;
             r.jegy = "jeles (5)";
             for (auto& t : r.temak) {
                 t.jo = t.ossz;
                 t.szazalek = 100;
                 t.jegy = "jeles (5)";
             }
         },
         "a kérdései szerint 1/2, 50 %"},
        {"999 of 1",
         [](Rekord& r) {
             r.jo = 999;
             r.ossz = 1;
         },
         "a rekordban 999/1"},
        {"negative", [](Rekord& r) { r.jo = -3; }, "„jo” mezője nem nemnegatív"},
        {"a percentage not the scoring's", [](Rekord& r) { r.szazalek = 66; }, "66 %"},
        {"a grade not the band's", [](Rekord& r) { r.jegy = "jeles (5)"; }, "jeles (5) áll"},
        {"a right flag its ticks deny", [](Rekord& r) { r.kerdesek[0].jo = true; },
         "1. kérdése jónak mondja"},
        {"a question of no topic", [](Rekord& r) { r.kerdesek[0].tema = 5; },
         "témaköre nincs a rekord"},
        {"too many questions",
         [](Rekord& r) {
             r.kerdesek.resize(1001, r.kerdesek[1]);
             Osszesit(r);
         },
         "1001 kérdést"},
        {"a text beyond the limit", [&](Rekord& r) { r.kerdesek[2].szoveg = hosszu; },
         "4001 karakter"},
        {"too many answers", [](Rekord& r) { r.kerdesek[1].valaszok.resize(27); }, "27 válasza"},
        {"a name beyond the limit", [](Rekord& r) { r.nev = std::string(201, 'n'); },
         "„nev” mezője hosszabb"},
    };
    Szerver sz(Url("jelolt1"), Spool());
    std::vector<std::string> varnak;
    for (const Eset& e : esetek) {
        SCOPED_TRACE(e.nev);
        Rekord r = Minta("jelolt1", 500);
        e.hamisit(r);
        const Iras w = sz.Rogzit(r);
        EXPECT_EQ(w.hova, Iras::Spool);
        EXPECT_NE(w.uzenet.find(e.uzenet), std::string::npos) << w.uzenet;
        EXPECT_EQ(w.uzenet.find("ERROR"), std::string::npos) << w.uzenet;
        EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.eredmeny WHERE id = '" + r.id + "'"), 0);
        // A negative count has no spool line that reads back: no program makes one.
        if (r.jo >= 0) varnak.push_back(r.id);
    }
    EXPECT_EQ(sz.Varakozok(), varnak);
    // At the limits, counted in characters, a record is taken.
    Rekord r = Minta("jelolt1", 501);
    r.kerdesek[0].szoveg = std::string(3998, 'x') + "őű";
    r.kerdesek[1].valaszok.resize(26, std::string(500, 'v') + std::string(500, 'w'));
    r.kerdesek.resize(1000, r.kerdesek[1]);
    Osszesit(r);
    const Iras w = Szerver(Url("jelolt1"), (dir / "masik.spool").string()).Rogzit(r);
    EXPECT_EQ(w.hova, Iras::Adatbazis) << w.uzenet;
}

// A bank as a teacher's Vemsa.dat, and records of its questions as the program makes them.
struct RegisztraltBank {
    std::string path, sha;
    Rekord Teszt(const std::string& login, const std::vector<std::string>& jelolt) const {
        vemsa::Bank bank;
        EXPECT_TRUE(vemsa::BeolvasDat(bank, path).ok());
        Rekord r = Minta(login, 900);
        r.bank = path;
        r.bankSha256 = sha;
        r.temak = {{0, "Föld", 0, 0, 0, ""}, {1, "Víz", 0, 0, 0, ""}};
        r.kerdesek.clear();
        for (std::size_t i = 0; i < jelolt.size(); ++i) {
            const vemsa::TKerdesek q = bank.Kerdesek[i];
            KerdesEredmeny k;
            k.tema = q.Tema;
            k.hely = std::int64_t(i) + 1;
            k.hash = KerdesHash(q);
            k.szoveg = "kérdés";
            std::vector<bool> h;
            for (std::size_t a = 0; a < q.ValaszLista.size(); ++a) {
                k.valaszok.push_back(std::string(q.ValaszLista[a]));
                h.push_back(q.Helyes[a] != 0);
            }
            k.helyes = Sorszamok(h);
            k.jelolt = jelolt[i];
            k.jo = k.jelolt == k.helyes;
            r.kerdesek.push_back(std::move(k));
        }
        Osszesit(r);
        return r;
    }
};

class GradingTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(Sql("postgres", "DROP DATABASE IF EXISTS vemsa_regi"), "");
        ASSERT_EQ(Sql("postgres", "CREATE DATABASE vemsa_regi"), "");
        std::string error;
        ASSERT_TRUE(SzerverInit(Url("postgres", "vemsa_regi"), error)) << error;
        bank_.path = (dir / "Vemsa.dat").string();
        const auto kep = vemsa::Kodol(vemsa::test::Source(
            {"Föld", "Víz"},
            {vemsa::test::Q(0, "Melyik a legnagyobb?", {"+Ázsia", "-Európa", "-Afrika"}),
             vemsa::test::Q(0, "Melyik sziget?", {"+Kréta", "-Alpok", "+Izland"}),
             vemsa::test::Q(1, "Melyik folyó?", {"-Balaton", "+Tisza"}),
             vemsa::test::Q(1, "Melyik tenger?", {"+Adria", "-Duna"})}));
        std::ofstream(bank_.path, std::ios::binary).write(kep.data(), std::streamsize(kep.size()));
        bank_.sha = Sha256File(bank_.path, error);
    }
    void TearDown() override {
        if (!pg_.empty()) Sql("postgres", "DROP DATABASE IF EXISTS vemsa_regi");
    }
    static std::string Regi(const std::string& user) { return Url(user, "vemsa_regi"); }
    static vemsa::test::ShellRun Tool(const std::string& args) {
        return RunShell(std::string(VEMSA_BANK_TOOL) + " results " + args + " 2>&1");
    }
    static std::vector<Rekord> Mind() {
        std::string error;
        auto all = SzerverMind(Regi("tanar1"), error);
        EXPECT_EQ(error, "");
        return all;
    }
    static const Rekord* Keres(const std::vector<Rekord>& all, const std::string& id) {
        for (const Rekord& r : all)
            if (r.id == id) return &r;
        ADD_FAILURE() << "not on the server: " << id;
        return nullptr;
    }
    RegisztraltBank bank_;
};

TEST_F(GradingTest, TheServerGradesByTheRegisteredKeysOnly) {
    // Only a teacher registers a bank, and only a teacher reads the keys.
    const auto denied = Tool("bank '" + Regi("jelolt1") + "' " + bank_.path);
    EXPECT_EQ(denied.status, 1);
    EXPECT_NE(denied.out.find("permission denied"), std::string::npos) << denied.out;
    const auto reg = Tool("bank '" + Regi("tanar1") + "' " + bank_.path);
    ASSERT_EQ(reg.status, 0) << reg.out;
    EXPECT_NE(reg.out.find("4 kérdés"), std::string::npos) << reg.out;
    EXPECT_NE(Sql("jelolt1", "SELECT helyes FROM vemsa.bankkerdes").find("permission denied"),
              std::string::npos);
    // Registering again replaces, never doubles.
    ASSERT_EQ(Tool("bank '" + Regi("tanar1") + "' " + bank_.path).status, 0);
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.bankkerdes", "vemsa_regi"), 4);
    EXPECT_EQ(Tool("bank '" + Regi("tanar1") + "' " + (dir / "nincs.dat").string()).status, 1);

    Szerver sz(Regi("jelolt1"), Spool());
    // An honest test: three of four.
    const Rekord becsuletes = bank_.Teszt("jelolt1", {"1", "1,3", "2", "2"});
    ASSERT_EQ(sz.Rogzit(becsuletes).hova, Iras::Adatbazis);
    // The same ticks, the wrong one's key forged to match them: the server's figures stand.
    Rekord hamis = bank_.Teszt("jelolt1", {"1", "1,3", "2", "2"});
    hamis.nev = "Szabó Péter";
    hamis.kerdesek[3].helyes = "2";
    hamis.kerdesek[3].jo = true;
    Osszesit(hamis);
    ASSERT_EQ(hamis.szazalek, 100);
    ASSERT_EQ(sz.Rogzit(hamis).hova, Iras::Adatbazis);
    // A question the bank does not hold, and a bank not registered: kept, marked, not graded.
    Rekord idegen = bank_.Teszt("jelolt1", {"1", "1,3"});
    idegen.kerdesek[1].hash = std::string(64, 'e');
    Rekord masikBank = bank_.Teszt("jelolt1", {"1"});
    masikBank.bankSha256 = std::string(64, 'b');
    ASSERT_EQ(sz.Rogzit(idegen).hova, Iras::Adatbazis);
    ASSERT_EQ(sz.Rogzit(masikBank).hova, Iras::Adatbazis);

    const auto all = Mind();
    const Rekord* a = Keres(all, becsuletes.id);
    const Rekord* h = Keres(all, hamis.id);
    ASSERT_TRUE(a && h);
    EXPECT_EQ(SpoolSor(*a), SpoolSor(becsuletes));
    EXPECT_EQ(a->allapot, "");
    EXPECT_EQ(std::tuple(h->jo, h->ossz, h->szazalek, h->jegy),
              std::tuple(3, 4, 75, std::string("jó (4)")));
    EXPECT_EQ(std::tuple(h->temak[1].jo, h->temak[1].szazalek), std::tuple(1, 50));
    EXPECT_EQ(std::tuple(h->kerdesek[3].helyes, h->kerdesek[3].jo), std::tuple("1", false));
    EXPECT_EQ(Keres(all, idegen.id)->allapot, "nem ellenőrizhető");
    EXPECT_EQ(Keres(all, masikBank.id)->allapot, "nem ellenőrizhető");

    // The report counts the graded two, and the others in a line of their own.
    std::string error;
    const auto j = KeszitSzerverrol(Regi("tanar1"), {}, error);
    ASSERT_TRUE(j) << error;
    EXPECT_EQ(j->tesztek, 2);
    EXPECT_EQ(j->nemEllenorizheto, 2);
    EXPECT_NEAR(j->atlag, 75.0, 1e-9);
    // Nor is a result the server could not grade in its bank's group.
    const auto bankok = BankokSzerverrol(Regi("tanar1"), {}, error);
    ASSERT_TRUE(bankok) << error;
    ASSERT_EQ(bankok->size(), 1u);
    EXPECT_EQ(std::tuple((*bankok)[0].sha256, (*bankok)[0].tesztek),
              std::tuple(bank_.sha, std::int64_t(2)));
    const auto report = Tool("report '" + Regi("tanar1") + "'");
    EXPECT_NE(report.out.find("Kimaradt 2 nem ellenőrizhető eredmény"), std::string::npos)
        << report.out;
    const auto list = Tool("'" + Regi("tanar1") + "'");
    EXPECT_NE(list.out.find("[nem ellenőrizhető]"), std::string::npos) << list.out;
}

// The login, the time and the address are the server's, whatever the record says; the
// exports carry them.
TEST_F(GradingTest, TheServerStampsWhoWhenAndWhere) {
    Rekord r = bank_.Teszt("kovacs", {"1"});
    r.kezdet = "2020-01-01T08:00:00Z";
    ASSERT_EQ(Szerver(Regi("jelolt2"), Spool()).Rogzit(r).hova, Iras::Adatbazis);
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.eredmeny WHERE beiro = 'jelolt2' AND"
                   " rogzitve > now() - interval '1 hour' AND felhasznalo = 'kovacs'",
                   "vemsa_regi"),
              1);
    const std::string csv = (dir / "e.csv").string();
    ASSERT_EQ(Tool("'" + Regi("tanar1") + "' -o " + csv).status, 0);
    const std::string text = vemsa::test::Slurp(csv);
    EXPECT_NE(text.find(";beiro;rogzitve;gep_cim;"), std::string::npos) << text;
    EXPECT_NE(text.find(";jelolt2;"), std::string::npos) << text;
}

// A teacher voids a result with a reason and may take it back; nobody deletes it. The report
// leaves it out and lists it.
TEST_F(GradingTest, ATeacherVoidsAResultAndTakesItBack) {
    ASSERT_EQ(Tool("bank '" + Regi("tanar1") + "' " + bank_.path).status, 0);
    Szerver sz(Regi("jelolt1"), Spool());
    const Rekord a = bank_.Teszt("jelolt1", {"1", "1,3", "2", "1"});
    const Rekord b = bank_.Teszt("jelolt1", {"2", "1,3", "2", "1"});
    ASSERT_EQ(sz.Rogzit(a).hova, Iras::Adatbazis);
    ASSERT_EQ(sz.Rogzit(b).hova, Iras::Adatbazis);
    const std::string url = "'" + Regi("tanar1") + "' ";
    const auto jelolt = Tool("void '" + Regi("jelolt1") + "' " + b.id + " 'puskázott'");
    EXPECT_EQ(jelolt.status, 1);
    EXPECT_NE(jelolt.out.find("permission denied"), std::string::npos) << jelolt.out;
    EXPECT_EQ(Tool("void " + url + b.id + " ''").status, 1);
    EXPECT_EQ(Tool("void " + url + "nincs-ilyen 'puskázott'").status, 1);
    const auto voided = Tool("void " + url + b.id + " 'puskázott'");
    ASSERT_EQ(voided.status, 0) << voided.out;
    const auto twice = Tool("void " + url + b.id + " 'puskázott'");
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.out.find("már érvénytelen"), std::string::npos) << twice.out;
    EXPECT_NE(Sql("tanar1", "DELETE FROM vemsa.eredmeny").find("permission denied"),
              std::string::npos);

    std::string error;
    auto j = KeszitSzerverrol(Regi("tanar1"), {}, error);
    ASSERT_TRUE(j) << error;
    EXPECT_EQ(j->tesztek, 1);
    ASSERT_EQ(j->ervenytelenek.size(), 1u);
    EXPECT_EQ(std::tuple(j->ervenytelenek[0].id, j->ervenytelenek[0].ok, j->ervenytelenek[0].ki),
              std::tuple(b.id, std::string("puskázott"), std::string("tanar1")));
    EXPECT_EQ(Keres(Mind(), b.id)->allapot, "érvénytelen: puskázott");
    const auto report = Tool("report " + url);
    EXPECT_NE(report.out.find("Kimaradt 1 érvénytelenített eredmény"), std::string::npos)
        << report.out;
    EXPECT_NE(report.out.find("puskázott"), std::string::npos) << report.out;

    ASSERT_EQ(Tool("unvoid " + url + b.id + " 'tévedés volt'").status, 0);
    j = KeszitSzerverrol(Regi("tanar1"), {}, error);
    ASSERT_TRUE(j) << error;
    EXPECT_EQ(j->tesztek, 2);
    EXPECT_TRUE(j->ervenytelenek.empty());
    EXPECT_EQ(Szam("SELECT count(*) FROM vemsa.ervenytelenites WHERE eredmeny = '" + b.id +
                       "' AND ki = 'tanar1'",
                   "vemsa_regi"),
              2);
}

// A line added to the spool with a checksum made again is a record like any: refused when
// impossible, graded by the registered keys otherwise.
TEST_F(GradingTest, TheSpoolIsNoWayRound) {
    ASSERT_EQ(Tool("bank '" + Regi("tanar1") + "' " + bank_.path).status, 0);
    Rekord lehetetlen = bank_.Teszt("jelolt1", {"1", "1,3", "2", "2"});
    lehetetlen.jo = lehetetlen.ossz;
    lehetetlen.szazalek = 100;
    lehetetlen.jegy = "jeles (5)";
    Rekord hamis = bank_.Teszt("jelolt1", {"1", "1,3", "2", "2"});
    hamis.kerdesek[3].helyes = "2";
    hamis.kerdesek[3].jo = true;
    Osszesit(hamis);
    std::string error;
    ASSERT_TRUE(SpoolHozzafuz(Spool(), lehetetlen, error)) << error;
    ASSERT_TRUE(SpoolHozzafuz(Spool(), hamis, error)) << error;
    // The program's start sends the spool.
    Szerver sz(Regi("jelolt1"), Spool());
    EXPECT_EQ(sz.Bevesz(), 0);
    EXPECT_EQ(sz.Varakozok(), std::vector<std::string>{lehetetlen.id});
    const std::vector<Rekord> mind = Mind();
    const Rekord* h = Keres(mind, hamis.id);
    ASSERT_TRUE(h);
    EXPECT_EQ(std::tuple(h->jo, h->szazalek), std::tuple(3, 75));
}

// One login writes so many results an hour; the rest wait in the spool, and the refusal is in
// the server's log.
TEST_F(GradingTest, AFloodFromOneLoginIsRefused) {
    PGconn* c = PQconnectdb(Url("postgres", "vemsa_regi").c_str());
    PQclear(PQexec(c, "UPDATE vemsa.beallitas SET iras_per_ora = 3"));
    PQfinish(c);
    Szerver sz(Regi("jelolt2"), Spool());
    std::vector<Rekord> rs;
    for (int i = 0; i < 3; ++i) {
        rs.push_back(bank_.Teszt("jelolt2", {"1"}));
        ASSERT_EQ(sz.Rogzit(rs.back()).hova, Iras::Adatbazis);
    }
    const Iras w = sz.Rogzit(bank_.Teszt("jelolt2", {"1"}));
    EXPECT_EQ(w.hova, Iras::Spool);
    EXPECT_NE(w.uzenet.find("az elmúlt órában már 3 eredményt írt"), std::string::npos) << w.uzenet;
    // A record already there is not a new write; another login writes on.
    EXPECT_EQ(Szerver(Regi("jelolt2"), (dir / "b.spool").string()).Rogzit(rs[0]).hova,
              Iras::Adatbazis);
    EXPECT_EQ(Szerver(Regi("jelolt1"), (dir / "c.spool").string())
                  .Rogzit(bank_.Teszt("jelolt1", {"1"}))
                  .hova,
              Iras::Adatbazis);

    // Sessions of one login writing at once are held to the same limit, not each to its own.
    c = PQconnectdb(Url("postgres", "vemsa_regi").c_str());
    PQclear(PQexec(c, "UPDATE vemsa.beallitas SET iras_per_ora = 6"));
    std::vector<Rekord> egyszerre;
    for (int i = 0; i < 16; ++i) egyszerre.push_back(bank_.Teszt("jelolt1", {"1"}));
    std::vector<std::thread> irok;
    for (int t = 0; t < 8; ++t)
        irok.emplace_back([&, t] {
            Szerver p(Regi("jelolt1"), (dir / ("p" + std::to_string(t) + ".spool")).string());
            for (int i = 0; i < 2; ++i) p.Rogzit(egyszerre[std::size_t(t * 2 + i)]);
        });
    for (auto& t : irok) t.join();
    PGresult* n = PQexec(c, "SELECT count(*) FROM vemsa.eredmeny WHERE beiro = 'jelolt1'");
    EXPECT_STREQ(PQgetvalue(n, 0, 0), "6");
    PQclear(n);
    PQfinish(c);
}

}  // namespace
