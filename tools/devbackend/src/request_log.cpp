/*
 * Counts by walking the whole log, so injected requests and those that were never answered count
 * too.
 */
#include "request_log.h"

namespace quillet::devbackend {

int RequestLog::count(const QByteArray& method, const QString& pathPrefix) const {
    int total = 0;
    for (const LoggedRequest& entry : _entries) {
        if ((method.isEmpty() || entry.method == method) && entry.path.startsWith(pathPrefix)) ++total;
    }
    return total;
}

}  // namespace quillet::devbackend
