// The results' costs on the offscreen platform: the evaluation of a 999-question test
// through the real windows with recording on beside the same with recording off (the
// difference is what recording adds), "Eredményeim" opened on 10 000 recorded tests, and
// the result sheet of 999 questions painted page by page as the print preview paints it, and
// the teacher's report over 10^5 recorded tests of 50 questions.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <memory>

#include "bank/drawing.h"
#include "bank/writer.h"
#include "bench/ket_ablak.h"
#include "results/jelentes.h"
#include "results_ui/eredmenyeim.h"
#include "results_ui/lap.h"
#include "results_ui/rogzites.h"

namespace {

// Both windows on a bank of 10 000 questions in 10 topics, recording into a fresh folder or not.
struct Program : vemsa::bench::KetAblak {
    // Belongs to the derived struct, so it is released before the windows and the temporary folder
    // of KetAblak, where its database lies.
    std::unique_ptr<vemsa::eredmeny::Rogzites> rogzites;

    // KetAblak has written the bank file and made both windows before this body runs; what is left
    // is to attach the recorder and bring the program to the point where a test can be evaluated.
    explicit Program(bool record) : KetAblak(Questions()) {
        // Does nothing, as the question window is shown directly at the end of this constructor.
        setup->KerdesMutat = [] {};
        // The first field is the opposite of record, so Program(false) passes true; the path is
        // passed either way.
        rogzites = std::make_unique<vemsa::eredmeny::Rogzites>(
            vemsa::results::Hely{!record, dir.filePath("e/eredmenyek.sqlite").toStdString()});
        rogzites->BankFajl(BankFajl());
        vemsa::eredmeny::Bekot(*setup, *quiz, bank, st, *rogzites);
        setup->show();
        // Has to come before the drawing below, which takes its topics from this window's
        // selection.
        setup->MindgClick();
        st.KerdesDb = 999;
        st.VanIdokorlat = false;
        // Drawn directly instead of through Start, with the same 999 as st.KerdesDb; change the
        // two together.
        vemsa::Sorsol(bank, 999, setup->TemaKivalasztas());
        quiz->show();
    }

    // Static because it runs as the argument of the base constructor, before any member of Program
    // exists. The accented letters are single bytes (E9 for é), not UTF-8 as in the results' texts
    // further down.
    static vemsa::Forras Questions() {
        vemsa::Forras f;
        for (int t = 0; t < 10; ++t) f.temak.push_back({"T\xE9mak\xF6r " + std::to_string(t), 0});
        // i % 10 spreads the 10 000 questions evenly, a thousand to each topic. The answers
        // flagged 1 are the first and the fourth.
        for (int i = 0; i < 10000; ++i)
            f.kerdesek.push_back({i % 10,
                                  "K\xE9rd\xE9s " + std::to_string(i) + std::string(80, 'x'),
                                  {{1, "igen" + std::string(36, 'y')},
                                   {0, "nem"},
                                   {0, "tal\xE1n"},
                                   {1, "n\xE9ha"}}});
        f.SzamolDb();
        return f;
    }
};

// Shared by the two benchmarks below, so that they differ only in the flag. Writing the bank,
// making the windows and drawing the questions happen before the loop and are not timed.
void Evaluate(benchmark::State& state, bool record) {
    Program p(record);
    for (auto _ : state) {
        // Each evaluation a test of its own, as after Start.
        p.rogzites->Kezd("Kezd\xC5\x91", 0);
        p.quiz->KiertB->setEnabled(true);
        // The timer is passed as the sender, as when the countdown runs out, so no question box
        // comes up inside the timed loop.
        p.quiz->KiertBClick(p.quiz->Timer1);
        // Inside the loop, so the repaints that the evaluation has queued are part of its time.
        QApplication::processEvents();
    }
    p.quiz->hide();
}
void BM_Evaluate999(benchmark::State& state) {
    Evaluate(state, false);
}
void BM_Evaluate999Recorded(benchmark::State& state) {
    Evaluate(state, true);
}

// A database of 10 000 tests of 20 questions in 5 topics: one recorded, the rest copied in SQL.
std::string TenThousand(const QTemporaryDir& dir) {
    const std::string path = dir.filePath("10000.sqlite").toStdString();
    {
        // Opening the store on a new path makes the tables that the SQL below fills. The inner
        // block closes it before the file is opened a second time.
        vemsa::results::Tar tar(path);
        vemsa::results::Rekord r;
        // The copying SQL finds its source by this id; the copies become t1 to t9999.
        r.id = "t0";
        r.kezdet = r.veg = "2026-01-01T08:00:00Z";
        r.felhasznalo = "kati";
        r.bank = "/usr/lib/vemsa/Vemsa.dat";
        r.szint = "Kezdő";
        for (int t = 0; t < 5; ++t)
            r.temak.push_back({t, "Témakör " + std::to_string(t), 2, 4, 50, "elégséges (2)"});
        // q % 5 gives each of the five topics 4 questions, the total entered for it above.
        for (int q = 0; q < 20; ++q)
            r.kerdesek.push_back({q % 5,
                                  q + 1,
                                  std::string(64, 'a'),
                                  "Kérdés",
                                  {"a", "b", "c", "d"},
                                  "1",
                                  "1",
                                  true});
        tar.Rogzit(r);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // n counts from 1 to 9999, which with t0 makes 10 000 tests, each a minute later than the one
    // before and with a random percentage from 0 to 100. Values are matched to columns by
    // position, so a change to the tables' columns has to be followed here. No rows are added to
    // valasz.
    sqlite3_exec(
        db,
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)"
        " INSERT INTO eredmeny SELECT 't' || i, datetime(kezdet, '+' || i || ' minutes'), veg,"
        " felhasznalo, nev, gep, bank, bank_sha256, szint, idokorlat_perc, ido_mp, lejart, jo,"
        " ossz, abs(random()) % 101, jegy, temak, valaszok, szunet_mp FROM eredmeny, n"
        " WHERE id = 't0';"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)"
        " INSERT INTO tema SELECT 't' || i, sorszam, tema, nev, jo, ossz, abs(random()) % 101,"
        " jegy FROM tema, n WHERE eredmeny = 't0';"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)"
        " INSERT INTO kerdes SELECT 't' || i, sorszam, tema, hely, hash, szoveg, jelolt, helyes,"
        " jo FROM kerdes, n WHERE eredmeny = 't0';"
        "COMMIT;",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The temporary folder is deleted with its QTemporaryDir, so this is how to keep the database
    // for a look. QFile::copy does not overwrite: a file already at that path stays as it was.
    if (const char* keep = std::getenv("VEMSA_KEEP_DB"))
        QFile::copy(QString::fromStdString(path), keep);
    return path;
}

