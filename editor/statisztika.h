#pragma once
// The "Statisztika" panel: what the recorded results say about the open bank's questions.
// The figures are results/' own; the panel lists them, and its flags join the checks list.

#include <QDockWidget>
#include <optional>
#include <vector>

#include "editor/modellek.h"
#include "results/jelentes.h"

class QLabel;
class QTableWidget;
class QTimer;

namespace vemsa::editor {

class Dokumentum;

class Statisztika : public QDockWidget {
    Q_OBJECT
  public:
    explicit Statisztika(Dokumentum& d, QWidget* parent = nullptr);

    // Reads a results file: the tests of the open bank only, as the bank tool's report counts
    // them (`bankFajl`, the bank's file on disk, may be empty for a bank not yet saved). False,
    // with `error` (Hungarian), when it cannot be read.
    bool Megnyit(const QString& path, QString& error, const QString& bankFajl = {});
    // The results as the panel holds them, for a test or a server's records.
    void Beallit(results::Jelentes nyers, const QString& forras);
    bool Nyitva() const { return nyers_.has_value(); }
    const results::Jelentes& Jelentes() const { return j_; }
    // The flags of the bank's questions as they stand, for the checks list.
    const std::vector<EredmenyJelzes>& Jelzesek() const { return jelzesek_; }
    // Matches the results to the bank as it is now and fills the list.
    void Frissit();

  signals:
    void JelzesekValtoztak();
    // A row of the bank's question was chosen: its bank index.
    void KerdesValasztva(std::size_t kerdes);

  private:
    // The columns' widths, and the panel's least width that keeps every figure in sight.
    void Oszlopok();
    Dokumentum& d_;
    std::optional<results::Jelentes> nyers_;  // not matched to any bank
    results::Jelentes j_;
    std::vector<EredmenyJelzes> jelzesek_;
    QLabel* cim_;
    QTableWidget* tabla_;
    QTimer* kesleltetes_;  // a keystroke's change waits for the typing to pause
};

}  // namespace vemsa::editor
