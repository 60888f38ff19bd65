#pragma once

#include "base/json_fwd.h"
#include "core/database/row.h"
#include "core/time/instant.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

struct SharedIncomeChanges;

// An income of a shared ledger (group). Local rows live in `shared_incomes`,
// remote rows in `sync_shared_incomes`; the readers throw RecordFormatError
// for a row that breaks a required type, which fails the whole operation.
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

    // The columns every read of the backend table asks for.
    static const QString& remoteColumns();

    QDateTime dateTime() const { return QDateTime::fromMSecsSinceEpoch(date); }
    SharedIncome copyWith(const SharedIncomeChanges& changes) const;

    static SharedIncome fromLocalMap(const Row& row);
    // Times are written as held: a backend time keeps its "Z".
    Row toLocalMap() const;
    static SharedIncome fromRemoteMap(const Json& row);
    // Times in UTC and left out when absent; no local id, no `deleted_at`.
    Json toRemoteMap() const;

    bool operator==(const SharedIncome&) const = default;
};

// The named arguments of SharedIncome::copyWith: each given one replaces its
// field; clearSharedIncomeCategoryId makes the category absent whatever else.
struct SharedIncomeChanges {
    std::optional<qint64> id;
    std::optional<QString> groupId;
    std::optional<QString> sharedIncomeCategoryId;
    bool clearSharedIncomeCategoryId = false;
    std::optional<QString> createdByUserId;
    std::optional<QString> source;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;
    std::optional<QString> cloudId;
};

// An income category of a shared group; its id is also its backend cloud id.
struct SharedIncomeCategory {
    QString id;
    QString groupId;
    QString name;
    QString iconName = QStringLiteral("payments");
    int sortOrder = 0;
    bool isSeed = false;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;
    std::optional<Instant> deletedAt;

    static const QString& remoteColumns();

    SharedIncomeCategory copyWith(const QString& newName, const Instant& newUpdatedAt) const;

    static SharedIncomeCategory fromLocalMap(const Row& row);
    // Missing times become the current local time.
    Row toLocalMap() const;
    static SharedIncomeCategory fromRemoteMap(const Json& row);
    // No times: the backend keeps them.
    Json toRemoteMap() const;

    bool operator==(const SharedIncomeCategory&) const = default;
};

}  // namespace quillet
