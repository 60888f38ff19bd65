/*
 * Joins the lines of a memo: "a \n\n b" becomes "a b".
 */
#include "core/text/inline_memo.h"

#include <QRegularExpression>

namespace quillet {

QString inlineMemo(const QString& memo) {
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*\\n+\\s*"));
    return QString(memo).replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

}  // namespace quillet
