#pragma once

#include "base/error.h"
#include "base/result.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "platform/state/provider.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillet {

// Writes the expenses of shared ledgers: the backend first, then the local
// mirror. Only what the receipt queue needs is declared so far.
class SharedExpenseRepository {
public:
    virtual ~SharedExpenseRepository() = default;
    // The new local id, or a Failure with a message for the user.
    virtual QCoro::Task<Result<qint64>> saveExpense(SharedExpense expense) = 0;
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
