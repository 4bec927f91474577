// Start and the evaluation through the real windows on a bank of a million questions in a
// thousand topics, every topic selected, on the offscreen platform. Each is shown beside a
// floor measured in the same run: the drawing and the evaluation's arithmetic with the
// selection in a plain vector, which no window can beat. The way the windows used to read
// the selection, asking the topic list once per question, is measured beside them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <memory>

#include "bank/drawing.h"
#include "bank/scoring.h"
#include "bank/writer.h"
#include "bench/ket_ablak.h"
#include "controls/bar_chart.h"
#include "controls/list_box.h"
#include "controls/masked_edit.h"

namespace {

constexpr int kTopics = 1000;
constexpr int kQuestions = 1000000;

// The program as it runs: both windows on a bank file written once.
struct Program : vemsa::bench::KetAblak {
    Program() : KetAblak(Questions()) { setup->show(); }

    static vemsa::Forras Questions() {
        vemsa::Forras f;
        for (int t = 0; t < kTopics; ++t)
            f.temak.push_back({"T\xE9mak\xF6r " + std::to_string(t), 0});
        f.kerdesek.reserve(kQuestions);
        for (int i = 0; i < kQuestions; ++i)
            f.kerdesek.push_back(
                {i % kTopics, "K\xE9rd\xE9s " + std::to_string(i), {{1, "igen"}, {0, "nem"}}});
        f.SzamolDb();
        return f;
    }
};

Program& Prog() {
    static Program p;
    return p;
}

// Start as Alt+S runs it, custom level of 1000 questions: the drawing through the topic
// list, then the question window shown with its first question, and closed again.
void BM_Start(benchmark::State& state) {
    Program& p = Prog();
    p.setup->Szint->setCurrentWidget(p.setup->Hangolas);
    p.setup->KerdME->SetFieldText("999");
    p.setup->KerdesMutat = [&p] {
        p.quiz->show();
        QApplication::processEvents();
        p.quiz->hide();
    };
    for (auto _ : state) {
        p.setup->StartGClick();
        benchmark::DoNotOptimize(p.bank.Sorsolt.data());
    }
    state.counters["questions"] = double(p.bank.KerdesekDb);
    state.counters["drawn"] = double(p.bank.SorsoltDb);
}

// The drawing alone, from a selection in a plain vector.
void BM_StartFloor(benchmark::State& state) {
    Program& p = Prog();
    const vemsa::Kivalasztas all(std::vector<bool>(kTopics, true));
    for (auto _ : state) {
        vemsa::Sorsol(p.bank, 999, all);
        benchmark::DoNotOptimize(p.bank.Sorsolt.data());
    }
}

// What the drawing used to cost: the topic list asked once per question, its topics
// selected one by one as the window used to select them (one selection range each).
void BM_ListPerQuestion(benchmark::State& state) {
    Program& p = Prog();
    vemsa::controls::TListBox list;
    QStringList names;
    for (int t = 0; t < kTopics; ++t) names << QString::number(t);
    list.SetItems(names);
    for (int t = 0; t < kTopics; ++t) list.SetSelected(t, true);
    for (auto _ : state) {
        std::int64_t selected = 0;
        for (const vemsa::TKerdesek& q : p.bank.Kerdesek) selected += list.Selected(q.Tema);
        benchmark::DoNotOptimize(selected);
    }
}

// The evaluation with every topic selected, by the countdown (no question box), and the
// chart painted once, as the screen shows it.
void BM_Evaluate(benchmark::State& state) {
    Program& p = Prog();
    p.st.KerdesDb = 999;
    p.st.VanIdokorlat = false;
    vemsa::Sorsol(p.bank, 999, p.setup->TemaKivalasztas());
    p.quiz->show();
    QImage img(p.quiz->Chart->size().expandedTo(QSize(600, 300)), QImage::Format_RGB32);
    for (auto _ : state) {
        p.quiz->KiertB->setEnabled(true);
        p.quiz->KiertBClick(p.quiz->Timer1);
        p.quiz->Chart->render(&img);
        QApplication::processEvents();
    }
    p.quiz->hide();
    state.counters["bars"] = double(p.quiz->Chart->OszlopDb());
}

// The evaluation's arithmetic alone.
void BM_EvaluateFloor(benchmark::State& state) {
    Program& p = Prog();
    const vemsa::Kivalasztas all(std::vector<bool>(kTopics, true));
    for (auto _ : state) benchmark::DoNotOptimize(vemsa::Ertekel(p.bank, all).osszesen.szazalek);
}

}  // namespace

BENCHMARK(BM_StartFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPerQuestion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EvaluateFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Evaluate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on what it cannot do would bury the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type >= QtCriticalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