void BM_MyResults10000(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = TenThousand(dir);
    for (auto _ : state) {
        // Opening the store is part of opening the window.
        vemsa::results::Tar tar(path);
        // Holds a pointer to tar; declared after it, so destroyed first. The copies keep the user
        // of t0, so all 10 000 tests are kati's.
        vemsa::eredmeny::TEredmenyeim w(&tar, "kati");
        w.show();
        QApplication::processEvents();
        state.counters["tests"] = double(w.Lista->model()->rowCount());
    }
}

// The window's reading alone: the list and the progress points.
void BM_MyResults10000Queries(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = TenThousand(dir);
    for (auto _ : state) {
        vemsa::results::Tar tar(path);
        // Using both sizes keeps either reading from being optimised away. The store is opened
        // anew in each pass, so that is in the time too.
        benchmark::DoNotOptimize(tar.Lista("kati").size() + tar.Haladas("kati").size());
    }
}

void BM_Sheet999(benchmark::State& state) {
    vemsa::results::Rekord r;
    r.kezdet = r.veg = "2026-01-01T08:00:00Z";
    r.nev = "Kovács Katalin";
    for (int t = 0; t < 10; ++t)
        r.temak.push_back({t, "Témakör " + std::to_string(t), 50, 100, 50, "elégséges (2)"});
    // Text lengths match the questions of Program above, so the sheet is about what a recorded
    // 999-question test would give.
    for (int q = 0; q < 999; ++q)
        r.kerdesek.push_back({q % 10,
                              q + 1,
                              std::string(64, 'a'),
                              "Kérdés " + std::to_string(q) + ": " + std::string(80, 'x'),
                              {"igen" + std::string(36, 'y'), "nem", "talán", "néha"},
                              "1,4",
                              "1,4",
                              true});
    // Made once, outside the loop: what is timed is the drawing and the PDF writer, not the
    // building of the record or of this object.
    const vemsa::eredmeny::Lap lap(r);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        // A new writer for each pass writes the same file over again, so pages do not pile up from
        // one pass to the next.
        QPdfWriter w(dir.filePath("lap.pdf"));
        w.setPageSize(QPageSize(QPageSize::A4));
        pages = lap.Rajzol(w);
    }
    state.counters["pages"] = pages;
}

