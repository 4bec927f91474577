// Vemsa: the setup window first (its creation loads the bank), then the question window,
// hidden, then the message loop.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "bank/bank.h"
#include "bank/hely.h"
#include "bank/vemsa_conf.h"
#include "controls/dialogs.h"
#include "quiz/kerdes.h"
#include "results_ui/rogzites.h"
#include "setup/vemsa0.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vemsa");
    QApplication::setApplicationVersion(VEMSA_VERSION);
    QApplication::setDesktopFileName("hu.vemsa.Vemsa");
    vemsa::controls::MagyarFelulet(app);

    QFont font("Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);

    vemsa::Bank bank;
    vemsa::Beallitasok beallitasok;
    vemsa::controls::QtUzenetek uzenetek;
    const std::string exeDir =
        QDir(QApplication::applicationDirPath()).absolutePath().toStdString() + "/";

    std::vector<std::string> args;
    for (const QString& a : QApplication::arguments().mid(1)) args.push_back(a.toStdString());
    const vemsa::BankHely hely = vemsa::KeresBank(args, exeDir);
    // Where each setting came from, in the session's log, for an administrator who wonders
    // why a machine does not do what the school's file says.
    {
        std::string olvasott = hely.utvonal;
        if (olvasott.empty())
            olvasott = hely.hiba.empty() || hely.nezett.empty()
                           ? "nincs"
                           : "nincs: " + hely.nezett.back() + ": " + hely.hiba;
        std::istringstream log(vemsa::conf::Leiras(vemsa::conf::Betolt()) +
                               "Kérdésbank: " + olvasott + "\n");
        for (std::string line; std::getline(log, line);)
            std::fprintf(stderr, "vemsa: %s\n", line.c_str());
    }
    // The editor's Kipróbálás: a teacher trying a bank out, whose tests are no results.
    const bool kiprobalas = std::find(args.begin(), args.end(), "--kiprobalas") != args.end();
    vemsa::TVemsa0 vemsa0(bank, beallitasok, uzenetek, hely);
    if (kiprobalas) vemsa0.setWindowTitle("Vemsa – kipróbálás");
    vemsa::TKerdes kerdes(
        bank, beallitasok, [&vemsa0] { return vemsa0.TemaKivalasztas(); }, uzenetek, &vemsa0);
    vemsa0.KerdesMutat = [&kerdes] { kerdes.exec(); };
    // Every evaluated test is recorded; its sheet and earlier results are a key away.
    vemsa::eredmeny::Rogzites rogzites(
        kiprobalas ? vemsa::results::Hely{true, {}, {}} : vemsa::results::KonfiguraltHely(),
        kiprobalas);
    rogzites.BankFajl(hely.utvonal);
    vemsa::eredmeny::Bekot(vemsa0, kerdes, bank, beallitasok, rogzites);
    vemsa0.show();
    return app.exec();
}
