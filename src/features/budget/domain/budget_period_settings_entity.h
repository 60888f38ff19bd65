#pragma once

#include "core/database/row.h"
#include "features/budget/domain/budget_mode.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QStringList>

#include <optional>

namespace quillet {

class StoredTimeReader;

// One row of `budget_period_settings`: the mode, the per-day amount and the
// counted categories from `effectiveFrom` on. Rows are never edited: a save
// writes a new row (see BudgetRepository::savePeriodSettings).
struct BudgetPeriodSettingsEntity {
    QString id;  // UUID v4 for rows made here; also the backend's cloud id
    bool rolloverEnabled = false;
    // The categories that count against the budget, each once, in the
    // order given; absent means every category, never an empty list.
    std::optional<QStringList> includedCategoryIds;
    std::optional<qint64> dailySeedAmount;
    QDateTime effectiveFrom;
    std::optional<QDateTime> createdAt;

    // Monthly without a per-day amount of at least 1, whatever the rollover flag says.
    BudgetMode mode() const;
    bool isCumulativeMode() const { return mode() == BudgetMode::dailyCumulative; }

    // "[]" for absent or empty, else a JSON array of the ids.
    static QString encodeCategoryIds(const std::optional<QStringList>& ids);
    // The string elements of a JSON array, each once; absent for null,
    // empty or broken text, any other JSON value, or no string element.
    static std::optional<QStringList> decodeCategoryIds(const QVariant& stored);

    // Throws RecordFormatError without an `id` or a readable `effective_from`.
    static BudgetPeriodSettingsEntity fromMap(const Row& row);
    // The same, with the times read by a reader kept over many rows.
    static BudgetPeriodSettingsEntity fromMap(const Row& row, StoredTimeReader& times);
    // id, rollover_enabled, included_category_ids, daily_seed_amount,
    // effective_from, created_at (only when set), updated_at = `now`.
    Row toMap(const QDateTime& now) const;

    // "BudgetPeriodSettings(rollover=..., filter={...}, dailySeed=..., from=...)", for logs.
    QString toString() const;

    // `createdAt` is not compared; the categories compare as sets.
    bool operator==(const BudgetPeriodSettingsEntity& other) const;
};

size_t qHash(const BudgetPeriodSettingsEntity& settings, size_t seed = 0);

}  // namespace quillet
