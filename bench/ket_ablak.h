#pragma once
// The candidate's two windows wired as the program wires them, on a bank file written into a
// folder of their own: the set-up of the benchmarks that time those windows.

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "bank/writer.h"
#include "quiz/kerdes.h"
#include "setup/vemsa0.h"
#include "tests/fake_dialogs.h"

namespace vemsa::bench {

// Questions are agreed to; an error box ends the run.
struct NoBoxes : test::FakeUzenetek {
    NoBoxes() {
        hibanal = [](const QString& text) { throw std::runtime_error(text.toStdString()); };
    }
};

struct KetAblak {
    QTemporaryDir dir;
    Bank bank;
    Beallitasok st;
    NoBoxes uz;
    std::unique_ptr<TVemsa0> setup;
    std::unique_ptr<TKerdes> quiz;  // a child of setup, so released before it

    // The windows are made, not shown.
    explicit KetAblak(const Forras& f) {
        std::ofstream(BankFajl(), std::ios::binary) << Kodol(f);
        setup = std::make_unique<TVemsa0>(bank, st, uz, dir.path().toStdString() + "/");
        quiz = std::make_unique<TKerdes>(
            bank, st, [this] { return setup->TemaKivalasztas(); }, uz, setup.get());
    }
    std::string BankFajl() const { return dir.filePath("Vemsa.dat").toStdString(); }
};

}  // namespace vemsa::bench
