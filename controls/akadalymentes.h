#pragma once
// What a screen reader needs beyond the controls' own accessibility: announcements it speaks,
// and buttons an accessibility client can press without waiting for what they open.

#include <QString>
#include <QWidget>

class QAbstractButton;

namespace vemsa::controls {

// A window's own voice: a screen reader speaks what it says wherever the keyboard focus is
// (a notification shown for a moment), not only what the focused object says. It draws
// nothing and takes no input.
class TBejelento : public QWidget {
    Q_OBJECT
  public:
    explicit TBejelento(QWidget* window);
    // Spoken now; the same words twice are spoken twice.
    void Mond(const QString& text);

  signals:
    // The words went out to the accessibility layer.
    void Mondta(const QString& text);
};

// Speaks `text` through the object that holds the keyboard focus: a screen reader speaks a
// change only there. In a check list that is its current item.
void Bejelent(const QString& text);
// Gives `text` to `w` (and a check list's current item), where a screen reader reads it when
// the focus comes there: in a window not yet active, before the focus arrives.
void Bejelent(QWidget* w, const QString& text);

// An accessibility client's press of `b` returns at once and the click follows from the event
// loop: a button that opens a modal window would otherwise hold the client's call until the
// window closes. Mouse and keyboard presses are unchanged.
void NemBlokkolo(QAbstractButton* b);

// A screen reader reads `w` as a text, its accessible name, and hears nothing of its value's
// changes: a progress bar's bare percentage, spoken without its name, says nothing.
void Felirat(QWidget* w);

// A screen reader passes over `w` to what it holds, saying nothing of it as the focus enters
// (a tab widget's page stack: "réteges ablaktábla" said before every field in it).
void Atlatszo(QWidget* w);

// `w` draws its keyboard focus as a frame two pixels wide in the selection colour: the style's
// own thin, pale frame is hard to see on a tool button or a tab.
void LathatoFokusz(QWidget* w);

}  // namespace vemsa::controls
