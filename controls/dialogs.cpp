#include "controls/dialogs.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace vemsa::controls {

namespace {

// A bevelled panel is a pane to a screen reader. Read as a frame (a window), it made Orca take
// it for an inactive window and keep silent about the controls inside it.
QAccessibleInterface* PanelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QFrame") && object->isWidgetType() &&
        object->property("vemsaPanel").toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Pane);
    return nullptr;
}

}  // namespace

QFrame* Panel(QWidget* parent) {
    static const bool factory = (QAccessible::installFactory(PanelFactory), true);
    Q_UNUSED(factory);
    auto* f = new QFrame(parent);
    f->setProperty("vemsaPanel", true);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(1);
    return f;
}

bool MagyarFelulet(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    auto* qtbase = new QTranslator(&app);
    if (!qtbase->load(QLocale(QLocale::Hungarian), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(qtbase);
}

int CimSzelesseg(const QString& caption) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    // Window managers draw titles larger than the program's own small font.
    if (font.pixelSize() > 0 && font.pixelSize() < 13) font.setPixelSize(13);
    if (font.pixelSize() <= 0 && font.pointSizeF() < 10) font.setPointSizeF(10);
    return QFontMetrics(font).horizontalAdvance(caption) + 4 * 24 + 24;
}

namespace {

// Qt fixes a box's width from its layout's minimum, so a spacer across the layout widens it.
void CimreSzelesit(QMessageBox& box) {
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(CimSzelesseg(box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void KerdesDoboz(QMessageBox& box, const QString& caption, const QString& text,
                 Uzenetek::Alap alap) {
    const bool igen = alap == Uzenetek::Alap::Igen;
    box.setIcon(igen ? QMessageBox::NoIcon : QMessageBox::Question);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(igen ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    CimreSzelesit(box);
}

bool QtUzenetek::Kerdes(QWidget* parent, const QString& caption, const QString& text, Alap alap) {
    QMessageBox box(parent);
    KerdesDoboz(box, caption, text, alap);
    return box.exec() == QMessageBox::Yes;
}

void QtUzenetek::Hiba(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    CimreSzelesit(box);
    box.exec();
}

void QtUzenetek::Tajekoztatas(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    CimreSzelesit(box);
    box.exec();
}

}  // namespace vemsa::controls
