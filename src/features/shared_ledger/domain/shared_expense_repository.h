#pragma once

#include "base/error.h"
#include "base/result.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "platform/state/provider.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// Reads and writes the expenses of shared ledgers: writes go to the backend
// first, then to the local mirror. Write failures carry the shared-ledger
// write-failure text (a refusal for lack of rights is marked "not_authorized").
class SharedExpenseRepository {
public:
    virtual ~SharedExpenseRepository() = default;
    // Creates or updates the row; the saved row's local id.
    virtual QCoro::Task<Result<qint64>> saveExpense(SharedExpense expense) = 0;
    // Every row of one group in one batch; the number saved. Given cloud ids are kept.
    virtual QCoro::Task<Result<int>> saveInstallmentSeries(QList<SharedExpense> expenses) = 0;
    // The live row, re-read from the backend; none when it is gone there or here.
    virtual QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString groupId, qint64 localId) = 0;
    // The group's live expenses from `start`'s day through `end`'s day, newest
    // first; without `refreshRemote` only the local mirror is read.
    virtual QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString groupId, QDate start, QDate end,
                                                                  bool refreshRemote = true) = 0;
    // The row's cloud id, none when it is missing or empty (errors only logged).
    virtual QCoro::Task<std::optional<QString>> cloudIdForLocalId(qint64 localId) = 0;
    // Soft-deletes the row remotely and locally and records a deletion.
    virtual QCoro::Task<Result<void>> deleteExpense(QString groupId, qint64 localId) = 0;
    // Soft-deletes every live row of the series; the number deleted remotely.
    virtual QCoro::Task<Result<int>> deleteInstallmentSeries(QString groupId, QString installmentGroupId) = 0;
};

// Until the shared-ledger data is in place nothing can be read from or
// written to a shared ledger; the access state already keeps every caller
// from trying.
class UnavailableSharedExpenseRepository : public SharedExpenseRepository {
public:
    static Failure unavailable() { return Failure(QStringLiteral("Shared ledgers are not available")); }
    QCoro::Task<Result<qint64>> saveExpense(SharedExpense) override { co_return unavailable(); }
    QCoro::Task<Result<int>> saveInstallmentSeries(QList<SharedExpense>) override { co_return unavailable(); }
    QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString, qint64) override { co_return unavailable(); }
    QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString, QDate, QDate, bool) override { co_return unavailable(); }
    QCoro::Task<std::optional<QString>> cloudIdForLocalId(qint64) override { co_return std::nullopt; }
    QCoro::Task<Result<void>> deleteExpense(QString, qint64) override { co_return unavailable(); }
    QCoro::Task<Result<int>> deleteInstallmentSeries(QString, QString) override { co_return unavailable(); }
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
