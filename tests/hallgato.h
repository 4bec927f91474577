#pragma once
// What a screen reader would hear from a window's own voice, in order. Off a desktop the
// accessibility layer sends nothing; the notification's words are taken as it shows them.

#include <QSignalSpy>
#include <QStringList>
#include <QWidget>

#include "controls/akadalymentes.h"

namespace vemsa::test {

class Hallgato {
  public:
    explicit Hallgato(QWidget* window)
        : spy_(window->findChild<controls::TBejelento*>(), &controls::TBejelento::Mondta) {}

    // How many times words were heard since the last call of Hallott.
    qsizetype Db() const { return spy_.count(); }
    // The words heard since the last call.
    QStringList Hallott() {
        QStringList out;
        for (const QList<QVariant>& args : spy_) out << args.at(0).toString();
        spy_.clear();
        return out;
    }

  private:
    QSignalSpy spy_;
};

}  // namespace vemsa::test
