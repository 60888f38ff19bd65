#pragma once

#include <QDateTime>
#include <QString>

namespace quillet {

// One period of a custom budget: from local midnight of its first day to
// 23:59:59.999 of its last day, both ends inclusive.
struct CustomBudgetPeriod {
    QDateTime start;
    QDateTime end;

    bool contains(const QDateTime& instant) const { return instant >= start && instant <= end; }
    // Calendar days from the first to the last day, both counted.
    qint64 totalDays() const { return start.date().daysTo(end.date()) + 1; }
    bool operator==(const CustomBudgetPeriod& other) const { return start == other.start && end == other.end; }
    // "CustomBudgetPeriod(<start> ~ <end>, <n> days)", for logs.
    QString toString() const;
};

}  // namespace quillet
