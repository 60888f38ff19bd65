/*
 * Fills a local database, receipts folder, token file and preferences with one account's data,
 * then checks what a purge or a claim by a new login leaves behind. Each test seeds first, runs
 * the service to its end through awaitTask(), and only then reads the state back. The push service
 * and the category cache are reached through static calls rather than the fixture, so a test sets
 * them up itself before it checks them.
 */
#include "account_test_env.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/account/data/local_session_purge_service.h"
#include "models/expense_image_path_helper.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/backend/file_token_store.h"
#include "services/category_service.h"
#include "services/usage/app_config_service.h"
#include "support/log_capture.h"
#include "support/held_locks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;

class LocalSessionPurgeTest : public test::AccountTestBase {};

TEST_F(LocalSessionPurgeTest, PurgeLeavesNothingOfTheAccountButKeepsTheDevice) {
    seedLocalData();
    // mkpath() makes both folder levels first, because QFile::open() does not create missing
    // folders.
    QDir().mkpath(*ExpenseImagePathHelper::receiptsFolder() + QStringLiteral("/2025/03"));
    QFile nested(*ExpenseImagePathHelper::receiptsFolder() + QStringLiteral("/2025/03/thumb.jpg"));
    ASSERT_TRUE(nested.open(QIODevice::WriteOnly));
    nested.close();
    // Read before the purge, so that the comparison below can show the id survived it.
    const QString device = deviceId();
    // The cache, the owner record, the push session and the token file are all filled here.
    // Otherwise checks such as isLoaded() being false could pass without the purge doing anything.
    CategoryService::replaceCache({CategoryService::fallbackCategory()});
    LocalDataOwner::record(*prefs, QStringLiteral("user-a"));
    SyncPushService::instance().setSessionActive(true, QStringLiteral("user-a"));
    awaitTask(FileTokenStore(FileTokenStore::defaultPath()).save("session of user-a"));

    test::LogCapture logs;
    awaitTask(LocalSessionPurgeService::purge());
    EXPECT_FALSE(QFile::exists(FileTokenStore::defaultPath()));
    EXPECT_EQ(localExpenseCount(), 0);
    EXPECT_EQ(receiptFileCount(), 0);
    EXPECT_FALSE(CategoryService::isLoaded());
    EXPECT_FALSE(AppConfigService::instance().cachedUsage());
    EXPECT_FALSE(LocalDataOwner::read(*prefs));
    EXPECT_FALSE(SyncPushService::instance().isSessionActive());
    EXPECT_EQ(deviceId(), device);
    EXPECT_TRUE(logs.contains(QStringLiteral("[LocalSessionPurge] Local session data purged")));
    // The income categories are seeded again for the next account.
    EXPECT_GT(database->queryValue(QStringLiteral("SELECT COUNT(*) FROM income_categories")).toInt(), 0);

    // Without a receipts folder the image step removes nothing and says nothing.
    QDir(*ExpenseImagePathHelper::receiptsFolder()).removeRecursively();
    // Drops the lines of the first purge, whose closing message would otherwise satisfy the last
    // check.
    logs.clear();
    awaitTask(LocalSessionPurgeService::purge());
    EXPECT_FALSE(logs.contains(QStringLiteral("deleteAllImages")));
    EXPECT_TRUE(logs.contains(QStringLiteral("[LocalSessionPurge] Local session data purged")));
}

TEST_F(LocalSessionPurgeTest, ALockedDatabaseKeepsItsRowsAndTheirOwner) {
    seedLocalData();
    LocalDataOwner::record(*prefs, QStringLiteral("user-a"));
    test::failHeldLocksAtOnce();
    // A second connection to the same file holds an exclusive transaction, so the service's
    // deletes fail. The other steps still run: the receipts go and the closing message is logged,
    // while the one seeded expense stays.
    auto other = Database::open(env->databasePath());
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));

    test::LogCapture logs;
    awaitTask(LocalSessionPurgeService::purge());
    // The lock is released before the rows are counted, so the count itself cannot run into it.
    other->exec(QStringLiteral("ROLLBACK"));

    EXPECT_TRUE(logs.contains(QStringLiteral("[LocalSessionPurge] clearUserData failed: ")));
    EXPECT_TRUE(logs.contains(QStringLiteral("[LocalSessionPurge] Local session data purged")));
    EXPECT_EQ(localExpenseCount(), 1);
    EXPECT_EQ(receiptFileCount(), 0);
    // Rows that could not be removed stay marked as the old account's, so a
    // new login refuses to take them over.
    EXPECT_EQ(LocalDataOwner::read(*prefs), QStringLiteral("user-a"));
}

TEST_F(LocalSessionPurgeTest, ClaimingPurgesOnlyAnotherAccountsRows) {
    struct Case {
        // No value means that no owner is recorded; the loop then clears the record instead of
        // writing one.
        std::optional<QString> owner;
        bool unsent;
        bool purges;
    };
    // Rows without an owner are taken over whether sent or not, and user-b keeps its own unsent
    // rows. Only user-a's rows are purged, even though they are unsent.
    const Case cases[] = {{std::nullopt, false, false}, {std::nullopt, true, false}, {QStringLiteral("user-b"), true, false},
                          {QStringLiteral("user-a"), true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner.value_or(QStringLiteral("(nobody)")).toStdString() + (c.unsent ? " unsent" : " clean"));
        seedLocalData();
        if (!c.unsent) database->execute(QStringLiteral("UPDATE expenses SET is_dirty = 0"));
        awaitTask(FileTokenStore(FileTokenStore::defaultPath()).save("session of user-b"));
        if (c.owner) LocalDataOwner::record(*prefs, database.get(), *c.owner);
        else LocalDataOwner::clear(*prefs, database.get());
        // The database is not reset between cases, so the expected count is measured here instead
        // of being written as a fixed number.
        const int before = localExpenseCount();
        EXPECT_EQ(awaitTask(LocalSessionPurgeService::claimLocalDataFor(QStringLiteral("user-b"))), c.purges);
        EXPECT_EQ(localExpenseCount(), c.purges ? 0 : before);
        EXPECT_EQ(LocalDataOwner::read(*prefs), QStringLiteral("user-b"));
        // The login that claims the rows keeps its own stored session.
        EXPECT_TRUE(QFile::exists(FileTokenStore::defaultPath()));
    }
}

}  // namespace
}  // namespace quillet
