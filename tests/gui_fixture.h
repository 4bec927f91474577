#pragma once
// Shared pieces of the window tests: a bank file on disk and message boxes answered by script.

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <fstream>

#include "bank/writer.h"
#include "tests/fake_dialogs.h"

namespace vemsa::test {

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
