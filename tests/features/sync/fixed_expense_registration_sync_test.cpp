/*
 * Plays two desktops one after the other in a single process and checks what the backend holds
 * once both have registered the same monthly expense. Registration writes expenses into the local
 * database, the push service sends them, and the test reads the result back from the backend. The
 * first desktop's pushes must be over before becomeTheSecondDesktop() swaps the database, client
 * and push service on which the other helpers work.
 */
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "features/expense/domain/fixed_expense_auto_registration_service.h"
#include "features/sync/data/sync_push_service.h"
#include "support/database_test_env.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <set>

namespace quillet {
namespace {

using test::processEventsUntil;

// Two desktops of one user register the same template: every month's
// registration has the same cloud id on both, so the backend keeps one row
// per month.
class FixedExpenseRegistrationSyncTest : public test::SyncTestBase {
protected:
    static inline const QString kSecondDeviceId = QStringLiteral("desktop-device-2");

    void SetUp() override {
        SyncTestBase::SetUp();
        push = startPushService();
    }
    void TearDown() override {
        stopPushService(push);
        SyncTestBase::TearDown();
    }

    // The template as each device holds it (the second one got it by a pull).
    static void storeTemplate() {
        FixedExpense rent = FixedExpense::create(50000, QStringLiteral("housing"), std::nullopt, QStringLiteral("Rent"), 31);
        // The id is fixed so that both databases hold the same template, and
        // registrationsOnTheBackend() picks out its rows by this value.
        rent.id = QStringLiteral("fx-1");
        ASSERT_TRUE(FixedExpenseRepositoryImpl(std::make_shared<FixedExpenseDataSource>()).save(rent).isSuccess());
    }
    int registerOnThisDevice() {
        auto service = std::make_shared<FixedExpenseAutoRegistrationService>(
            std::make_shared<FixedExpenseRepositoryImpl>(std::make_shared<FixedExpenseDataSource>()),
            std::make_shared<ExpenseRepositoryImpl>(), nullptr);
        const Result<int> registered = await(service->registerMonthlyFixedExpenses());
        EXPECT_TRUE(registered.isSuccess()) << registered.message().toStdString();
        // Waits for the pushes here, so that a caller can count backend rows as soon as this
        // method returns.
        EXPECT_TRUE(processEventsUntil([this] { return push->inFlightCount() == 0; }));
        // -1 cannot be mistaken for a count, so a failed registration also fails the caller's
        // comparison with 12.
        return registered.isSuccess() ? registered.value() : -1;
    }
    // Switches this process over to a second desktop: its own database file,
    // client and push service.
    void becomeTheSecondDesktop() {
        // The first desktop's service is stopped before db changes, so that it cannot go on
        // working while the database is swapped under it.
        stopPushService(push);
        secondDevice = std::make_unique<test::DatabaseTestEnv>();
        // Fetched again once the new environment stands; later queries and the new service's
        // database callback both return this member.
        db = await(ExpenseDatabase::instance().database());
        secondClient = sameUserClient();
        // The session row carries the same device id that the new push service reports, so the
        // second desktop has an active session of its own.
        backend().writeRow(QStringLiteral("desktop_sessions"),
                           Json{{"user_id", toStd(userId)}, {"device_id", toStd(kSecondDeviceId)}, {"is_active", true},
                                {"expires_at", toStd(SyncCloudDataSource::nowUtcText(1800))}});
        push = std::make_unique<SyncPushService>(SyncPushService::Dependencies{
            .client = secondClient.get(), .deviceId = [] { return kSecondDeviceId; }, .database = [this] { return db; }});
        ExpenseDatabase::instance().setRowPushTarget(push.get());
        push->setSessionActive(true, userId);
    }
    std::vector<Json> registrationsOnTheBackend() {
        std::vector<Json> rows;
        for (const Json& row : cloudRows(QStringLiteral("sync_expenses")))
            if (jsonString(row.value("fixed_expense_id", Json())) == "fx-1") rows.push_back(row);
        return rows;
    }

    std::unique_ptr<SyncPushService> push;
    std::unique_ptr<test::DatabaseTestEnv> secondDevice;
    // Declared last and therefore destroyed first, while push holds a raw pointer to it. TearDown
    // has to stop the push service before the members go.
    std::unique_ptr<BackendClient> secondClient;
};

TEST_F(FixedExpenseRegistrationSyncTest, TwoDesktopsLeaveOneBackendRowPerMonth) {
    storeTemplate();
    EXPECT_EQ(registerOnThisDevice(), 12);
    ASSERT_EQ(registrationsOnTheBackend().size(), 12u);

    becomeTheSecondDesktop();
    storeTemplate();
    EXPECT_EQ(registerOnThisDevice(), 12);  // its own database had none yet

    const std::vector<Json> rows = registrationsOnTheBackend();
    // Twelve rows alone could still mean two in one month and none in another. Collecting
    // "yyyy-MM" keys in a set shows that the twelve months differ.
    std::set<std::string> months;
    for (const Json& row : rows) {
        const QDate date = QDateTime::fromMSecsSinceEpoch(qint64(jsonNumber(row.value("date", Json())))).date();
        months.insert(toStd(date.toString(QStringLiteral("yyyy-MM"))));
        EXPECT_EQ(jsonString(row.value("user_id", Json())), userId);
    }
    EXPECT_EQ(rows.size(), 12u);
    EXPECT_EQ(months.size(), 12u);
    // db is the second desktop's database by now. Its flags must be cleared even though the
    // backend already had a row for each month.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE is_dirty = 1")).toInt(), 0);
}

}  // namespace
}  // namespace quillet
