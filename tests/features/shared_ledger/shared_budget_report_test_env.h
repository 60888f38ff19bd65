/*
 * Provides the fixture for the report tests: a budget fixture extended with expense, category and
 * custom budget repositories and a report source over them. The put helpers write straight into
 * the test backend, and their rows reach a test only when the source reads them through a
 * repository. Tests can also watch and disturb that traffic, counting pulls from the request log
 * with expensePulls() and making the backend refuse reads with failReads().
 */
#pragma once

#include "features/budget/domain/budget_cycle_service.h"
#include "features/shared_ledger/data/shared_budget_report_source.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "fault_injector.h"

#include "shared_budget_test_env.h"

#include <QRegularExpression>

namespace quillet::test {

// The budget fixture with the group's report source over the real
// repositories of my desktop; the clock stands on 2025-04-10 09:00 in Seoul.
class SharedBudgetReportTestBase : public SharedBudgetTestBase {
protected:
    void SetUp() override {
        // Has to run first, since the steps below use the base fixture's members, such as me,
        // budgets and group.
        SharedBudgetTestBase::SetUp();
        expenses = std::shared_ptr<SharedExpenseRepository>(makeRepository(me));
        categories = std::make_shared<SharedCategoryRepository>(ExpenseDatabase::instance(), me);
        customBudgets = std::make_shared<SharedCustomBudgetRepository>(ExpenseDatabase::instance(), me);
        putCategory(QStringLiteral("c-food"), QStringLiteral("Food"), QStringLiteral("restaurant"));
        source = freshSource();
        // Cleared last, so the tests count only requests they cause themselves.
        backend().requestLog().clear();
    }

    // A new source, as a data change builds one: its caches are empty.
    std::shared_ptr<SharedBudgetReportSource> freshSource() {
        // Only the source is new. The repositories are the same objects as before, so whatever
        // they hold carries over.
        return std::make_shared<SharedBudgetReportSource>(budgets, expenses, categories, customBudgets, group);
    }

    // Without a budget the column is written as null, which the tests keep apart from a budget of
    // 0.
    void putCategory(const QString& id, const QString& name, const QString& emoji, std::optional<qint64> budget = std::nullopt,
                     int sortOrder = 0) {
        backend().writeRow(QStringLiteral("sync_shared_categories"),
                           Json{{"group_id", toStd(group)}, {"cloud_id", toStd(id)}, {"name", toStd(name)},
                                {"emoji", toStd(emoji)}, {"sort_order", sortOrder},
                                {"budget_amount", budget ? Json(*budget) : Json()}, {"deleted_at", nullptr}});
    }
    // An expense another member wrote from the phone.
    void putExpense(const QString& id, const QDateTime& at, double amount, const QString& category = QStringLiteral("c-food"),
                    bool excluded = false) {
        // The amount is a double so that tests can send fractions and check the rounding.
        Json row = remoteRow(id, at.toMSecsSinceEpoch(), QStringLiteral("Store ") + id, amount);
        row["shared_category_id"] = toStd(category);
        row["is_excluded_from_budget"] = excluded ? 1 : 0;
        putRemote(std::move(row));
    }
    void putIncludedCategories(const QStringList& ids) {
        // Starts as an array, so an empty list of ids is sent as an empty array and not as null.
        Json list = Json::array();
        for (const QString& id : ids) list.push_back(toStd(id));
        putRemoteBudget(Json{{"included_category_ids", list}});
    }

    // Pulls of a range of expenses (the earliest-date read asks one row).
    int expensePulls() {
        // The bounds on both sides match limit=1 as a whole parameter only. A query with
        // limit=1000 still counts as a pull.
        static const QRegularExpression oneRow(QStringLiteral("(^|&)limit=1(&|$)"));
        int count = 0;
        for (const auto& entry : backend().requestLog().entries())
            if (entry.method == "GET" && entry.path.endsWith(QLatin1String(kExpenses)) && !oneRow.match(entry.query).hasMatch())
                ++count;
        return count;
    }
    // The next `times` reads of a table answer 500.
    void failReads(const char* table, int times = 1) {
        devbackend::FaultRule refusal;
        refusal.kind = devbackend::FaultKind::serverError;
        // Only GET is refused, so writes to the same table are left alone.
        refusal.method = "GET";
        refusal.pathPrefix = QStringLiteral("/rest/v1/") + QString::fromLatin1(table);
        refusal.times = times;
        backend().faults().inject(refusal);
    }

    // Local time. Noon as the default keeps a date well away from the edges of its day.
    static QDateTime at(int year, int month, int day, int hour = 12) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }
    static BudgetCycle monthCycle(int year, int month, int startDay = 1) {
        // Finds the cycle through a date inside it: with start day 1, noon on 1 April gives 1 to
        // 30 April. Day 28 exists in every month, so the date stays valid for higher start days.
        return BudgetCycleService::cycleContaining(at(year, month, std::min(startDay, 28)), startDay);
    }

    std::shared_ptr<SharedExpenseRepository> expenses;
    std::shared_ptr<SharedCategoryRepository> categories;
    std::shared_ptr<SharedCustomBudgetRepository> customBudgets;
    // Tests assign a fresh source here to drop what the old one has kept.
    std::shared_ptr<SharedBudgetReportSource> source;
};

}  // namespace quillet::test
