// vemsa-szerkeszto: the teachers' question editor. An optional argument names the file to open.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "app/indulas.h"
#include "controls/dialogs.h"
#include "editor/ablak.h"
#include "editor/helyreallitas.h"

int main(int argc, char** argv) {
    vemsa::app::NagyLapokkal(argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vemsa kérdésszerkesztő"));
    QApplication::setOrganizationName(QStringLiteral("Vemsa"));
    QApplication::setApplicationVersion(QStringLiteral(VEMSA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("hu.vemsa.Szerkeszto"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/editor/vemsa-szerkeszto.svg")));
    vemsa::controls::MagyarFelulet(app);

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Kérdésbankok szerkesztése a Vemsa programhoz."));
    args.addHelpOption();
    args.addVersionOption();
    args.addPositionalArgument(QStringLiteral("fájl"),
                               QStringLiteral("a megnyitandó kérdésbank vagy importálható fájl"));
    args.process(app);

    vemsa::editor::QtParbeszedek parbeszedek;
    vemsa::editor::Szerkeszto w(parbeszedek);
    w.show();
    // Work a crash left unsaved comes first; the file named is opened when there was none.
    const bool visszaallitva = vemsa::editor::Felajanl(w, parbeszedek);
    if (!visszaallitva && !args.positionalArguments().isEmpty())
        w.Megnyitas(args.positionalArguments().first());
    // For the benchmarks only: the first time the editor waits for input with its window on
    // screen and the file's questions in it, it says so and ends, so that a script can time
    // the launch of the real program.
    if (qEnvironmentVariableIsSet("VEMSA_SZERKESZTO_INDULAS")) {
        const bool fajlt = !args.positionalArguments().isEmpty();
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &w, [&w, fajlt] {
                             if (!w.windowHandle() || !w.windowHandle()->isExposed()) return;
                             if (fajlt && w.dokumentum().bank().kerdesek.empty()) return;
                             std::fputs("kész\n", stdout);
                             std::fflush(stdout);
                             std::_Exit(0);
                         });
    }
    return app.exec();
}
