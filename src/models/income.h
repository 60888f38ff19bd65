#pragma once

#include "core/database/row.h"
#include "core/time/instant.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// One personal income, a row of `incomes`; its text id is also its cloud id.
struct Income {
    QString id;
    double amount = 0.0;
    std::optional<QString> categoryId;
    qint64 date = 0;  // ms since the epoch
    std::optional<QString> source;
    std::optional<QString> memo;
    bool isFixedIncome = false;
    std::optional<QString> fixedIncomeId;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;

    // Throws RecordFormatError for a missing or wrongly typed id, amount or date.
    static Income fromMap(const Row& row);
    Row toMap() const;
    QDateTime dateTime() const { return QDateTime::fromMSecsSinceEpoch(date); }

    bool operator==(const Income&) const = default;
};

}  // namespace quillet
