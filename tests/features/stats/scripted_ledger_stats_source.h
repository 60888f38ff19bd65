/*
 * Answers statistics reads from public fields that a test fills in, in place of a real backend.
 * Each read that has its own call name passes the shared gate under that name, then returns either
 * the failure scripted for it or the answer. Failures and fields are looked at after the gate, so
 * a test can still change them while a call is held. Reads that take a range or buckets note their
 * arguments before the gate, so a held request can already be inspected.
 */
#pragma once

#include "features/stats/domain/ledger_stats_source.h"
#include "support/held_calls.h"

#include <QHash>
#include <QMap>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet::test {

// A shared ledger's statistics source, scripted by the test: what each read
// answers, which reads fail (by name, with a message), the ranges asked for,
// and every call counted and, while `calls.held` is set, kept waiting.
class ScriptedLedgerStatsSource final : public LedgerStatsSource {
public:
    QList<Expense> expenses;
    QList<Income> incomes;
    QList<IncomeCategory> incomeCategories;
    // Left empty, this is still a successful answer: a ledger without a date span, not a failed
    // read.
    std::optional<LedgerDateSpan> expenseSpan;
    QList<CategoryBucketSum> bucketSums;
    QHash<QString, QString> names;            // category id -> name; others get "Other"
    // An entry stays in force until the test removes it, so repeated calls under that name keep
    // failing.
    QMap<QString, QString> failures;           // call name -> failure message
    QList<std::pair<QDateTime, QDateTime>> expenseRanges, incomeRanges;
    QList<QList<ExpenseDateBucket>> bucketReads;
    HeldCalls calls;

    QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime start, QDateTime end) override {
        // Noted ahead of the gate and the failure check, so held and failing requests are in the
        // list too, in the order they were made.
        expenseRanges.append({start, end});
        HeldCalls::Awaiter gate = calls.wait(QStringLiteral("getExpensesByDateRange"));
        co_await gate;
        if (auto failure = failed(QStringLiteral("getExpensesByDateRange"))) co_return *failure;
        // The range is not applied: the whole list comes back whatever dates were asked for,
        // unlike the incomes below.
        co_return Success<QList<Expense>>{expenses};
    }
    QCoro::Task<Result<QList<Expense>>> getExpensesByDate(QDateTime day) override {
        // Has no call name of its own. It is recorded as the pair {day, day} and is held, counted
        // and failed as getExpensesByDateRange.
        co_return co_await getExpensesByDateRange(day, day);
    }
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getExpenseDateRange() override {
        HeldCalls::Awaiter gate = calls.wait(QStringLiteral("getExpenseDateRange"));
        co_await gate;
        if (auto failure = failed(QStringLiteral("getExpenseDateRange"))) co_return *failure;
        co_return Success<std::optional<LedgerDateSpan>>{expenseSpan};
    }
    QCoro::Task<Result<QList<CategoryBucketSum>>> getCategorySumsByBuckets(QList<ExpenseDateBucket> buckets) override {
        bucketReads.append(buckets);
        HeldCalls::Awaiter gate = calls.wait(QStringLiteral("getCategorySumsByBuckets"));
        co_await gate;
        if (auto failure = failed(QStringLiteral("getCategorySumsByBuckets"))) co_return *failure;
        // The buckets are recorded but do not shape the answer; the test has to script sums that
        // fit them.
        co_return Success<QList<CategoryBucketSum>>{bucketSums};
    }
    QCoro::Task<Result<QList<Income>>> getIncomesByDateRange(QDateTime start, QDateTime end) override {
        incomeRanges.append({start, end});
        HeldCalls::Awaiter gate = calls.wait(QStringLiteral("getIncomesByDateRange"));
        co_await gate;
        if (auto failure = failed(QStringLiteral("getIncomesByDateRange"))) co_return *failure;
        QList<Income> inRange;
        for (const Income& income : incomes) {
            // Both ends are inclusive, compared in milliseconds: an income exactly at the end
            // still counts.
            if (income.date >= start.toMSecsSinceEpoch() && income.date <= end.toMSecsSinceEpoch()) inRange.append(income);
        }
        co_return Success<QList<Income>>{inRange};
    }
    QCoro::Task<Result<QList<Income>>> getAllIncomes() override {
        HeldCalls::Awaiter gate = calls.wait(QStringLiteral("getAllIncomes"));
        co_await gate;
        if (auto failure = failed(QStringLiteral("getAllIncomes"))) co_return *failure;
        co_return Success<QList<Income>>{incomes};
    }
    QCoro::Task<Result<bool>> hasAnyIncome() override {
        HeldCalls::Awaiter gate = calls.wait(QStringLiteral("hasAnyIncome"));
        co_await gate;
        if (auto failure = failed(QStringLiteral("hasAnyIncome"))) co_return *failure;
        // Follows from the scripted incomes, whatever their dates, so it can't disagree with
        // getAllIncomes.
        co_return Success<bool>{!incomes.isEmpty()};
    }
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getIncomeDateRange() override {
        HeldCalls::Awaiter gate = calls.wait(QStringLiteral("getIncomeDateRange"));
        co_await gate;
        if (auto failure = failed(QStringLiteral("getIncomeDateRange"))) co_return *failure;
        // Reports no span even when incomes are scripted.
        co_return Success<std::optional<LedgerDateSpan>>{std::nullopt};
    }
    QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() override {
        HeldCalls::Awaiter gate = calls.wait(QStringLiteral("getIncomeCategories"));
        co_await gate;
        if (auto failure = failed(QStringLiteral("getIncomeCategories"))) co_return *failure;
        co_return Success<QList<IncomeCategory>>{incomeCategories};
    }
    QString categoryName(const QString& categoryId) const override {
        return names.value(categoryId, QStringLiteral("Other"));
    }
    QString categoryEmoji(const QString&) const override { return QStringLiteral("more_horiz"); }

private:
    std::optional<Failure> failed(const QString& call) const {
        // Tests for the key, not the text, so an entry with an empty message still fails the call.
        if (!failures.contains(call)) return std::nullopt;
        return Failure(failures.value(call));
    }
};

// A live expense and an income of a scripted ledger.
inline Expense scriptedExpense(double amount, const QDateTime& when, const QString& category = QStringLiteral("food")) {
    // The fields not set here keep their defaults. The date is in epoch milliseconds, the unit the
    // income filter above compares in.
    Expense expense;
    expense.amount = amount;
    expense.date = when.toMSecsSinceEpoch();
    expense.categoryId = category;
    return expense;
}
inline Income scriptedIncome(const QString& id, double amount, const QDateTime& when, std::optional<QString> category = std::nullopt) {
    Income income;
    income.id = id;
    income.amount = amount;
    income.date = when.toMSecsSinceEpoch();
    income.categoryId = std::move(category);
    return income;
}

}  // namespace quillet::test
