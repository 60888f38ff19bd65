/*
 * Sets up a signed-in desktop with a shared group, so that tests can drive the expense repository
 * against an in-process backend and a local database. Tests can plant rows on the backend as
 * another device would, call the repository, and then compare local rows, backend rows, activity
 * rows and the number of requests. The simulator owns the client that the repository uses, so it
 * has to stay alive as long as the repository does.
 */
#pragma once

#include "base/json.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_activity_repository.h"
#include "features/shared_ledger/data/shared_expense_repository_impl.h"
#include "platform/backend/auth_client.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/phone_simulator.h"

#include <QUuid>

#include <memory>

namespace quillet::test {

// The shared expense repository of a desktop signed in as `client`, over the
// application's database.
inline std::unique_ptr<SharedExpenseRepositoryImpl> sharedExpenseRepositoryOf(std::shared_ptr<BackendClient> client) {
    SharedExpenseRepositoryImpl::Dependencies dependencies;
    dependencies.database = &ExpenseDatabase::instance();
    dependencies.client = client;
    dependencies.activity = std::make_shared<SharedActivityRepository>(client);
    return std::make_unique<SharedExpenseRepositoryImpl>(std::move(dependencies));
}

// A shared group on the in-process backend, owned by "me", with one live
// category "c-food"; the repository of my desktop over a fresh database.
class SharedExpenseTestBase : public DevBackendFixture {
protected:
    static constexpr const char* kExpenses = "sync_shared_expenses";

    // The order matters: the simulator needs the running backend, the category row needs the group
    // id, and the repository needs the client.
    void SetUp() override {
        DevBackendFixture::SetUp();
        mine = std::make_unique<PhoneSimulator>(signedInClient(QStringLiteral("me@example.com")));
        group = await(mine->createSharedGroup(QStringLiteral("Home")));
        // The empty owner makes this a non-owning pointer to the simulator's client, so dropping
        // it deletes nothing. It dangles once mine is replaced or destroyed.
        me = std::shared_ptr<BackendClient>(std::shared_ptr<void>(), &mine->client());
        backend().writeRow(QStringLiteral("sync_shared_categories"),
                           Json{{"group_id", toStd(group)}, {"cloud_id", "c-food"}, {"name", "Food"}, {"deleted_at", nullptr}});
        repository = makeRepository(me);
    }

    std::unique_ptr<SharedExpenseRepositoryImpl> makeRepository(std::shared_ptr<BackendClient> client) {
        return sharedExpenseRepositoryOf(std::move(client));
    }

    Database& db() { return *awaitTask(ExpenseDatabase::instance().database()); }

    // A backend row of the group as another device wrote it.
    Json remoteRow(const QString& cloudId, qint64 dateMs, const QString& store = QStringLiteral("Mart"), double amount = 1000) {
        return Json{{"group_id", toStd(group)},
                    {"cloud_id", toStd(cloudId)},
                    {"shared_category_id", "c-food"},
                    {"created_by_user_id", toStd(mine->userId())},
                    {"store", toStd(store)},
                    {"amount", amount},
                    {"date", dateMs},
                    {"items", "[]"},
                    {"is_fixed_expense", 0},
                    {"is_installment", 0},
                    {"is_early_payoff", 0},
                    {"is_excluded_from_budget", 0},
                    {"source_device", "mobile"},
                    {"deleted_at", nullptr}};
    }
    Json putRemote(Json row) { return backend().writeRow(QString::fromLatin1(kExpenses), std::move(row)); }

    // A new expense of the group, as the entry screen hands it over.
    SharedExpense newExpense(const QString& store = QStringLiteral("Mart"), double amount = 1200) const {
        // The id and cloud id stay unset, as the record has not been saved yet. The date is noon
        // in the machine's local zone.
        SharedExpense expense;
        expense.groupId = group;
        expense.sharedCategoryId = QStringLiteral("c-food");
        expense.createdByUserId = mine->userId();
        expense.store = store;
        expense.amount = amount;
        expense.date = QDateTime(QDate(2025, 3, 9), QTime(12, 0)).toMSecsSinceEpoch();
        return expense;
    }

    // The condition is pasted into the SQL as it stands, and values fill its placeholders in
    // order. The default condition 1 is true for each row, so a bare call counts the whole table,
    // deleted rows included.
    int localCount(const QString& condition = QStringLiteral("1"), const QVariantList& values = {}) {
        return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expenses WHERE ") + condition, values).toInt();
    }
    // Counts what the log holds at that moment, so a test for one action should compare the counts
    // before and after it.
    int requests() { return int(backend().requestLog().entries().size()); }
    std::vector<Json> remoteRows() { return backend().rows(QString::fromLatin1(kExpenses)); }
    std::vector<Json> activity() { return backend().rows(QStringLiteral("sync_shared_activity")); }

    // Members are destroyed in reverse order: the repository goes first, then the client pointer
    // and its simulator, and the database environment last. Keep the declarations in this order.
    DatabaseTestEnv env;
    std::unique_ptr<PhoneSimulator> mine;
    std::shared_ptr<BackendClient> me;
    QString group;
    std::unique_ptr<SharedExpenseRepositoryImpl> repository;
};

}  // namespace quillet::test
