#pragma once
// The program's message boxes, behind an interface so that tests answer them.

#include <QString>
#include <memory>

class QCoreApplication;
class QFrame;
class QMessageBox;
class QWidget;

namespace vemsa::controls {

class Uzenetek {
  public:
    // The button Enter gives in a Yes/No question. The candidate's questions lean to Yes and
    // show no icon; the editor's, asked before something is deleted or overwritten, lean to
    // No and show the question mark.
    enum class Alap { Igen, Nem };
    virtual ~Uzenetek() = default;
    // A Yes/No question, Esc answering No; true for Yes.
    virtual bool Kerdes(QWidget* parent, const QString& caption, const QString& text,
                        Alap alap) = 0;
    // The standard error box.
    virtual void Hiba(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A notice with one button (an information box).
    virtual void Tajekoztatas(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// The boxes themselves; every program's real implementation shows these.
class QtUzenetek final : public Uzenetek {
  public:
    bool Kerdes(QWidget* parent, const QString& caption, const QString& text, Alap alap) override;
    void Hiba(QWidget* parent, const QString& caption, const QString& text) override;
    void Tajekoztatas(QWidget* parent, const QString& caption, const QString& text) override;
};

// The width a window manager's title bar takes to show `caption` whole: the caption in the
// desktop's title font, bold, and room for the window icon and three frame buttons.
int CimSzelesseg(const QString& caption);

// Makes `box` the Yes/No question box: `alap` the default (with No, the question mark as its
// icon), Esc answers No, and wide enough that its frame shows the whole caption (Qt sizes a
// box by its text only). The caller owns the box (on its stack): a parent's deletion and an
// owner's would delete it twice.
void KerdesDoboz(QMessageBox& box, const QString& caption, const QString& text,
                 Uzenetek::Alap alap = Uzenetek::Alap::Igen);

// Installs Qt's Hungarian translations, so standard buttons read "Igen" and "Nem".
bool MagyarFelulet(QCoreApplication& app);

// A panel with the raised bevel the windows use.
QFrame* Panel(QWidget* parent);

// Runs a handler; an error it raises ends it and is shown in the error box.
template <typename Fn>
void Vedett(Uzenetek& uzenetek, QWidget* parent, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        uzenetek.Hiba(parent, QStringLiteral("Vemsa"), QString::fromUtf8(e.what()));
    }
}

// A slot that runs the handler `fn` of window `w` through Vedett.
template <typename W>
auto VedettSlot(Uzenetek& uzenetek, W* w, void (W::*fn)()) {
    return [&uzenetek, w, fn] { Vedett(uzenetek, w, [&] { (w->*fn)(); }); };
}

}  // namespace vemsa::controls
