/*
 * Formats a result as one line; the closing two-argument arg() leaves a "%4" inside an error text
 * alone.
 */
#include "features/sync/domain/sync_result.h"

namespace quillet {

QString SyncResult::toString() const {
    return QStringLiteral("SyncResult(pushed: %1, pulled: %2, errors: [%3], syncedAt: %4)")
        .arg(pushed)
        .arg(pulled)
        .arg(errors.join(QStringLiteral(", ")), syncedAt.toString(Qt::ISODateWithMs));
}

}  // namespace quillet
