#include "editor/felismeres.h"

#include <QFile>

namespace vemsa::editor {

formats::Format TxtFormatum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return formats::Format::Vemsa;
    // The beginning tells: a large bank is not read twice.
    const QByteArray head = f.read(64 << 10);
    return formats::TextFormatOf(std::string_view(head.constData(), std::size_t(head.size())))
        .value_or(formats::Format::Vemsa);
}

}  // namespace vemsa::editor
