/*
 * Puts a real personal ledger source behind switches, so a test decides when a range read goes on
 * and whether a range or day read fails. A range read waits at a gate, then fails or asks the
 * ledger; a day read counts itself and does not wait. The other reads and the category lookups go
 * straight to the ledger.
 */
#pragma once

#include "features/expense/data/expense_repository_impl.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "support/held_calls.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet::test {

// The personal ledger whose week reads a test can hold and whose day read it
// can fail.
class HeldWeeklySource final : public LedgerStatsSource {
public:
    // Range reads wait here under the label "range" until the test lets them go on.
    HeldCalls gates;
    bool failDay = false;
    bool failRange = false;
    // Counted before the failure check, so a failed day read counts too.
    int dayReads = 0;

    QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime start, QDateTime end) override {
        HeldCalls::Awaiter waiting = gates.wait(QString::fromLatin1("range"));
        co_await waiting;
        // Looked at after the wait, so a test can still set the flag while the read is held.
        if (failRange) co_return Failure(QString::fromLatin1("Failed to read the week"));
        co_return co_await _ledger.getExpensesByDateRange(start, end);
    }
    QCoro::Task<Result<QList<Expense>>> getExpensesByDate(QDateTime day) override {
        ++dayReads;
        if (failDay) co_return Failure(QString::fromLatin1("Failed to read the day"));
        co_return co_await _ledger.getExpensesByDate(day);
    }
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getExpenseDateRange() override { return _ledger.getExpenseDateRange(); }
    QCoro::Task<Result<QList<CategoryBucketSum>>> getCategorySumsByBuckets(QList<ExpenseDateBucket> buckets) override {
        return _ledger.getCategorySumsByBuckets(std::move(buckets));
    }
    QCoro::Task<Result<QList<Income>>> getIncomesByDateRange(QDateTime start, QDateTime end) override {
        return _ledger.getIncomesByDateRange(start, end);
    }
    QCoro::Task<Result<QList<Income>>> getAllIncomes() override { return _ledger.getAllIncomes(); }
    QCoro::Task<Result<bool>> hasAnyIncome() override { return _ledger.hasAnyIncome(); }
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getIncomeDateRange() override { return _ledger.getIncomeDateRange(); }
    QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() override { return _ledger.getIncomeCategories(); }
    QString categoryName(const QString& id) const override { return _ledger.categoryName(id); }
    QString categoryEmoji(const QString& id) const override { return _ledger.categoryEmoji(id); }

private:
    // A held read uses this after it resumes, so the source must outlive its pending reads.
    PersonalLedgerStatsSource _ledger{std::make_shared<ExpenseRepositoryImpl>()};
};

}  // namespace quillet::test
