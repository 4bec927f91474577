#pragma once
// Edits of many questions at once, and a whole file added to the bank: each one undo step.
// Indexes are bank indexes of questions (Forras::kerdesek), ascending.

#include <QString>
#include <QUndoCommand>
#include <cstddef>
#include <vector>

#include "editor/dokumentum.h"

namespace vemsa::editor {

QUndoCommand* KerdesekTorlese(Dokumentum& d, std::vector<std::size_t> qs);
QUndoCommand* KerdesekAthelyezese(Dokumentum& d, std::vector<std::size_t> qs, std::size_t tema);
// The questions qs of topic t, one place up (dir < 0) or down together; each run of them
// passes the question beside it. Nothing (nullptr) when one of them is at that end already.
// `uj` gets the bank indexes where they stand after the move.
QUndoCommand* KerdesekMozgatasa(Dokumentum& d, std::size_t t, std::vector<std::size_t> qs, int dir,
                                std::vector<std::size_t>* uj = nullptr);
// The topic's questions in the order given (positions in the topic): one step of a drag.
QUndoCommand* KerdesekSorrendje(Dokumentum& d, std::size_t t, std::vector<std::size_t> sorrend);
// Questions put into topic t after its question at position `after` (or at its end, for
// -1); `uj` gets their bank indexes.
QUndoCommand* KerdesekBeillesztese(Dokumentum& d, std::size_t t, std::ptrdiff_t after,
                                   std::vector<ForrasKerdes> qs, const QString& text,
                                   std::vector<std::size_t>* uj = nullptr);

struct Hozzaadott {
    std::size_t kerdesek = 0;
    std::size_t ujTemak = 0;       // topics the bank did not have by name
    std::size_t meglevoTemak = 0;  // topics that took questions under a name the bank has
};
// Another bank's questions added by topic name: a topic whose name the bank has (the first of
// that name) takes them at its end, other names become new topics at the end, in their order.
// Texts in the kept form on both sides. Only reads d until the command is pushed, so it may
// be made on a work's thread; progress hears of it and may stop it (Cancelled). With
// elsoElore the bank its first do gives is made here too, which a large file needs
// off the window's thread.
QUndoCommand* Hozzaadas(Dokumentum& d, const Forras& masik, const QString& text,
                        Hozzaadott* mi = nullptr, const Progress& progress = {},
                        bool elsoElore = false);

}  // namespace vemsa::editor
