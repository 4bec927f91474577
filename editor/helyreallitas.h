#pragma once
// What keeps a teacher's work when the editor or the machine stops: a backup of the file each
// save replaces, and the unsaved bank written to a recovery file a few seconds after each
// change, offered at the next start when the window that wrote it is gone.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <thread>

#include "bank/model.h"
#include "bank/progress.h"
#include "editor/fajl.h"

class QLockFile;
class QTimer;
class QWidget;

namespace vemsa::editor {

class Parbeszedek;
class Szerkeszto;

// --- backups

enum class Masolat { Nincs, Tilde, Szamozott };

struct MasolatBeallitas {
    Masolat mod = Masolat::Tilde;
    QString mappa;  // numbered copies go here; empty: "Biztonsági mentések" beside the file
    int db = 5;     // numbered copies kept
    static MasolatBeallitas Olvas();  // from the settings
    void Ir() const;
};

// Keeps the file at `path` (if there is one) as the setting says, before a save replaces it.
// Empty when done or nothing was to keep; else why not, in Hungarian.
QString BiztonsagiMasolat(const QString& path, const MasolatBeallitas& b);

// The settings dialog (Fájl → Beállítások…): the backup's kind, folder and count.
bool BeallitasokParbeszed(QWidget* parent);

// --- recovery

// Writes the window's unsaved bank to its own recovery file while it has changes; removes the
// file when the bank is saved or given up, and when the window goes in order.
class Helyreallito : public QObject {
    Q_OBJECT
  public:
    explicit Helyreallito(Szerkeszto& w, int kesleltetesMs = 3000);
    ~Helyreallito() override;
    // Writes it now, on a thread of its own from a copy of the bank: what the timer does.
    void Most();
    // Tests: until the write begun has ended.
    void Varj();
    const QString& fajl() const { return fajl_; }
    // Tests: lets the file and its lock go as a crash would.
    void Elhagy();

  private:
    void Valtozott();
    Szerkeszto& w_;
    QTimer* idozito_;
    QString fajl_;
    std::unique_ptr<QLockFile> zar_;
    bool elhagyva_ = false;
    // A large bank takes a second to write, which the window does not wait for. Stopped
    // (the last file left as it was) when a newer write or the file's removal comes.
    std::jthread iro_;
};

// The folder of the recovery files (the user's data folder).
QString HelyreallitasMappa();
// Recovery files whose window is gone, newest first.
QStringList Hatrahagyott();

struct Visszaallitando {
    bool ok = false;
    Forras bank;
    QString fajl;  // the bank file it was to be saved to; empty for a new or imported bank
    // That file as the window had read or last saved it: a change since is another's. None
    // from a file of an earlier version, which did not keep it.
    std::optional<Pecset> pecset;
    QDateTime ido;
};
// Reports every 4096 questions to progress, when given (Cancelled when it says stop).
Visszaallitando HelyreallitasBeolvas(const QString& path, const Progress* progress = nullptr);

// Offers each file left behind; a restored one opens in the window as unsaved changes, one
// declined is removed. Each is read beside the window; one whose reading is stopped stays for
// the next start. True when one was restored.
bool Felajanl(Szerkeszto& w, Parbeszedek& p);

}  // namespace vemsa::editor
