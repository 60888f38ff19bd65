#include "core/text/uri_component.h"

#include <QUrl>

namespace quillet {

QString encodeUriComponent(const QString& text) {
    // toPercentEncoding keeps the unreserved set (letters, digits, - . _ ~);
    // encodeURIComponent also keeps ! * ' ( ).
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

}  // namespace quillet
