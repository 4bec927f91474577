#include "editor/folyamat.h"

#include <QAccessible>
#include <QEventLoop>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QTimer>
#include <exception>
#include <thread>

namespace vemsa::editor {

QtFolyamat::QtFolyamat() = default;
QtFolyamat::~QtFolyamat() {
    delete parbeszed_.data();
}

bool QtFolyamat::Lepes(std::uint64_t kesz, std::uint64_t osszes) {
    kesz_.store(kesz, std::memory_order_relaxed);
    osszes_.store(osszes, std::memory_order_relaxed);
    return !megse_.load(std::memory_order_relaxed);
}

void QtFolyamat::Kezd(QWidget* ablak, const QString& cim) {
    ablak_ = ablak;
    cim_ = cim;
    kesz_ = 0;
    osszes_ = 0;
    megse_ = false;
}

void QtFolyamat::Mutat() {
    auto* d = new QProgressDialog(cim_, QStringLiteral("Mégse"), 0, 0, ablak_);
    delete parbeszed_.data();
    parbeszed_ = d;
    d->setObjectName(QStringLiteral("folyamat"));
    d->setWindowTitle(cim_);
    d->setAccessibleName(cim_);
    // Shown now and by us alone: its own timer would show it again after a reset.
    d->setMinimumDuration(0);
    d->setAutoClose(false);
    d->setAutoReset(false);
    d->setWindowModality(Qt::WindowModal);
    auto megse = [this] {
        megse_ = true;
        if (parbeszed_) parbeszed_->setLabelText(QStringLiteral("Megszakítás…"));
    };
    QObject::connect(d, &QProgressDialog::canceled, d, megse);
    // Escape where the dialog's own shortcut does not reach, or its window closed.
    QObject::connect(d, &QDialog::rejected, d, megse);
    d->show();
    Frissit();
}

void QtFolyamat::Frissit() {
    if (!parbeszed_) return;
    const std::uint64_t osszes = osszes_.load(std::memory_order_relaxed);
    const std::uint64_t kesz = std::min(kesz_.load(std::memory_order_relaxed), osszes);
    // A range of 0..0 is the busy bar, for work that does not know its total.
    constexpr int kSkala = 1000;
    const int ertek = osszes ? int(kesz * kSkala / osszes) : 0;
    if (parbeszed_->maximum() != (osszes ? kSkala : 0)) parbeszed_->setMaximum(osszes ? kSkala : 0);
    if (parbeszed_->value() != ertek) parbeszed_->setValue(ertek);
}

void QtFolyamat::Vege() {
    delete parbeszed_.data();
    ablak_ = nullptr;
}

QProgressDialog* QtFolyamat::parbeszed() const {
    return parbeszed_.data();
}

bool Hatter::Fut(QWidget* ablak, const QString& cim,
                 const std::function<void(const Progress&)>& munka) {
    const QScopedValueRollback foglalt(fut_, true);
    megszakit_ = false;
    QEventLoop loop;
    bool bitti = false;  // the window's thread has heard the work end
    bool megallt = false;
    std::exception_ptr hiba;
    const Progress progress = [this](std::uint64_t kesz, std::uint64_t osszes) {
        return !megszakit_.load(std::memory_order_relaxed) && f_.Lepes(kesz, osszes);
    };
    f_.Kezd(ablak, cim);
    {
        std::jthread szal([&] {
            try {
                munka(progress);
            } catch (const Cancelled&) {
                megallt = true;
            } catch (...) {
                hiba = std::current_exception();
            }
            // Delivered by the loop below (also from inside a nested one): `loop` outlives
            // the thread, which is joined before it goes.
            QMetaObject::invokeMethod(
                &loop,
                [&] {
                    bitti = true;
                    loop.exit(0);
                },
                Qt::QueuedConnection);
        });
        QTimer mutat, frissit;
        mutat.setSingleShot(true);
        QObject::connect(&mutat, &QTimer::timeout, &loop, [&] { loop.exit(1); });
        QObject::connect(&frissit, &QTimer::timeout, &loop, [&] { f_.Frissit(); });
        mutat.start(kMutatasMs);
        // The first moments hold the input back (it comes after, nothing is lost); short
        // work ends here and shows nothing.
        int r = loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (r == 1 && !bitti) {
            // The modal dialog blocks the window's input from now on, and takes its own.
            f_.Mutat();
            frissit.start(100);
            while (!bitti && r >= 0) r = loop.exec();
        }
        if (r < 0) megszakit_ = true;  // the application is quitting: stop, and wait for it
        // The thread is joined here.
    }
    f_.Vege();
    if (hiba) std::rethrow_exception(hiba);
    return !megallt;
}

}  // namespace vemsa::editor
