#pragma once

#include "core/database/row.h"
#include "features/budget/domain/custom_budget_period_type.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace quillet {

// A named budget of its own beside the monthly one: an amount per period for
// some categories (none listed: every category), once or repeating. Its
// settings over time live in custom_budget_history.
struct CustomBudgetEntity {
    QString id;  // UUID v4 for budgets made here; also the backend's cloud id
    QString name;
    std::optional<QString> emoji;
    qint64 amount = 0;
    QStringList categoryIds;
    CustomBudgetPeriodType periodType = CustomBudgetPeriodType::monthly;
    QDateTime startDate;  // only its calendar day matters
    std::optional<QDateTime> endDate;  // last day of a one-off budget
    std::optional<qint64> recurIntervalDays;  // below 1 or absent counts as 1
    bool rolloverEnabled = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // The JSON array text both editions store ("[]" for none).
    static QString encodeCategoryIds(const QStringList& ids);
    // The string elements of a JSON array, in order; anything else (no
    // text, broken JSON, an object) is an empty list.
    static QStringList decodeCategoryIds(const QVariant& stored);

    // Throws RecordFormatError without an `id` or a readable `start_date`.
    static CustomBudgetEntity fromMap(const Row& row);
    // The row without the sync columns; `created_at` only when set,
    // `updated_at` = `now`.
    Row toMap(const QDateTime& now) const;

    // "CustomBudgetEntity(id: ..., name: ..., ...)", for logs.
    QString toString() const;
    bool operator==(const CustomBudgetEntity& other) const = default;
};

size_t qHash(const CustomBudgetEntity& budget, size_t seed = 0);

// Stored times: local ISO-8601 text with milliseconds and no zone, as both
// editions write them; parsed leniently back to local time.
QString customBudgetTimeText(const QDateTime& time);
std::optional<QDateTime> customBudgetTimeOf(const Row& row, const QString& column);

}  // namespace quillet
