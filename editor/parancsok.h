#pragma once
// The edits, each an undoable command on the document's stack. Indexes are bank indexes
// of questions (Forras::kerdesek), topic indexes, and answer indexes within a question.

#include <QUndoCommand>
#include <cstddef>
#include <string>

#include "editor/dokumentum.h"

namespace vemsa::editor {

QUndoCommand* UjTema(Dokumentum& d, std::string nev);
QUndoCommand* TemaTorles(Dokumentum& d, std::size_t t);
QUndoCommand* TemaAtnevezes(Dokumentum& d, std::size_t t, std::string nev);
QUndoCommand* TemaMozgatas(Dokumentum& d, std::size_t from, std::size_t to);

QUndoCommand* KerdesBeszuras(Dokumentum& d, std::size_t at, ForrasKerdes q, const QString& text);
QUndoCommand* KerdesTorles(Dokumentum& d, std::size_t q);
// Questions a and b, of one topic, trade places.
QUndoCommand* KerdesCsere(Dokumentum& d, std::size_t a, std::size_t b);
QUndoCommand* KerdesAthelyezes(Dokumentum& d, std::size_t q, std::size_t tema);
// Typing into one text merges into one command.
QUndoCommand* KerdesSzoveg(Dokumentum& d, std::size_t q, std::string szoveg);

QUndoCommand* ValaszBeszuras(Dokumentum& d, std::size_t q, std::size_t i, ForrasValasz v);
QUndoCommand* ValaszTorles(Dokumentum& d, std::size_t q, std::size_t i);
QUndoCommand* ValaszCsere(Dokumentum& d, std::size_t q, std::size_t a, std::size_t b);
QUndoCommand* ValaszHelyes(Dokumentum& d, std::size_t q, std::size_t i, bool helyes);
QUndoCommand* ValaszSzoveg(Dokumentum& d, std::size_t q, std::size_t i, std::string szoveg);

// True when c is the typing into question q's text (valasz -1) or into its answer valasz.
bool SzovegLepes(const QUndoCommand* c, std::size_t q, int valasz);

}  // namespace vemsa::editor
