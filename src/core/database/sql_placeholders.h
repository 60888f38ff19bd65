#pragma once

#include <QString>

namespace quillet {

// "?,?,?" for an IN list of `count` bound values.
inline QString sqlPlaceholders(int count) {
    QString marks;
    marks.reserve(count * 2);
    for (int i = 0; i < count; ++i) marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marks;
}

// The largest IN list sent in one statement.
inline constexpr int kSqlIdsPerStatement = 500;

}  // namespace quillet
