#pragma once

#include "core/database/row.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

class Statement;

// A recurring monthly expense template. Months are year × 100 + month (202608).
struct FixedExpense {
    QString id;
    QString name;
    qint64 amount = 0;
    int paymentDay = 1;  // 1 to 31
    std::optional<QString> categoryId;
    bool isActive = true;
    std::optional<qint64> lastRegisteredMonth;
    QList<qint64> skippedMonths;
    bool isExcludedFromBudget = false;
    qint64 createdAt = 0;  // ms since the epoch

    // A new template: random id, payment day clamped into 1 to 31, active and
    // excluded from the budget, created now, nothing skipped.
    static FixedExpense create(qint64 amount, std::optional<QString> categoryId,
                               std::optional<qint64> lastRegisteredMonth, QString name, int paymentDay);

    // Throws RecordFormatError for a missing or wrongly typed id, name,
    // amount, payment day, active flag or creation time.
    static FixedExpense fromMap(const Row& row);
    // The columns fromStatement reads, "id, name, ...", for a SELECT.
    static const QString& selectList();
    // fromMap's answer for the current row of a statement that selects selectList().
    static FixedExpense fromStatement(const Statement& statement);
    // `skipped_months` as JSON only when the list is not empty, else absent.
    Row toMap() const;
    // Stored `skipped_months` read back: a JSON list of integers, anything else none.
    static QList<qint64> decodeSkippedMonths(const std::optional<QString>& text);

    // The same template when the month is already skipped, else a copy with it appended.
    FixedExpense addSkippedMonth(int year, int month) const;

    QString toString() const;
    bool operator==(const FixedExpense&) const = default;
};

}  // namespace quillet
