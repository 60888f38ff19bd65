/*
 * Gives budget and category tests stores that keep their data in plain public members, plus
 * helpers that build the values to compare. A test fills the lists, scripts a failure by operation
 * name if it wants one, runs the code under test and then reads the data and the log of writes.
 * Writes that the stores support are logged before the scripted failure is looked up, so refused
 * attempts show in the log while the data stays as it was. Some methods only answer with the
 * failure "unused".
 */
#pragma once

#include "features/budget/domain/budget_report_source.h"
#include "features/budget/domain/custom_budget_store.h"
#include "features/category/domain/category_store.h"
#include "platform/clock/clock.h"

#include <QCoreApplication>
#include <QMap>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet::test {

// What a store was asked to write, and when on the product clock.
struct StoreWrite {
    QString operation;
    QString id;
    std::optional<qint64> amount;
    QString icon;
    qint64 atMs = 0;
    // Icon and time are left out of the comparison, so an expected value from storeWrite() matches
    // a logged write whatever its icon and clock reading. A test that cares about those has to
    // read the fields itself.
    bool operator==(const StoreWrite& other) const {
        return operation == other.operation && id == other.id && amount == other.amount;
    }
};

inline StoreWrite storeWrite(const QString& operation, const QString& id, std::optional<qint64> amount = std::nullopt) {
    return {operation, id, amount, {}, 0};
}

// A category of a test ledger.
inline Category ledgerCategory(const QString& id, const QString& name, std::optional<qint64> budget = std::nullopt,
                               bool isDefault = false, const QString& icon = QStringLiteral("restaurant")) {
    Category made;
    made.id = id;
    made.name = name;
    made.emoji = icon;
    made.budgetAmount = budget;
    made.isDefault = isDefault;
    return made;
}

// One completed period of a rollover history, from its first to its last day.
inline CustomBudgetRolloverEntry rolloverEntry(QDate start, QDate end, qint64 amount, qint64 spent, qint64 carriedIn,
                                               qint64 carriedOut) {
    // The last day counts in full: a period from 1 to 31 March ends at 23:59:59.999, one
    // millisecond before 1 April. The trailing empty braces leave the last field at its default.
    return {QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(23, 59, 59, 999)), amount, spent, carriedIn, carriedOut, {}};
}

