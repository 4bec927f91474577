#pragma once
// Shared pieces of the window tests: a bank file on disk and message boxes answered by script.

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <fstream>
#include <functional>

#include "controls/dialogs.h"
#include "bank/writer.h"

namespace vemsa::test {

// Answers Yes/No boxes from a script (Yes when it runs dry) and records every box.
class FakeUzenetek : public controls::Uzenetek {
  public:
    struct Box {
        QString caption, text;
    };
    bool Kerdes(QWidget*, const QString& caption, const QString& text) override {
        kerdesek.push_back({caption, text});
        if (whileOpen) {
            auto fn = std::move(whileOpen);
            whileOpen = nullptr;
            fn();
        }
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Hiba(QWidget*, const QString& caption, const QString& text) override {
        hibak.push_back({caption, text});
    }
    std::deque<bool> answers;
    std::function<void()> whileOpen;  // runs while the next question box is open
    std::vector<Box> kerdesek, hibak;
};

// A bank of topics with the given question counts; question k of a topic has answers
// "jó" (correct) and "rossz".
inline Forras Topics(std::initializer_list<int> counts) {
    Forras f;
    int t = 0;
    for (int n : counts) {
        f.temak.push_back({"T\xE9ma " + std::to_string(t), 0});
        for (int k = 0; k < n; ++k)
            f.kerdesek.push_back({t,
                                  "K\xE9rd\xE9s " + std::to_string(t) + "/" + std::to_string(k),
                                  {{1, "j\xF3"}, {0, "rossz"}}});
        ++t;
    }
    f.SzamolDb();
    return f;
}

inline void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

}  // namespace vemsa::test
