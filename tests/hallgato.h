#pragma once
// What a screen reader would hear from a window's own voice, in order. Off a desktop the
// accessibility layer sends nothing; the notification's words are taken as it shows them.

#include <QAccessible>
#include <QSignalSpy>
#include <QStringList>
#include <QWidget>

#include "controls/akadalymentes.h"

namespace vemsa::test {

class Hallgato {
  public:
    explicit Hallgato(QWidget* window)
        : hang_(window->findChild<controls::TBejelento*>()),
          spy_(hang_, &controls::TBejelento::Mondta) {}

    // How many times words were heard since the last call of Hallott.
    qsizetype Db() const { return spy_.count(); }
    // The words heard since the last call.
    QStringList Hallott() {
        // Words a reader does not take for a notification are not heard.
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(hang_);
        if (!i || i->role() != QAccessible::Notification) return {"(nem értesítés)"};
        QStringList out;
        for (const QList<QVariant>& args : spy_) out << args.at(0).toString();
        spy_.clear();
        return out;
    }

  private:
    controls::TBejelento* hang_;
    QSignalSpy spy_;
};

}  // namespace vemsa::test
