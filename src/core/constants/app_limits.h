#pragma once

#include <QDateTime>

namespace quillet {

// The earliest moment an entry, a custom budget or a search range may have.
inline const QDateTime& minExpenseDate() {
    static const QDateTime earliest(QDate(2000, 1, 1), QTime(0, 0));
    return earliest;
}

}  // namespace quillet
