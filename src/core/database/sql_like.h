#pragma once

#include <QString>

namespace quillet {

// The text of a LIKE pattern (with ESCAPE '\') that matches `text` literally:
// the escape character first, then the wildcards.
inline QString sqlLikeLiteral(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

}  // namespace quillet
