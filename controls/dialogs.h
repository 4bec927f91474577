#pragma once
// The program's message boxes, behind an interface so that tests answer them.

#include <QString>

class QCoreApplication;
class QWidget;

namespace vemsa::controls {

class Uzenetek {
public:
    virtual ~Uzenetek() = default;
    // A Yes/No question without an icon, Yes the default; true for Yes.
    virtual bool Kerdes(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The standard error box.
    virtual void Hiba(QWidget* parent, const QString& caption, const QString& text) = 0;
};

class QtUzenetek final : public Uzenetek {
public:
    bool Kerdes(QWidget* parent, const QString& caption, const QString& text) override;
    void Hiba(QWidget* parent, const QString& caption, const QString& text) override;
};

// Installs Qt's Hungarian translations, so standard buttons read "Igen" and "Nem".
bool MagyarFelulet(QCoreApplication& app);

// Runs a handler; an error it raises ends it and is shown in the error box.
template <typename Fn>
void Vedett(Uzenetek& uzenetek, QWidget* parent, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        uzenetek.Hiba(parent, QStringLiteral("Vemsa"), QString::fromUtf8(e.what()));
    }
}

}  // namespace vemsa::controls
