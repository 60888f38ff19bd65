#pragma once

#include "base/json_fwd.h"
#include "core/database/row.h"
#include "features/budget/domain/budget_mode.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

namespace quillet {

// The one basic budget of a shared group, as `sync_shared_budgets` and its
// mirror `shared_budgets` keep it (the two tables share their column names,
// and history rows read through the same helpers).
struct SharedBudget {
    std::optional<qint64> id;  // the mirror's row id; none for a backend or built value
    QString groupId;
    qint64 monthlyBudget = 0;  // the cycle's total; 0: no budget
    qint64 income = 0;         // carried along, never computed here
    qint64 fixedExpenses = 0;  // carried along, never computed here
    int startDay = 1;
    bool useLastDayOfMonth = false;
    std::optional<qint64> dailySeedAmount;
    bool rolloverEnabled = false;
    std::optional<QSet<QString>> includedCategoryIds;  // none (never empty): every category

    // Monthly without a seed of at least 1; daily otherwise, rolling over when asked.
    BudgetMode mode() const;
    bool isCumulativeMode() const { return mode() == BudgetMode::dailyCumulative; }
    bool hasBudget() const { return monthlyBudget > 0; }

    // The zero budget a group without an active row reads as.
    static SharedBudget empty(const QString& groupId);

    // Throws Error for a missing group id or text where a number belongs.
    static SharedBudget fromMap(const Json& row);
    static SharedBudget fromMap(const Row& row);

    // Absent → false; a boolean as it is; a number when its integer part is
    // 1; anything else when its text is "1" or "true".
    static bool readFlag(const Json& value);
    static bool readFlag(const QVariant& value);

    // A list, or a JSON list text, of ids; anything else (malformed text
    // too) and an empty result read as none.
    static std::optional<QSet<QString>> decodeIncludedCategoryIds(const Json& value);
    static std::optional<QSet<QString>> decodeIncludedCategoryIds(const QVariant& value);
    // Sorted, compact JSON: one set has one text. None or empty → none (a null column).
    static std::optional<QString> encodeIncludedCategoryIds(const std::optional<QSet<QString>>& ids);

    bool operator==(const SharedBudget&) const = default;
};

// One row of a group's settings history: when the settings were written and
// the cycle start they set.
struct SharedBudgetSettingsRecord {
    QDateTime createdAt;  // local time
    int startDay = 1;
    bool useLastDayOfMonth = false;

    bool operator==(const SharedBudgetSettingsRecord&) const = default;
};

}  // namespace quillet