// 10^5 tests of 50 questions each, drawn from a bank of 500 in 10 topics, each candidate
// right with a chance of their own (30-89 %). The answers' texts are stored only where each
// question first appears: the report reads them there, once per question, by key.
std::string HundredThousand(const QTemporaryDir& dir) {
    // A path to a ready database saves building it: if the file exists it is used as it stands,
    // otherwise the new one is copied there at the end. After a change to the SQL below, delete
    // the old file or it will go on being used.
    if (const char* reuse = std::getenv("VEMSA_REPORT_DB")) {
        if (QFile::exists(reuse)) return reuse;
    }
    const std::string path = dir.filePath("100000.sqlite").toStdString();
    {
        // This one test is recorded only to have the store make its tables; the SQL deletes its
        // rows from eredmeny, tema and kerdes before filling them.
        vemsa::results::Tar tar(path);
        vemsa::results::Rekord r;
        r.id = "t000000";
        r.kezdet = r.veg = "2026-01-01T08:00:00Z";
        r.felhasznalo = "u0";
        r.bank = "/usr/lib/vemsa/Vemsa.dat";
        r.szint = "Kezdő";
        for (int q = 0; q < 50; ++q)
            r.kerdesek.push_back({q / 5,
                                  q + 1,
                                  std::string(63, '0') + char('a' + q % 26),
                                  "Kérdés",
                                  {"a", "b", "c", "d"},
                                  "1",
                                  "1",
                                  true});
        tar.Rogzit(r);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* err = nullptr;
    // For test i and place j, h is the question, 1 to 500, and (h - 1) / 50 its topic. Test 1,
    // place 2: (37 + 22) % 500 + 1 = 60, topic 1, right with a chance of 30 + 1 = 31 %, otherwise
    // marked 2 + 60 % 3 = 2. No question repeats within a test, as 11 and 500 share no factor. Ids
    // are zero-padded so that min() finds the earliest test. Topics and totals are summed from
    // kerdes, so it is filled first; szazalek needs its own UPDATE, since one statement would read
    // the old jo.
    sqlite3_exec(
        db,
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
        "DELETE FROM eredmeny; DELETE FROM tema; DELETE FROM kerdes;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)"
        " INSERT INTO eredmeny SELECT printf('t%06d', i),"
        " strftime('%Y-%m-%dT%H:%M:%SZ', '2026-01-01', '+' || i || ' minutes'), '',"
        " 'u' || (i % 3000), 'Jelölt ' || (i % 3000), 'gep', '/usr/lib/vemsa/Vemsa.dat', '',"
        " 'Kezdő', 0, 600, 0, 0, 50, 0, '', '', NULL, 0 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999),"
        " s(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM s WHERE j < 50),"
        " x AS (SELECT i, j, ((i * 37 + j * 11) % 500) + 1 AS h,"
        "  abs(random()) % 100 < 30 + (i % 3000) % 60 AS ok FROM n, s)"
        " INSERT INTO kerdes SELECT printf('t%06d', i), j, (h - 1) / 50, h,"
        " printf('%064d', h), 'Kérdés ' || h || ' ' || substr(hex(zeroblob(40)), 1, 80),"
        " CASE WHEN ok THEN '1' ELSE CAST(2 + h % 3 AS TEXT) END, '1', ok FROM x;"
        "INSERT OR IGNORE INTO valasz SELECT k.eredmeny, k.sorszam, a.k, 'válasz ' || a.k"
        " FROM (SELECT min(eredmeny) AS e, hash FROM kerdes GROUP BY hash) f"
        " JOIN kerdes k ON k.eredmeny = f.e AND k.hash = f.hash,"
        " (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) a;"
        "INSERT INTO tema SELECT eredmeny, tema + 1, tema, 'Témakör ' || tema, sum(jo), count(*),"
        " sum(jo) * 100 / count(*), '' FROM kerdes GROUP BY eredmeny, tema;"
        "UPDATE eredmeny SET jo = (SELECT sum(jo) FROM kerdes WHERE eredmeny = id);"
        "UPDATE eredmeny SET szazalek = jo * 2, valaszok = (SELECT group_concat(hash || '/' ||"
        " tema || '/' || hely || '/' || jo || '/' || jelolt, ';') || ';' FROM kerdes"
        " WHERE eredmeny = id);"
        "COMMIT;",
        nullptr, nullptr, &err);
    // sqlite3_exec stops at the first statement that fails and puts its message here; err stays
    // null on success, which sqlite3_free accepts.
    if (err) std::fprintf(stderr, "%s\n", err);
    sqlite3_free(err);
    sqlite3_close(db);
    // Reached only when no file was there to reuse. The copy waits until the connection is closed,
    // so that the file is complete.
    if (const char* keep = std::getenv("VEMSA_REPORT_DB"))
        QFile::copy(QString::fromStdString(path), keep);
    return path;
}

void BM_Report100000x50(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = HundredThousand(dir);
    for (auto _ : state) {
        std::string error;
        const auto j = vemsa::results::KeszitFajlbol(path, {}, error);
        // The count is checked as well as the result, so a database left incomplete, or a reused
        // file of another size, is reported as an error and not as a fast time. j is tested first
        // because it may be empty.
        if (!j || j->tesztek != 100000) {
            state.SkipWithError(j ? "the database was not built" : error.c_str());
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        state.counters["tests"] = double(j->tesztek);
        state.counters["questions"] = double(j->kerdesek.size());
    }
}

}  // namespace

BENCHMARK(BM_Evaluate999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Evaluate999Recorded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyResults10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyResults10000Queries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet999)->Unit(benchmark::kMillisecond);
// Processor time is taken for the whole process, so work on other threads counts as well, while
// elapsed time decides how many iterations are run.
BENCHMARK(BM_Report100000x50)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so this has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Debug messages and warnings are dropped to keep the table readable; critical and fatal ones
    // still reach stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type >= QtCriticalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    // Widgets need a live QApplication, so it is made before the benchmarks run and outlives them
    // all.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
