#pragma once
// Kipróbálás and Közzététel: the bank being edited tried in the candidate's program, and
// saved where that program reads it.

#include <QString>
#include <QStringList>
#include <functional>

namespace vemsa::editor {

// Where the candidate's program is: beside the editor, on the PATH, or where the package
// installs it; empty when none of them holds it. `nezett` gets the places looked at.
QString ProgramHelye(const QString& exeDir, QStringList* nezett = nullptr);

// The bank files the program reads with no bank named: the per-user one, and the first
// system-wide data folder's (which may not be writable).
struct KozzetetelHelyek {
    QString sajat;
    QString kozos;
};
KozzetetelHelyek KozzetetelHelyei();

// Starts a program detached; tests put their own in place.
using Indito = std::function<bool(const QString& program, const QStringList& args)>;
namespace kozzetetel_testing {
void Inditas(Indito i);
}
bool Indit(const QString& program, const QStringList& args);

}  // namespace vemsa::editor
