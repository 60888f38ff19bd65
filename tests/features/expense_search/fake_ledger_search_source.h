/*
 * Tests fill the public lists, hand the object to the search, and afterwards look at the recorded
 * calls. The reads are coroutines that answer from those lists, and only the expense read can
 * suspend, when a delay is queued for it. Names, emoji and routes never consult the lists.
 */
#pragma once

#include "features/expense_search/domain/ledger_search_source.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

#include <deque>

namespace quillet::test {

// A ledger in memory that answers the search like a personal source, and
// records what it was asked. Each expense read can be held back for a
// while on the current clock, to let a later read overtake it.
class FakeLedgerSearchSource : public LedgerSearchSource {
public:
    QList<Category> categories;
    QList<IncomeCategory> incomeCategories;
    QList<Expense> expenses;
    QList<Income> incomes;
    std::optional<QString> categoriesFailure;
    // A read takes its delay from the front, so with {300, 10} two reads started together finish
    // in reverse order.
    std::deque<qint64> expenseReadDelays;  // ms, one per read; none left: at once

    struct RangeRead {
        QDateTime start;
        QDateTime end;
    };
    std::vector<RangeRead> expenseReads;
    struct IncomeSearch {
        std::optional<QStringList> categoryIds;
        QDateTime start;
        QDateTime end;
        std::optional<QString> query;
    };
    std::vector<IncomeSearch> incomeSearches;
    int categoryLoads = 0;

    QCoro::Task<Result<QList<Category>>> getCategories() override {
        // Counted before the failure check, so a failed load counts as well.
        ++categoryLoads;
        if (categoriesFailure) co_return Failure(*categoriesFailure);
        co_return Success<QList<Category>>{categories};
    }
    QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() override {
        co_return Success<QList<IncomeCategory>>{incomeCategories};
    }
    QCoro::Task<Result<std::optional<LedgerExpenseDateRange>>> getExpenseDateRange() override {
        co_return Success<std::optional<LedgerExpenseDateRange>>{std::nullopt};
    }
    QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime start, QDateTime end) override {
        expenseReads.push_back({start, end});
        // Copied before the wait, so the answer shows the ledger as it stood when the read began,
        // even if the test changes it meanwhile.
        const QList<Expense> snapshot = expenses;
        if (!expenseReadDelays.empty()) {
            const qint64 wait = expenseReadDelays.front();
            // Taken off before suspending, so a read that starts during this wait gets the next
            // entry.
            expenseReadDelays.pop_front();
            co_await delay(wait);
        }
        QList<Expense> inRange;
        for (const Expense& expense : snapshot) {
            // Only days are compared: an expense at 23:50 on the end day is included even when end
            // is 00:00 of that day.
            const QDate day = QDateTime::fromMSecsSinceEpoch(expense.date).date();
            if (day >= start.date() && day <= end.date()) inRange.append(expense);
        }
        co_return Success<QList<Expense>>{inRange};
    }
    QCoro::Task<Result<QList<Income>>> searchIncomes(std::optional<QStringList> categoryIds, QDateTime start,
                                                     QDateTime end, std::optional<QString> query) override {
        incomeSearches.push_back({categoryIds, start, end, query});
        QList<Income> found;
        for (const Income& income : incomes) {
            // Unlike the expense read, this compares milliseconds, both ends included, so the
            // times within start and end matter.
            if (income.date < start.toMSecsSinceEpoch() || income.date > end.toMSecsSinceEpoch()) continue;
            // An income without a category is looked up as an empty string, so a filter of real
            // ids drops it.
            if (categoryIds && !categoryIds->contains(income.categoryId.value_or(QString()))) continue;
            found.append(income);
        }
        co_return Success<QList<Income>>{found};
    }
    std::optional<QString> categoryName(const QString& id) const override { return id + QStringLiteral(" name"); }
    std::optional<QString> categoryEmoji(const QString&) const override { return QStringLiteral("restaurant"); }
    std::optional<QString> incomeCategoryName(const std::optional<QString>&) const override { return std::nullopt; }
    std::optional<LedgerRoute> expenseDetailRoute(const Expense& expense) const override {
        if (!expense.id) return std::nullopt;
        return LedgerRoute{QStringLiteral("/expense/") + QString::number(*expense.id), {}};
    }
    std::optional<LedgerRoute> incomeEditRoute(const Income& income) const override {
        return LedgerRoute{QStringLiteral("/income/edit/") + income.id, {}};
    }
};

}  // namespace quillet::test
