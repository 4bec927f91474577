#pragma once
// What a screen reader needs beyond the controls' own accessibility: announcements it speaks,
// and buttons an accessibility client can press without waiting for what they open.

#include <QString>

class QAbstractButton;

namespace vemsa::controls {

// Speaks `text` through the object that holds the keyboard focus: a screen reader speaks a
// change only there. In a check list that is its current item.
void Bejelent(const QString& text);

// An accessibility client's press of `b` returns at once and the click follows from the event
// loop: a button that opens a modal window would otherwise hold the client's call until the
// window closes. Mouse and keyboard presses are unchanged.
void NemBlokkolo(QAbstractButton* b);

}  // namespace vemsa::controls
