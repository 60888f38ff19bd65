/*
 * Sets up the income store for tests: a data source and a repository built from one context, whose
 * pushes are recorded instead of sent. Helpers make an income with usual values and read back raw
 * rows, queued deletions and ids.
 */
#pragma once

#include "features/expense/expense_store_test_env.h"
#include "features/income/data/income_data_source.h"
#include "features/income/data/income_repository_impl.h"
#include "platform/clock/fake_clock.h"

namespace quillet::test {

// The income store over a fresh local database, its pushes recorded and the
// clock fixed at `now`.
class IncomeStoreTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        clock.setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 30, 15, 250)));
    }

    static Income income(const QString& id, qint64 date, const QString& source = QStringLiteral("Salary"),
                         double amount = 3000000) {
        Income income;
        income.id = id;
        income.amount = amount;
        income.categoryId = QStringLiteral("income_salary");
        income.date = date;
        income.source = source;
        return income;
    }
    // The result is dereferenced unchecked, so the row must exist; a deleted one is found too.
    Row stored(const QString& id) { return *database->queryFirst("SELECT * FROM incomes WHERE id = ?", {id}); }
    int queuedDeletes(const QString& cloudTable = QStringLiteral("sync_incomes")) {
        // The table may not exist yet, which counts as nothing queued.
        if (!database->tableExists("pending_deletes")) return 0;
        return database->queryValue("SELECT COUNT(*) FROM pending_deletes WHERE cloud_table = ?", {cloudTable}).toInt();
    }
    static QStringList idsOf(const QList<Income>& incomes) {
        QStringList ids;
        for (const Income& income : incomes) ids << income.id;
        return ids;
    }

    FakeClock clock;
    RecordingPushTarget push;
    // Declared before the source and the repository, which are initialised from it.
    ExpenseStoreContext context{.pushTarget = [this] { return &push; }};
    IncomeDataSource source{context};
    IncomeRepositoryImpl repository{IncomeDataSource(context)};
    // The time set in SetUp as text; change both together.
    const QString now = "2025-03-10T09:30:15.250";
};

}  // namespace quillet::test
