/*
 * Gives tests a complete expense repository in which each operation is refused, so a derived
 * double overrides just the calls it needs. An unexpected call then comes back as a failure
 * instead of as plausible empty data.
 */
#pragma once

#include "features/shared_ledger/domain/shared_expense_repository.h"

namespace quillet::test {

// A shared expense store whose every call fails; test doubles derive from it
// and answer only the calls their test makes.
struct RefusingSharedExpenses : SharedExpenseRepository {
    // A plain `Failure` converts to each of the differing `Result` types below, so one helper
    // serves them.
    static Failure refused() { return Failure(QStringLiteral("not here")); }
    QCoro::Task<Result<qint64>> saveExpense(SharedExpense) override { co_return refused(); }
    QCoro::Task<Result<qint64>> saveMovedExpense(SharedExpense) override { co_return refused(); }
    QCoro::Task<Result<qint64>> saveInstallmentSeries(QList<SharedExpense>) override { co_return refused(); }
    QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString, qint64) override { co_return refused(); }
    QCoro::Task<Result<std::optional<SharedExpense>>> getByCloudId(QString, QString) override { co_return refused(); }
    QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString, QDate, QDate, bool) override { co_return refused(); }
    // This call has no `Result` to carry a failure; its refusal therefore looks the same as an
    // expense without a cloud id.
    QCoro::Task<std::optional<QString>> cloudIdForLocalId(qint64) override { co_return std::nullopt; }
    QCoro::Task<Result<void>> deleteExpense(QString, qint64, SharedDeleteActivity) override { co_return refused(); }
    QCoro::Task<Result<int>> deleteInstallmentSeries(QString, QString) override { co_return refused(); }
    QCoro::Task<Result<int>> countByCategoryId(QString, QString) override { co_return refused(); }
    QCoro::Task<Result<std::optional<QDateTime>>> getEarliestExpenseDate(QString) override { co_return refused(); }
};

}  // namespace quillet::test
