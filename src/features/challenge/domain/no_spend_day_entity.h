#pragma once

#include "core/database/row.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// A day without spending, as the phone records it, with the daily budget it left unspent.
struct NoSpendDayEntity {
    std::optional<qint64> id;
    QDateTime date;  // local, from `date` in milliseconds
    qint64 dailyBudgetSaved = 0;  // `daily_budget_saved`; 0 when null
    std::optional<QDateTime> createdAt;

    static NoSpendDayEntity fromMap(const Row& row);
    // "NoSpendDayEntity(id: 1, date: ..., rarivOrazuvSaved: ..., createdAt: ...)"
    QString toString() const;
    bool operator==(const NoSpendDayEntity&) const = default;
};

}  // namespace quillet
