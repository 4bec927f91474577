// The results' costs on the offscreen platform: the evaluation of a 999-question test
// through the real windows with recording on beside the same with recording off (the
// difference is what recording adds), "Eredményeim" opened on 10 000 recorded tests, and
// the result sheet of 999 questions painted page by page as the print preview paints it.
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
#include "controls/dialogs.h"
#include "quiz/kerdes.h"
#include "results_ui/eredmenyeim.h"
#include "results_ui/lap.h"
#include "results_ui/rogzites.h"
#include "setup/vemsa0.h"

namespace {

class NoBoxes : public vemsa::controls::Uzenetek {
  public:
    bool Kerdes(QWidget*, const QString&, const QString&) override { return true; }
    void Hiba(QWidget*, const QString&, const QString& text) override {
        throw std::runtime_error(text.toStdString());
    }
};

// Both windows on a bank of 10 000 questions in 10 topics, recording into a fresh folder or not.
struct Program {
    QTemporaryDir dir;
    vemsa::Bank bank;
    vemsa::Beallitasok st;
    NoBoxes uz;
    std::unique_ptr<vemsa::TVemsa0> setup;
    std::unique_ptr<vemsa::TKerdes> quiz;
    std::unique_ptr<vemsa::eredmeny::Rogzites> rogzites;

    explicit Program(bool record) {
        vemsa::Forras f;
        for (int t = 0; t < 10; ++t) f.temak.push_back({"T\xE9mak\xF6r " + std::to_string(t), 0});
        for (int i = 0; i < 10000; ++i)
            f.kerdesek.push_back({i % 10,
                                  "K\xE9rd\xE9s " + std::to_string(i) + std::string(80, 'x'),
                                  {{1, "igen" + std::string(36, 'y')},
                                   {0, "nem"},
                                   {0, "tal\xE1n"},
                                   {1, "n\xE9ha"}}});
        f.SzamolDb();
        const std::string path = dir.filePath("Vemsa.dat").toStdString();
        std::ofstream(path, std::ios::binary) << vemsa::Kodol(f);
        setup = std::make_unique<vemsa::TVemsa0>(bank, st, uz, dir.path().toStdString() + "/");
        quiz = std::make_unique<vemsa::TKerdes>(
            bank, st, [this] { return setup->TemaKivalasztas(); }, uz, setup.get());
        setup->KerdesMutat = [] {};
        rogzites = std::make_unique<vemsa::eredmeny::Rogzites>(
            vemsa::results::Hely{!record, dir.filePath("e/eredmenyek.sqlite").toStdString()});
        rogzites->BankFajl(path);
        vemsa::eredmeny::Bekot(*setup, *quiz, bank, st, *rogzites);
        setup->show();
        setup->MindgClick();
        st.KerdesDb = 999;
        st.VanIdokorlat = false;
        vemsa::Sorsol(bank, 999, setup->TemaKivalasztas());
        quiz->show();
    }
};

void Evaluate(benchmark::State& state, bool record) {
    Program p(record);
    for (auto _ : state) {
        // Each evaluation a test of its own, as after Start.
        p.rogzites->Kezd("Kezd\xC5\x91", 0);
        p.quiz->KiertB->setEnabled(true);
        p.quiz->KiertBClick(p.quiz->Timer1);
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
        vemsa::results::Tar tar(path);
        vemsa::results::Rekord r;
        r.id = "t0";
        r.kezdet = r.veg = "2026-01-01T08:00:00Z";
        r.felhasznalo = "kati";
        r.bank = "/usr/lib/vemsa/Vemsa.dat";
        r.szint = "Kezdő";
        for (int t = 0; t < 5; ++t)
            r.temak.push_back({t, "Témakör " + std::to_string(t), 2, 4, 50, "elégséges (2)"});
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
    sqlite3_exec(
        db,
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)"
        " INSERT INTO eredmeny SELECT 't' || i, datetime(kezdet, '+' || i || ' minutes'), veg,"
        " felhasznalo, nev, gep, bank, bank_sha256, szint, idokorlat_perc, ido_mp, lejart, jo,"
        " ossz, abs(random()) % 101, jegy, temak FROM eredmeny, n WHERE id = 't0';"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)"
        " INSERT INTO tema SELECT 't' || i, sorszam, tema, nev, jo, ossz, abs(random()) % 101,"
        " jegy FROM tema, n WHERE eredmeny = 't0';"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)"
        " INSERT INTO kerdes SELECT 't' || i, sorszam, tema, hely, hash, szoveg, jelolt, helyes,"
        " jo FROM kerdes, n WHERE eredmeny = 't0';"
        "COMMIT;",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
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
        benchmark::DoNotOptimize(tar.Lista("kati").size() + tar.Haladas("kati").size());
    }
}

void BM_Sheet999(benchmark::State& state) {
    vemsa::results::Rekord r;
    r.kezdet = r.veg = "2026-01-01T08:00:00Z";
    r.nev = "Kovács Katalin";
    for (int t = 0; t < 10; ++t)
        r.temak.push_back({t, "Témakör " + std::to_string(t), 50, 100, 50, "elégséges (2)"});
    for (int q = 0; q < 999; ++q)
        r.kerdesek.push_back({q % 10,
                              q + 1,
                              std::string(64, 'a'),
                              "Kérdés " + std::to_string(q) + ": " + std::string(80, 'x'),
                              {"igen" + std::string(36, 'y'), "nem", "talán", "néha"},
                              "1,4",
                              "1,4",
                              true});
    const vemsa::eredmeny::Lap lap(r);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter w(dir.filePath("lap.pdf"));
        w.setPageSize(QPageSize(QPageSize::A4));
        pages = lap.Rajzol(w);
    }
    state.counters["pages"] = pages;
}

}  // namespace

BENCHMARK(BM_Evaluate999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Evaluate999Recorded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyResults10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyResults10000Queries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sheet999)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type >= QtCriticalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
