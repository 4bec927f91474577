// The question editor on a large bank: one step per run, so that a script can time it as a
// whole process beside the bank tool. Prints the step's own time as well.
//   editor_bench open BANK           opens it in the window (offscreen) and shows it
//   editor_bench search BANK WORD    opens it, then searches every text for WORD
//   editor_bench save BANK OUT       opens it, then saves it to OUT
//   editor_bench edit BANK           opens it, then times a topic switch, keystrokes in a
//                                    the first and a middle question's text (medians), a new
//                                    question and its undo
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/indulas.h"
#include "editor/ablak.h"
#include "editor/modellek.h"
#include "tests/fake_dialogs.h"

namespace {

double Ms(QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Processor time of the whole process, every thread: what the step cost apart from waiting
// for a busy machine.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    vemsa::app::NagyLapokkal(argv);  // as the editor starts
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: editor_bench open|search|save BANK [WORD|OUT]\n");
        return 2;
    }
    // Changes are discarded, questions agreed to, and an error box ends the run.
    vemsa::test::FakeParbeszedekT<vemsa::editor::Parbeszedek> silent;
    silent.mentes = vemsa::editor::Parbeszedek::Valasz::Elvetes;
    silent.hibanal = [](const QString& text) {
        std::fprintf(stderr, "editor_bench: %s\n", text.toUtf8().constData());
        std::exit(1);
    };
    vemsa::editor::Szerkeszto w(silent);
    w.show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    double cpu = CpuMs();
    if (!w.Megnyitas(args[2])) return 1;
    QApplication::processEvents();  // the views paint
    const double open = Ms(t);
    QTextStream out(stdout);
    out << "open_ms " << open << "\nopen_cpu_ms " << CpuMs() - cpu << "\n";
    out << "questions " << w.dokumentum().bank().kerdesek.size() << "\n";

    if (args[1] == "search" && args.size() > 3) {
        t.restart();
        cpu = CpuMs();
        const auto k = vemsa::editor::Keres(w.dokumentum().bank(), args[3], std::size_t(-1));
        out << "search_ms " << Ms(t) << "\nsearch_cpu_ms " << CpuMs() - cpu << "\nhits "
            << k.talalatok.size() << "\n";
        t.restart();
        w.Kereses(args[3]);  // as the window does it: capped, listed
        QApplication::processEvents();
        out << "search_window_ms " << Ms(t) << "\n";
    } else if (args[1] == "edit") {
        auto step = [&](const char* name, auto&& fn) {
            t.restart();
            fn();
            QApplication::processEvents();
            out << name << "_ms " << Ms(t) << "\n";
        };
        const int middle = int(w.dokumentum().bank().temak.size() / 2);
        step("switch", [&] { w.Mutasd({middle}); });
        auto* text = w.findChild<QPlainTextEdit*>(QStringLiteral("szoveg"));
        // One keystroke is a few milliseconds at most: the median of a word's worth. In the
        // topic's first question, whose line sets the height of every line in the list, and
        // in one in the middle.
        auto keystrokes = [&](const char* name) {
            std::vector<double> keys;
            for (int i = 0; i < 21; ++i) {
                t.restart();
                text->insertPlainText(QStringLiteral("x"));
                QApplication::processEvents();
                keys.push_back(Ms(t));
            }
            std::nth_element(keys.begin(), keys.begin() + 10, keys.end());
            out << name << "_ms " << keys[10] << "\n";
        };
        keystrokes("keystroke_first");
        const auto& kerdesei = w.dokumentum().Kerdesei(std::size_t(middle));
        if (!kerdesei.empty()) {
            w.Mutasd({middle, std::ptrdiff_t(kerdesei[kerdesei.size() / 2])});
            QApplication::processEvents();
        }
        keystrokes("keystroke");
        step("new_question", [&] { w.muveletek().ujKerdes->trigger(); });
        step("undo", [&] { w.dokumentum().verem().undo(); });
    } else if (args[1] == "save" && args.size() > 3) {
        t.restart();
        cpu = CpuMs();
        if (!w.MentesMaskent(args[3])) return 1;
        out << "save_ms " << Ms(t) << "\nsave_cpu_ms " << CpuMs() - cpu << "\n";
    }
    out.flush();
    // Like the tool, the process ends without freeing the bank piece by piece.
    std::_Exit(0);
}
