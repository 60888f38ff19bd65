#pragma once

#include <QHashFunctions>
#include <QString>

namespace quillet {

// What the coordinator caches and de-duplicates reports by.
struct AiReportKey {
    QString scope;
    QString kind;
    QString start;  // "YYYY-MM-DD"
    QString end;

    // "personal/budget_cycle@2025-06-01~2025-06-30", for logs.
    QString text() const {
        return scope + QLatin1Char('/') + kind + QLatin1Char('@') + start + QLatin1Char('~') + end;
    }
    bool operator==(const AiReportKey&) const = default;
};

inline size_t qHash(const AiReportKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.scope, key.kind, key.start, key.end);
}

}  // namespace quillet
