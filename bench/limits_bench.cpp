// Banks that load but hold more than a candidate can read, through the real windows on the
// offscreen platform: the setup window opened on the bank, Start with the question window
// shown, the evaluation painted. Beside each, what the windows used to do with such a bank,
// measured in the same run: every answer put in the list and whole texts put in the
// widgets (the 10^6 answers and the 35 MB answer are left out of that: minutes each).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <memory>

#include "bank/limits.h"
#include "bank/writer.h"
#include "bench/ket_ablak.h"
#include "candidate/text.h"
#include "controls/bar_chart.h"
#include "controls/list_box.h"
#include "controls/masked_edit.h"

namespace {

using vemsa::bench::NoBoxes;

// The shapes of the hostile banks, each a single question.
enum Shape { Answers1e5, Answers1e6, LongAnswer, LongQuestion, LongTopic };

vemsa::Forras Make(Shape s) {
    vemsa::Forras f;
    f.temak.push_back({s == LongTopic ? std::string(12'000'000, 't') : "T", 0});
    vemsa::ForrasKerdes q{0, s == LongQuestion ? std::string(50'000'000, 'k') : "K", {}};
    const std::size_t n = s == Answers1e5 ? 100'000 : s == Answers1e6 ? 1'000'000 : 2;
    for (std::size_t i = 0; i < n; ++i) q.valaszok.push_back({i == 0, "v" + std::to_string(i)});
    if (s == LongAnswer) q.valaszok[1].szoveg = std::string(35'000'000, 'a');
    f.kerdesek.push_back(std::move(q));
    f.SzamolDb();
    return f;
}

struct Written {
    QTemporaryDir dir;
    vemsa::Forras bank;
};

Written& File(Shape s) {
    static std::unique_ptr<Written> files[5];
    if (!files[s]) {
        files[s] = std::make_unique<Written>();
        files[s]->bank = Make(s);
        std::ofstream(files[s]->dir.filePath("Vemsa.dat").toStdString(), std::ios::binary)
            << vemsa::Kodol(files[s]->bank);
    }
    return *files[s];
}

// The program as it runs on the bank: opened, Start, the question shown, evaluated.
void BM_Program(benchmark::State& state) {
    const auto shape = Shape(state.range(0));
    Written& w = File(shape);
    for (auto _ : state) {
        vemsa::Bank bank;
        vemsa::Beallitasok st;
        NoBoxes uz;
        auto setup =
            std::make_unique<vemsa::TVemsa0>(bank, st, uz, w.dir.path().toStdString() + "/");
        auto quiz = std::make_unique<vemsa::TKerdes>(
            bank, st, [&] { return setup->TemaKivalasztas(); }, uz, setup.get());
        setup->show();
        QApplication::processEvents();
        setup->KerdesMutat = [&] {
            quiz->show();
            QApplication::processEvents();
            quiz->KiertB->setEnabled(true);
            quiz->KiertBClick(quiz->Timer1);
            QImage img(quiz->Chart->size().expandedTo(QSize(600, 300)), QImage::Format_RGB32);
            quiz->Chart->render(&img);
            QApplication::processEvents();
            quiz->hide();
        };
        setup->StartGClick();
        benchmark::DoNotOptimize(bank.SorsoltDb);
        quiz.reset();
        setup.reset();
    }
}

// What the windows used to do with the same bank: each text whole, every answer listed.
void BM_WholeTexts(benchmark::State& state) {
    const auto shape = Shape(state.range(0));
    const vemsa::Forras& f = File(shape).bank;
    for (auto _ : state) {
        vemsa::controls::TListBox topics, answers;
        QPlainTextEdit text;
        topics.SetItems({vemsa::candidate::FromBank(f.temak[0].nev)});
        text.setPlainText(vemsa::candidate::FromBank(f.kerdesek[0].szoveg));
        QStringList list;
        for (const auto& v : f.kerdesek[0].valaszok) list << vemsa::candidate::FromBank(v.szoveg);
        answers.SetItems(list);
        topics.show();
        text.show();
        answers.show();
        QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BM_Program)
    ->DenseRange(Answers1e5, LongTopic)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WholeTexts)
    ->Arg(Answers1e5)
    ->Arg(LongQuestion)
    ->Arg(LongTopic)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
