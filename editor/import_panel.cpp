/*
 * Lists the messages left by loading a file and, when one is picked, shows the place it speaks of.
 * Uzenetek stores the line and sheet on each list item under two private roles, and ImportHely
 * reads them back. The source text is loaded at the first visit and reused until new messages
 * arrive or a spreadsheet message takes over the pane.
 */
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>

#include "editor/ablak.h"

namespace vemsa::editor {

namespace {

constexpr int kSorSzerep = Qt::UserRole + 1;  // an import message's line
constexpr int kLapSzerep = Qt::UserRole + 2;  // and sheet

}  // namespace

void Szerkeszto::Uzenetek(const QString& path, const Diagnostics& diagnostics, bool bankfajl) {
    importModel_->clear();
    importForras_->clear();
    // With an empty path ImportHely returns at once, so messages about a bank file are listed but
    // lead nowhere.
    importFajl_ = bankfajl ? QString() : path;
    importBetoltve_ = false;
    for (const auto& d : diagnostics.items()) {
        auto* item = new QStandardItem(QString::fromStdString(d.Format()));
        item->setToolTip(item->text());
        item->setData(item->text(), Qt::AccessibleTextRole);
        item->setIcon(style()->standardIcon(d.error() ? QStyle::SP_MessageBoxCritical
                                                      : QStyle::SP_MessageBoxWarning));
        item->setData(qlonglong(d.line), kSorSzerep);
        item->setData(QString::fromStdString(d.sheet), kLapSzerep);
        importModel_->appendRow(item);
    }
    if (importModel_->rowCount() > 0) fulek_->setCurrentWidget(importOldal_);
}

void Szerkeszto::ImportHely(const QModelIndex& i) {
    const auto line = i.data(kSorSzerep).toLongLong();
    const QString sheet = i.data(kLapSzerep).toString();
    if (importFajl_.isEmpty() || line <= 0) return;
    const auto format = FormatumNevbol(importFajl_);
    if (!sheet.isEmpty() || format == formats::Format::Xlsx || format == formats::Format::Ods) {
        // A spreadsheet is not shown here; its place is said.
        importBetoltve_ = false;
        importForras_->setPlainText(
            sheet.isEmpty()
                ? QStringLiteral("%1, %2. sor").arg(QFileInfo(importFajl_).fileName()).arg(line)
                : QStringLiteral("%1, „%2” munkalap, %3. sor")
                      .arg(QFileInfo(importFajl_).fileName(), sheet)
                      .arg(line));
        return;
    }
    if (!importBetoltve_) {
        QFile f(importFajl_);
        // 67,108,864 bytes. A larger or unopenable file leaves importBetoltve_ false, so the next
        // pick tries again.
        constexpr qint64 kMax = 64 << 20;
        if (!f.open(QIODevice::ReadOnly) || f.size() > kMax) return;
        importForras_->setPlainText(ForrasSzovege(f.readAll()));
        importBetoltve_ = true;
    }
    const QTextBlock block = importForras_->document()->findBlockByNumber(int(line) - 1);
    if (!block.isValid()) return;
    QTextCursor c(block);
    importForras_->setTextCursor(c);
    QTextEdit::ExtraSelection sel;
    sel.cursor = c;
    sel.format.setBackground(QColor(255, 236, 160));
    // The cursor selects no characters, so without this property there would be nothing to colour.
    sel.format.setProperty(QTextFormat::FullWidthSelection, true);
    importForras_->setExtraSelections({sel});
    importForras_->centerCursor();
}

}  // namespace vemsa::editor
