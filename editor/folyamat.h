#pragma once
// Long work (opening, saving, searching a large bank) on a thread of its own, with a
// progress bar and "Mégse": the window repaints and can be moved meanwhile, while its
// input waits (held back at first, then blocked by the window-modal progress dialog), so
// that nothing changes the bank the work reads.

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

#include "bank/progress.h"

class QWidget;

namespace vemsa::editor {

// The progress shown to the teacher, behind an interface so that tests press Mégse.
class Folyamat {
  public:
    virtual ~Folyamat() = default;
    // The work's thread, every few thousand items: where it stands; false once Mégse was
    // pressed. Must be cheap and thread-safe.
    virtual bool Lepes(std::uint64_t kesz, std::uint64_t osszes) = 0;
    // The window's thread: a work titled `cim` began (nothing is shown yet) ...
    virtual void Kezd(QWidget* ablak, const QString& cim) = 0;
    // ... it has run long enough to be shown ...
    virtual void Mutat() = 0;
    // ... time to show where it stands (a few times a second while shown) ...
    virtual void Frissit() = 0;
    // ... and it ended.
    virtual void Vege() = 0;
};

// A window-modal QProgressDialog: the title and label name the work ("Megnyitás…"),
// "Mégse" and Escape stop it.
class QtFolyamat final : public Folyamat {
  public:
    QtFolyamat();
    ~QtFolyamat() override;
    bool Lepes(std::uint64_t kesz, std::uint64_t osszes) override;
    void Kezd(QWidget* ablak, const QString& cim) override;
    void Mutat() override;
    void Frissit() override;
    void Vege() override;
    QProgressDialog* parbeszed() const;  // while shown, else nullptr

  private:
    std::atomic<std::uint64_t> kesz_{0}, osszes_{0};
    std::atomic<bool> megse_{false};
    QWidget* ablak_ = nullptr;
    QString cim_;
    // A child of the window, so deleted with it should the window go first.
    QPointer<QProgressDialog> parbeszed_;
};

// How long work runs before its progress is shown.
inline constexpr int kMutatasMs = 200;

// Runs munka on a thread of its own and returns when it has ended: true when it ran to
// its end, false when it was stopped (Mégse, Megszakit, or the application quitting).
// Meanwhile the window's thread handles its events. An exception of munka other than
// Cancelled comes back out of Fut.
class Hatter {
  public:
    explicit Hatter(Folyamat& f) : f_(f) {}
    bool Fut(QWidget* ablak, const QString& cim, const std::function<void(const Progress&)>& munka);
    // From the window's thread while Fut runs: stop the work (a window being closed).
    void Megszakit() { megszakit_ = true; }
    bool Foglalt() const { return fut_; }
    Folyamat& folyamat() const { return f_; }

  private:
    Folyamat& f_;
    std::atomic<bool> megszakit_{false};
    bool fut_ = false;
};

}  // namespace vemsa::editor
