/*
 * Chooses how a text field wraps by the longest unbroken run in the incoming text, measured before
 * Qt gets that text, and sets how the lists cut rows and show a selection.
 */
#include "editor/nezet.h"

#include <QApplication>
#include <QMimeData>

namespace vemsa::editor {

qsizetype LeghosszabbSzo(const QString& text) {
    qsizetype most = 0, max = 0;
    for (const QChar c : text) {
        most = c.isSpace() ? 0 : most + 1;
        max = std::max(max, most);
    }
    return max;
}

namespace {
// Far wider than any field: beyond it, a word's own breaking is worth nothing.
constexpr qsizetype kHosszuSzo = 1000;
}  // namespace

void SzovegMezobe(QPlainTextEdit* mezo, const QString& text) {
    mezo->setWordWrapMode(LeghosszabbSzo(text) > kHosszuSzo
                              ? QTextOption::WrapAnywhere
                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Comes after the mode, so a huge word is not laid out by word boundaries first.
    mezo->setPlainText(text);
}

void SzovegMezo::insertFromMimeData(const QMimeData* source) {
    // Measures the incoming piece alone; a short one leaves the mode as it stands.
    if (source && source->hasText() && LeghosszabbSzo(source->text()) > kHosszuSzo)
        setWordWrapMode(QTextOption::WrapAnywhere);
    QPlainTextEdit::insertFromMimeData(source);
}

void Sorok(QListView* v) {
    v->setItemDelegate(new MezoDelegate(v, true));
    v->setTextElideMode(Qt::ElideRight);
    v->setWordWrap(false);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void Kiemeles(QAbstractItemView* v, bool fokusz) {
    // Starts from the application's palette, not the view's own, so repeated calls do not pale the
    // colours further.
    QPalette p = QApplication::palette(v);
    if (!fokusz) {
        for (auto g : {QPalette::Active, QPalette::Inactive}) {
            const QColor h = p.color(g, QPalette::Highlight), b = p.color(g, QPalette::Base);
            // One part highlight to three parts base: 0 over 255 gives 765 / 4 = 191.
            p.setColor(g, QPalette::Highlight,
                       QColor((h.red() + 3 * b.red()) / 4, (h.green() + 3 * b.green()) / 4,
                              (h.blue() + 3 * b.blue()) / 4));
            p.setColor(g, QPalette::HighlightedText, p.color(g, QPalette::Text));
        }
    }
    v->setPalette(p);
}

}  // namespace vemsa::editor
