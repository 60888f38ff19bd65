#pragma once

#include "core/time/instant.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// An income of a shared ledger (group), as the shared-ledger repositories
// hold it. A plain value: the mirror's row format and the backend calls
// belong to the shared-ledger data.
struct SharedIncome {
    std::optional<qint64> id;  // local mirror id; none before it is stored
    QString groupId;
    std::optional<QString> sharedIncomeCategoryId;
    QString createdByUserId;
    double amount = 0.0;
    qint64 date = 0;  // ms since the epoch
    std::optional<QString> source;
    std::optional<QString> memo;
    bool isFixedIncome = false;
    std::optional<QString> fixedIncomeId;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;
    std::optional<QString> cloudId;
    std::optional<Instant> deletedAt;

    QDateTime dateTime() const { return QDateTime::fromMSecsSinceEpoch(date); }
    bool operator==(const SharedIncome&) const = default;
};

// An income category of a shared group.
struct SharedIncomeCategory {
    QString id;
    QString groupId;
    QString name;
    QString iconName = QStringLiteral("payments");
    int sortOrder = 0;
    bool isSeed = false;

    bool operator==(const SharedIncomeCategory&) const = default;
};

}  // namespace quillet
