/*
 * Flattens a memo to one line; trimming last removes the blank a leading break leaves.
 */
#include "core/text/memo_inline.h"

#include <QRegularExpression>

namespace quillet {

QString inlineMemo(const QString& memo) {
    static const QRegularExpression breaks(QStringLiteral("\\s*\\n+\\s*"));
    QString result = memo;
    return result.replace(breaks, QStringLiteral(" ")).trimmed();
}

}  // namespace quillet
