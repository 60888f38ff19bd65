/*
 * Gives the shared budget tests a repository under test and shortcuts to both sides it works with,
 * the development backend's tables and the local database. SetUp builds on the base fixture and
 * then clears the request log, so tests count their own requests. The put and remove helpers write
 * to the backend directly and bypass the repository.
 */
#pragma once

#include "features/shared_ledger/data/shared_budget_repository_impl.h"
#include "platform/clock/fake_clock.h"

#include "shared_expense_test_env.h"

#include <qcoro/qcorotask.h>

namespace quillet::test {

// The shared expense fixture with the group's budget repository; the clock
// stands on 2025-04-10 09:00 (a 30-day month) unless a test moves it.
class SharedBudgetTestBase : public SharedExpenseTestBase {
protected:
    // Neither table name is a suffix of the other, so matching a path by its ending cannot mix up
    // their requests.
    static constexpr const char* kBudgets = "sync_shared_budgets";
    static constexpr const char* kHistory = "sync_shared_budget_history";

    // The base has to run first, as it prepares the group, the account and the backend used below.
    void SetUp() override {
        SharedExpenseTestBase::SetUp();
        budgets = std::make_shared<SharedBudgetRepositoryImpl>(ExpenseDatabase::instance(), me);
        backend().requestLog().clear();
    }

    // An empty method counts requests of any method.
    int requestsTo(const char* table, const QByteArray& method = {}) {
        int count = 0;
        for (const auto& entry : backend().requestLog().entries())
            if (entry.path.endsWith(QLatin1String(table)) && (method.isEmpty() || entry.method == method)) ++count;
        return count;
    }
    Json remoteBudget() {
        for (const Json& row : backend().rows(QString::fromLatin1(kBudgets)))
            if (row.value("group_id", Json()) == toStd(group)) return row;
        return Json();
    }
    // The group's backend budget row replaced, as another device would have written it.
    void putRemoteBudget(Json values) {
        // Starting from the current row keeps the columns that values does not name. If the group
        // has no row, only the given values are written, so they must then name the group
        // themselves.
        Json row = remoteBudget();
        for (auto it = values.begin(); it != values.end(); ++it) row[it.key()] = it.value();
        backend().writeRow(QString::fromLatin1(kBudgets), row);
    }
    void removeRemoteBudget() { backend().deleteRow(QString::fromLatin1(kBudgets), remoteBudget()); }
    std::vector<Json> remoteHistory() { return backend().rows(QString::fromLatin1(kHistory)); }
    // The row is live and monthly; one time serves as both its creation and its update.
    Json putRemoteHistory(const QString& cloudId, qint64 budget, const QString& createdAtUtc, int startDay = 1) {
        return backend().writeRow(QString::fromLatin1(kHistory),
                                  Json{{"cloud_id", toStd(cloudId)},
                                       {"group_id", toStd(group)},
                                       {"budget", budget},
                                       {"start_day", startDay},
                                       {"use_last_day_of_month", 0},
                                       {"rollover_enabled", 0},
                                       {"budget_type", "monthly"},
                                       {"source_device", "mobile"},
                                       {"created_at", toStd(createdAtUtc)},
                                       {"updated_at", toStd(createdAtUtc)},
                                       {"deleted_at", nullptr}});
    }
    std::optional<Row> localBudget() {
        return db().queryFirst(QStringLiteral("SELECT * FROM shared_budgets WHERE group_id = ?"), {group});
    }

    // Already in place when SetUp runs, because members are initialised as the fixture is
    // constructed.
    FakeClock clock{QDateTime(QDate(2025, 4, 10), QTime(9, 0))};
    std::shared_ptr<SharedBudgetRepositoryImpl> budgets;
};

}  // namespace quillet::test
