// How long the editor's window stops answering while it opens, saves and searches a large
// bank: the longest gap between ticks of a 10 ms timer on the window's thread, beside the
// step's own time. Then the bank is opened again over the one in the window, and added to
// itself.
//   editor_gap_bench async BANK OUT WORD   the window's own commands (work off its thread)
//   editor_gap_bench sync BANK OUT WORD    the same work called on the window's thread, as
//                                          the window did it before
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/indulas.h"
#include "editor/ablak.h"
#include "editor/csoportos.h"
#include "editor/fajl.h"
#include "editor/modellek.h"
#include "tests/fake_dialogs.h"

namespace {

// Any error box ends the run: a timing of a failed step means nothing.
struct Silent : vemsa::test::FakeParbeszedekT<vemsa::editor::Parbeszedek> {
    Silent() {
        mentes = Valasz::Elvetes;
        hibanal = [](const QString& text) {
            std::fprintf(stderr, "editor_gap_bench: %s\n", text.toUtf8().constData());
            std::exit(1);
        };
    }
};

// Lets the event loop run for a moment: the tick after a step sees the gap it made.
void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    vemsa::app::NagyLapokkal(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5 || (args[1] != "async" && args[1] != "sync")) {
        std::fprintf(stderr, "usage: editor_gap_bench async|sync BANK OUT WORD\n");
        return 2;
    }
    const bool sync = args[1] == "sync";
    Silent silent;
    vemsa::editor::Szerkeszto w(silent);
    w.show();

    QElapsedTimer tick;
    qint64 gap = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { gap = std::max(gap, tick.restart()); });
    tick.start();
    timer.start(10);
    Idle(100);

    QTextStream out(stdout);
    auto step = [&](const char* name, auto&& fn) {
        Idle(50);
        gap = 0;
        QElapsedTimer t;
        t.start();
        fn();
        const qint64 ms = t.elapsed();
        Idle(50);
        out << name << "_ms " << ms << "\n" << name << "_gap_ms " << gap << "\n";
        out.flush();
    };
    auto open = [&] {
        if (!sync) {
            if (!w.Megnyitas(args[2])) std::exit(1);
            return;
        }
        auto m = vemsa::editor::Megnyit(args[2]);
        if (!m.ok) std::exit(1);
        w.dokumentum().Csere(std::move(m.bank));
        w.Mutasd({});
    };
    step("open", open);
    step("save", [&] {
        if (!sync) {
            if (!w.MentesMaskent(args[3])) std::exit(1);
            return;
        }
        if (!vemsa::editor::Ment(w.dokumentum().bank(), args[3]).ok) std::exit(1);
    });
    step("search", [&] {
        if (!sync) return w.Kereses(args[4]);
        const auto k = vemsa::editor::Keres(w.dokumentum().bank(), args[4], 100000);
        if (k.talalatok.empty()) std::exit(1);
    });
    // Opened again over the bank in the window (Újratöltés): the old one goes as well.
    step("reopen", open);
    // The same file added to it: twice the questions, every topic taking more.
    step("import", [&] {
        if (!sync) {
            if (!w.ImportalasBankba(args[2])) std::exit(1);
            return;
        }
        auto m = vemsa::editor::Megnyit(args[2]);
        if (!m.ok) std::exit(1);
        auto& d = w.dokumentum();
        d.verem().push(vemsa::editor::Hozzaadas(d, m.bank, QStringLiteral("importálás")));
    });
    std::_Exit(0);
}
