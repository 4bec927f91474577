#pragma once
// Bank texts are Windows-1250 bytes; the windows show them through Qt's decoder.

#include <QString>
#include <QStringDecoder>
#include <string_view>

namespace vemsa::controls {

inline QString FromBank(std::string_view bytes) {
    QStringDecoder decoder("Windows-1250");
    QString s = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

}  // namespace vemsa::controls