// Lets the coroutines that a timer, a click or an intent started run to their end.
inline void settleEvents() {
    // One pass may lead to new events, for instance when a resumed coroutine starts another wait,
    // so several passes are made. Five is a fixed limit: timers that are not yet due are not
    // waited for.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Operations fail with the message scripted for them ("not_authorized: ...",
// "duplicate_unique: ...") until the script is cleared.
class ScriptedFailures {
public:
    // The name has to be the one the store passes to failureOf(); any other has no effect. A
    // second call for the same name replaces the message.
    void fail(const QString& operation, const QString& message) { _messages[operation] = message; }
    void clear() { _messages.clear(); }
    // Gives nothing for an operation without a script, which lets callers test and unpack the
    // failure in one if. An empty message still counts as a failure, because the key is what is
    // asked for.
    std::optional<Failure> failureOf(const QString& operation) const {
        if (!_messages.contains(operation)) return std::nullopt;
        return Failure(_messages.value(operation));
    }

private:
    QMap<QString, QString> _messages;
};

// A shared ledger's categories held in memory.
class InMemoryCategoryStore : public CategoryStore, public ScriptedFailures {
public:
    // Inside the parentheses the parameter hides the member of the same name, so this moves the
    // argument into the member.
    explicit InMemoryCategoryStore(QList<Category> categories, QString scope = QStringLiteral("shared"))
        : categories(std::move(categories)), _scope(std::move(scope)) {}

    // The flag is ignored, so the whole list comes back whatever the caller asks for. Failed loads
    // are counted too.
    QCoro::Task<Result<QList<Category>>> getAll(bool) override {
        ++loads;
        if (auto failure = failureOf(QStringLiteral("getAll"))) co_return *failure;
        co_return Success<QList<Category>>{categories};
    }
    QCoro::Task<Result<QList<Category>>> add(QString, QString) override { co_return Failure(QStringLiteral("unused")); }
    QCoro::Task<Result<QList<Category>>> update(QString id, QString name, QString icon) override {
        // Stamped with the product clock, so a test can check when a delayed write was made, even
        // a refused one.
        writes.push_back({QStringLiteral("update"), id, std::nullopt, icon, Clock::current().nowMillisecondsSinceEpoch()});
        if (auto failure = failureOf(QStringLiteral("update"))) co_return *failure;
        // An id that is not in the list changes nothing and still succeeds with the unchanged
        // list.
        for (Category& category : categories)
            if (category.id == id) {
                category.name = name;
                category.emoji = icon;
            }
        co_return Success<QList<Category>>{categories};
    }
    QCoro::Task<Result<QList<Category>>> updateBudget(QString id, std::optional<qint64> amount) override {
        writes.push_back({QStringLiteral("updateBudget"), id, amount, {}, Clock::current().nowMillisecondsSinceEpoch()});
        if (auto failure = failureOf(QStringLiteral("updateBudget"))) co_return *failure;
        // An amount of nullopt removes the category's budget, which is not the same as a budget of
        // 0.
        for (Category& category : categories)
            if (category.id == id) category.budgetAmount = amount;
        co_return Success<QList<Category>>{categories};
    }
    QCoro::Task<Result<void>> reorder(QList<Category>) override { co_return Failure(QStringLiteral("unused")); }
    QCoro::Task<Result<QList<Category>>> remove(QString, QString) override { co_return Failure(QStringLiteral("unused")); }
    QCoro::Task<Result<int>> countLinkedExpenses(QString) override { co_return Success<int>{0}; }
    QCoro::Task<void> ensureSeeds() override {
        ++seedCalls;
        co_return;
    }
    QString ledgerScope() const override { return _scope; }

    QList<Category> categories;
    std::vector<StoreWrite> writes;
    int loads = 0;
    int seedCalls = 0;

private:
    QString _scope;
};

// A shared ledger's custom budgets held in memory.
class InMemoryCustomBudgetStore : public CustomBudgetStore, public ScriptedFailures {
public:
    QCoro::Task<Result<QList<CustomBudgetEntity>>> getBudgets() override {
        if (auto failure = failureOf(QStringLiteral("getBudgets"))) co_return *failure;
        co_return Success<QList<CustomBudgetEntity>>{budgets};
    }
    QCoro::Task<Result<QList<CustomBudgetStatusEntity>>> getActiveStatuses() override {
        if (auto failure = failureOf(QStringLiteral("getActiveStatuses"))) co_return *failure;
        co_return Success<QList<CustomBudgetStatusEntity>>{statuses};
    }
    QCoro::Task<Result<std::optional<qint64>>> getMonthlyBudget() override {
        if (auto failure = failureOf(QStringLiteral("getMonthlyBudget"))) co_return *failure;
        co_return Success<std::optional<qint64>>{monthlyBudget};
    }
    QCoro::Task<Result<QList<Category>>> getCategories() override {
        if (auto failure = failureOf(QStringLiteral("getCategories"))) co_return *failure;
        co_return Success<QList<Category>>{categories};
    }
    QCoro::Task<VoidResult> create(CustomBudgetEntity budget) override {
        // Only three fields are given here, so the icon stays empty and atMs stays 0 in this
        // store's log.
        writes.push_back({QStringLiteral("create"), budget.id, budget.amount});
        if (auto failure = failureOf(QStringLiteral("create"))) co_return *failure;
        budgets << budget;
        co_return quillet::ok();
    }
    QCoro::Task<VoidResult> update(CustomBudgetEntity budget, CustomBudgetApplyMode mode) override {
        writes.push_back({QStringLiteral("update"), budget.id, budget.amount});
        // Kept even when the update is then refused, so a test can check which mode was asked for.
        lastApplyMode = mode;
        if (auto failure = failureOf(QStringLiteral("update"))) co_return *failure;
        for (CustomBudgetEntity& stored : budgets)
            if (stored.id == budget.id) stored = budget;
        co_return quillet::ok();
    }
    QCoro::Task<VoidResult> deleteBudget(QString id) override {
        // The operation is called "delete" in both the log and the failure script, not by the
        // method's name.
        writes.push_back({QStringLiteral("delete"), id, std::nullopt});
        if (auto failure = failureOf(QStringLiteral("delete"))) co_return *failure;
        budgets.removeIf([&](const CustomBudgetEntity& budget) { return budget.id == id; });
        co_return quillet::ok();
    }

    QList<CustomBudgetEntity> budgets;
    QList<CustomBudgetStatusEntity> statuses;
    std::optional<qint64> monthlyBudget;
    QList<Category> categories;
    std::vector<StoreWrite> writes;
    std::optional<CustomBudgetApplyMode> lastApplyMode;
};

// A shared ledger's report source that knows only rollover histories.
class InMemoryBudgetReportSource : public BudgetReportSource, public ScriptedFailures {
public:
    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime) override { co_return unused(); }
    QCoro::Task<Result<MonthlyReviewEntity>> getReview(BudgetCycle) override { co_return unused(); }
    QCoro::Task<Result<std::optional<QSet<QString>>>> getIncludedCategoryIds(BudgetCycle) override { co_return unused(); }
    QCoro::Task<Result<QList<Category>>> getCategories() override { co_return unused(); }
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets(BudgetCycle) override { co_return unused(); }
    QCoro::Task<Result<QList<CustomBudgetEntity>>> getCustomBudgets() override { co_return unused(); }
    QCoro::Task<Result<std::optional<CustomBudgetStatusEntity>>> getCustomStatus(QString, std::optional<QDateTime>) override {
        co_return unused();
    }
    QCoro::Task<Result<CustomBudgetPeriodSpending>> getPeriodSpending(QStringList, QDateTime, QDateTime) override {
        co_return unused();
    }
    // A budget without an entry in histories gives a successful empty list, not a failure. Reads
    // are counted before the script is looked up, so failed ones count as well.
    QCoro::Task<Result<QList<CustomBudgetRolloverEntry>>> getCustomRolloverHistory(QString budgetId) override {
        ++historyReads;
        if (auto failure = failureOf(QStringLiteral("getCustomRolloverHistory"))) co_return *failure;
        co_return Success<QList<CustomBudgetRolloverEntry>>{histories.value(budgetId)};
    }

    QMap<QString, QList<CustomBudgetRolloverEntry>> histories;
    int historyReads = 0;

private:
    // Shared by the methods that hold no data. They do not look at the scripted failures, so
    // scripting one of them changes nothing.
    static Failure unused() { return Failure(QStringLiteral("unused")); }
};

}  // namespace quillet::test
