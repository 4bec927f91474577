#include "controls/akadalymentes.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeySequence>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>

#include "controls/list_box.h"

namespace vemsa::controls {

namespace {

constexpr const char* kNemBlokkolo = "vemsaNemBlokkolo";
constexpr const char* kFelirat = "vemsaFelirat";
constexpr const char* kAtlatszo = "vemsaAtlatszo";

class SorbanNyomo : public QAccessibleWidget {
  public:
    explicit SorbanNyomo(QAbstractButton* b) : QAccessibleWidget(b, QAccessible::Button) {}
    QAbstractButton* Gomb() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QString(Gomb()->text()).remove(QLatin1Char('&'));
        if (t == QAccessible::Accelerator) {
            if (!Gomb()->shortcut().isEmpty())
                return Gomb()->shortcut().toString(QKeySequence::NativeText);
            return QKeySequence::mnemonic(Gomb()->text()).toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (Gomb()->isEnabled())
            QMetaObject::invokeMethod(Gomb(), &QAbstractButton::click, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction()) return {text(QAccessible::Accelerator)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// An interface of ours with no more than its role, told from the toolkit's.
class Szerep : public QAccessibleWidget {
  public:
    using QAccessibleWidget::QAccessibleWidget;
};

QAccessibleInterface* Gyar(const QString&, QObject* o) {
    auto* b = qobject_cast<QAbstractButton*>(o);
    if (b && b->property(kNemBlokkolo).toBool()) return new SorbanNyomo(b);
    if (auto* w = qobject_cast<QWidget*>(o); w && w->property(kFelirat).toBool())
        return new Szerep(w, QAccessible::StaticText);
    if (auto* w = qobject_cast<QWidget*>(o); w && w->property(kAtlatszo).toBool())
        return new Szerep(w, QAccessible::Client);
    // A screen reader speaks a notification as it shows, wherever its focus is.
    if (auto* t = qobject_cast<TBejelento*>(o)) return new Szerep(t, QAccessible::Notification);
    return nullptr;
}

// Our factory is asked before the toolkit's; an interface `w` already had is made anew.
void Gyarat(QWidget* w) {
    // The first query sets up the toolkit's own factories; ours goes after them, so that it
    // is asked first.
    static const bool telepitve = [w] {
        QAccessible::queryAccessibleInterface(w);
        QAccessible::installFactory(Gyar);
        return true;
    }();
    (void)telepitve;
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    if (i && !dynamic_cast<SorbanNyomo*>(i) && !dynamic_cast<Szerep*>(i))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
}

class FokuszStilus : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* o, QPainter* p,
                       const QWidget* w) const override {
        if (pe != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(pe, o, p, w);
            return;
        }
        Keret(p, o->rect, o->palette);
    }
    void drawControl(ControlElement ce, const QStyleOption* o, QPainter* p,
                     const QWidget* w) const override {
        // A tab's frame is drawn by the style itself, only after a Tab key: drawn here instead.
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(o);
        if (ce != CE_TabBarTabLabel || !tab || !(tab->state & State_HasFocus)) {
            QProxyStyle::drawControl(ce, o, p, w);
            return;
        }
        QStyleOptionTab t(*tab);
        t.state &= ~State_HasFocus;
        QProxyStyle::drawControl(ce, &t, p, w);
        Keret(p, tab->rect.adjusted(3, 3, -3, -3), tab->palette);
    }

  private:
    static void Keret(QPainter* p, const QRect& r, const QPalette& pal) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(QPen(pal.color(QPalette::Highlight), 2));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
        p->restore();
    }
};

}  // namespace

void LathatoFokusz(QWidget* w) {
    // One style for every such widget, made from the application's own.
    static FokuszStilus* stilus = [] {
        auto* s = new FokuszStilus(QStyleFactory::create(QApplication::style()->name()));
        s->setParent(qApp);
        return s;
    }();
    w->setStyle(stilus);
}

void NemBlokkolo(QAbstractButton* b) {
    b->setProperty(kNemBlokkolo, true);
    Gyarat(b);
}

void Felirat(QWidget* w) {
    w->setProperty(kFelirat, true);
    Gyarat(w);
}

void Atlatszo(QWidget* w) {
    w->setProperty(kAtlatszo, true);
    Gyarat(w);
}

TBejelento::TBejelento(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
    Gyarat(this);
}

void TBejelento::Mond(const QString& text) {
    // A hidden window has no one to tell; shown later, it must not bring old words back.
    if (!window()->isVisible()) return;
    setAccessibleName(text);
    // The reader speaks the notification as it becomes visible; hidden again at once, so
    // that the window's next show does not repeat it.
    hide();
    show();
    QTimer::singleShot(0, this, &QWidget::hide);
    emit Mondta(text);
}

void Bejelent(const QString& text) {
    Bejelent(QApplication::focusWidget(), text);
}

void Bejelent(QWidget* w, const QString& text) {
    if (!w) return;
    // A screen reader's focus is a check list's current item once the keyboard has moved in
    // it, the list itself before: both get the words, only the focused one speaks them.
    if (auto* list = qobject_cast<TCheckListBox*>(w); list && list->currentItem())
        list->Bejelent(text);
    // Setting the description sends its change event even when the text repeats.
    w->setAccessibleDescription(QString());
    w->setAccessibleDescription(text);
}

}  // namespace vemsa::controls
