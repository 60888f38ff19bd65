#pragma once

#include "base/error.h"
#include "base/result.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// Reads and writes the expenses of shared ledgers: writes go to the backend
// first, then the local mirror. Failures of a write carry the shared write-
// failure message (see isSharedLedgerNotAuthorized). The operations beyond
// saveExpense answer a clear failure until an implementation provides them.
class SharedExpenseRepository {
public:
    virtual ~SharedExpenseRepository() = default;
    // The new local id, or a Failure with a message for the user.
    virtual QCoro::Task<Result<qint64>> saveExpense(SharedExpense expense) = 0;
    // The group's live expenses from the start day 00:00 to the end of the
    // end day, newest first; `refreshRemote` false reads the local mirror only.
    virtual QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QDateTime endDate, QString groupId, QDateTime startDate,
                                                                  bool refreshRemote = true) {
        co_return Failure(QStringLiteral("Failed to load shared expenses: Shared ledgers are not available"));
    }
    // Every payment of one instalment series; the number of rows saved.
    virtual QCoro::Task<Result<int>> saveInstallmentSeries(QList<SharedExpense> expenses) {
        co_return Failure(QStringLiteral("Shared ledgers are not available"));
    }
    // The row's cloud id; none when it is missing or empty.
    virtual QCoro::Task<std::optional<QString>> cloudIdForLocalId(qint64 localId) { co_return std::nullopt; }
};

// Until the shared-ledger data is in place nothing can be written to a
// shared ledger; the access state already keeps every caller from trying.
class UnavailableSharedExpenseRepository : public SharedExpenseRepository {
public:
    QCoro::Task<Result<qint64>> saveExpense(SharedExpense) override {
        co_return Failure(QStringLiteral("Shared ledgers are not available"));
    }
};

inline const Provider<SharedExpenseRepository> sharedExpenseRepositoryProvider{
    [](Ref&) -> std::shared_ptr<SharedExpenseRepository> { return std::make_shared<UnavailableSharedExpenseRepository>(); },
    QStringLiteral("sharedExpenseRepositoryProvider")};

// A group's categories, refreshed from the backend; fails when they cannot
// be loaded.
inline const FutureFamilyProvider<QList<SharedCategory>, QString> sharedCategoriesRemoteProvider{
    [](Ref&, const QString&) -> QCoro::Task<QList<SharedCategory>> {
        throw Error(QStringLiteral("Shared ledgers are not available"));
        co_return {};
    },
    QStringLiteral("sharedCategoriesRemoteProvider"), true};

}  // namespace quillet
