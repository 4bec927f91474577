/*
 * Keeps the recent files in QSettings and fills their menu. Two settings belong together: the
 * paths, newest first, and a map from path to format name for files whose name alone would give
 * another format. LegutobbiHozzaad rewrites both, and LegutobbiMenu reads them back so that an
 * entry passes both to Megnyitas.
 */
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include "editor/ablak.h"

namespace vemsa::editor {

namespace {

// A single digit, so that each menu entry has its own number key.
constexpr int kLegutobbiDb = 8;

}  // namespace

QStringList Szerkeszto::Legutobbiak() const {
    return QSettings().value(QStringLiteral("legutobbiFajlok")).toStringList();
}

void Szerkeszto::LegutobbiHozzaad(const QString& path, std::optional<formats::Format> format) {
    QStringList l = Legutobbiak();
    const QString abs = QFileInfo(path).absoluteFilePath();
    // Removed before it is put in front, so a file opened again moves up and is not listed twice.
    l.removeAll(abs);
    l.prepend(abs);
    while (l.size() > kLegutobbiDb) l.removeLast();
    QSettings s;
    s.setValue(QStringLiteral("legutobbiFajlok"), l);
    // A format chosen in the dialog (an Aiken or GIFT .txt) is not in the name: kept, so
    // that the recent entry opens the file as it was opened.
    QVariantMap formatumok = s.value(QStringLiteral("legutobbiFormatumok")).toMap();
    // Drops the formats of paths that fell off the list. erase returns the next iterator, so the
    // loop header must not advance it.
    for (auto it = formatumok.begin(); it != formatumok.end();)
        it = l.contains(it.key()) ? std::next(it) : formatumok.erase(it);
    if (format && format != FormatumNevbol(path))
        formatumok[abs] = QString::fromUtf8(formats::Name(*format).data(),
                                            qsizetype(formats::Name(*format).size()));
    else
        formatumok.remove(abs);
    s.setValue(QStringLiteral("legutobbiFormatumok"), formatumok);
}

void Szerkeszto::LegutobbiMenu() {
    legutobbiMenu_->clear();
    const QStringList l = Legutobbiak();
    if (l.isEmpty()) legutobbiMenu_->addAction(QStringLiteral("(nincs)"))->setEnabled(false);
    const QVariantMap formatumok = QSettings().value(QStringLiteral("legutobbiFormatumok")).toMap();
    int n = 1;
    for (const QString& path : l) {
        // The number is filled in before the path, so a percent sign with a digit in a file name
        // is not taken for a place to fill.
        auto* a = legutobbiMenu_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(path));
        const auto format = formats::ByName(formatumok.value(path).toString().toStdString());
        connect(a, &QAction::triggered, this, [this, path, format] { Megnyitas(path, format); });
    }
}

}  // namespace vemsa::editor
