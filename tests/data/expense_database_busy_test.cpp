/*
 * Opens ExpenseDatabase while a second connection holds the file with BEGIN EXCLUSIVE, and checks
 * the retry delays, the log lines and the outcome passed to the busy reporter. Held locks are made
 * to fail at once, so the waiting comes from the retry schedule alone. Two tests put that schedule
 * on a FakeClock and advance it step by step; the other leaves its clock standing and lets a real
 * timer release the lock.
 */
#include "core/database/app_database_config.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"
#include "support/held_locks.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {
// Keeps the outcomes in the order they arrive, so a test can check how many were reported as well
// as what they say.
struct ReportedOutcomes {
    QList<BusyOutcome> outcomes;
    ReportedOutcomes() {
        AppDatabaseConfig::setBusyOutcomeReporter([this](const BusyOutcome& outcome) { outcomes.append(outcome); });
    }
};
}  // namespace

// Another program holds the file locked while the app starts: the open waits
// 150 and 300 ms without blocking, both callers share that one open, and the
// recovery is reported once.
TEST(ExpenseDatabaseBusyTest, OpenWaitsForALockHeldByAnotherConnectionAndRecovers) {
    DatabaseTestEnv env;
    failHeldLocksAtOnce();
    FakeClock clock;
    // With the retry waits tied to the fake clock, advance() alone decides when the next try
    // happens.
    BusyRetriesOn retries(clock);
    ReportedOutcomes reported;
    LogCapture logs;
    auto other = Database::open(env.databasePath());
    // EXCLUSIVE takes the lock right away; a plain BEGIN would lock nothing until its first read
    // or write.
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));

    const qint64 start = clock.nowMillisecondsSinceEpoch();
    auto first = startTask(ExpenseDatabase::instance().database());
    auto second = startTask(ExpenseDatabase::instance().database());
    EXPECT_FALSE(first->done);
    EXPECT_FALSE(second->done);
    // A count of 1 with two callers waiting shows that the second joined the open under way and
    // did not start its own.
    EXPECT_EQ(logs.count(QStringLiteral("[AppDatabase] ExpenseDatabase open busy; retry 1/4 after 150ms: ")), 1);

    clock.advance(150);
    EXPECT_EQ(logs.count(QStringLiteral("[AppDatabase] ExpenseDatabase open busy; retry 2/4 after 300ms: ")), 1);
    other->exec(QStringLiteral("ROLLBACK"));
    // Releasing the lock does not wake the open. It sleeps out its 300 ms, so it is still pending
    // after 299 and goes on with the last one.
    clock.advance(299);
    EXPECT_FALSE(first->done);
    clock.advance(1);
    // Gives the second caller turns of the event loop to resume in; the bound turns a lost wake-up
    // into a failed check and not a hang.
    for (int i = 0; i < 10 && !second->done; ++i) QCoreApplication::processEvents();

    ASSERT_TRUE(first->done);
    ASSERT_TRUE(second->done);
    ASSERT_FALSE(first->error);
    ASSERT_FALSE(second->error);
    EXPECT_EQ(first->value->get(), second->value->get());
    EXPECT_EQ(clock.nowMillisecondsSinceEpoch() - start, 450);
    EXPECT_EQ(logs.count(QStringLiteral("busy; retry")), 2);
    ASSERT_EQ(reported.outcomes.size(), 1);
    EXPECT_EQ(reported.outcomes[0].operationName, QStringLiteral("ExpenseDatabase open"));
    EXPECT_EQ(reported.outcomes[0].outcome, QStringLiteral("recovered"));
    // Failed tries are counted: the first and the one after 150 ms met the lock, the third got
    // through.
    EXPECT_EQ(reported.outcomes[0].attempts, 2);
    EXPECT_EQ((*first->value)->userVersion(), 5);
}

// A lock is let go in real time: under a clock that nobody moves, as in any
// test that fixes the day, the open retries all the same and completes once
// the other connection lets go, instead of waiting for that clock for ever.
TEST(ExpenseDatabaseBusyTest, AnOpenUnderAStandingClockCompletesOnceTheOtherConnectionLetsGo) {
    DatabaseTestEnv env;
    failHeldLocksAtOnce();
    FakeClock clock;
    ReportedOutcomes reported;
    LogCapture logs;
    auto other = Database::open(env.databasePath());
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&other] { other->exec(QStringLiteral("ROLLBACK")); });
    // 400 ms falls between the tries due at about 150 and 450 ms, so the first retry still meets
    // the lock and the second can succeed.
    release.start(400);

    const qint64 start = clock.nowMillisecondsSinceEpoch();
    auto probe = startTask(ExpenseDatabase::instance().database());
    EXPECT_EQ(logs.count(QStringLiteral("[AppDatabase] ExpenseDatabase open busy; retry 1/4 after 150ms: ")), 1);
    ASSERT_TRUE(processEventsUntil([&] { return probe->done; }, 20000)) << "the open waits for a clock that stands";
    ASSERT_FALSE(probe->error);
    EXPECT_FALSE(release.isActive()) << "it opened only once the lock was let go";
    EXPECT_EQ((*probe->value)->userVersion(), 5);
    EXPECT_EQ(clock.nowMillisecondsSinceEpoch(), start);
    ASSERT_EQ(reported.outcomes.size(), 1);
    EXPECT_EQ(reported.outcomes[0].outcome, QStringLiteral("recovered"));
}

TEST(ExpenseDatabaseBusyTest, MigrationGivesUpAfterFiveAttemptsAndTheNextCallStartsOver) {
    DatabaseTestEnv env;
    failHeldLocksAtOnce();
    awaitTask(ExpenseDatabase::instance().database());  // a version-5 file in WAL mode
    // Makes the next call open and migrate the file again and not hand out the connection from
    // above.
    env.restart();
    // A current file's migration only reads (it would open past the lock):
    // with an index gone, it must write.
    Database::open(env.databasePath())->exec(QStringLiteral("DROP INDEX idx_expenses_date"));

    FakeClock clock;
    BusyRetriesOn retries(clock);
    ReportedOutcomes reported;
    LogCapture logs;
    auto other = Database::open(env.databasePath());
    // In WAL mode this keeps out writers but not readers, so the file opens and the lock is first
    // met by the migration's write.
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    auto probe = startTask(ExpenseDatabase::instance().database());
    // Each wait doubles the one before. Four waits separate five tries, which is the attempt count
    // expected below.
    const int waits[] = {150, 300, 600, 1200};
    for (int retry = 0; retry < 4; ++retry) {
        EXPECT_EQ(logs.count(QStringLiteral("[AppDatabase] ExpenseDatabase schema migration busy; retry %1/4 after %2ms: ")
                                 .arg(retry + 1)
                                 .arg(waits[retry])),
                  1);
        EXPECT_FALSE(probe->done);
        clock.advance(waits[retry]);
    }
    for (int i = 0; i < 10 && !probe->done; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(probe->done);
    ASSERT_TRUE(probe->error);
    EXPECT_TRUE(AppDatabaseConfig::isSqliteBusy(probe->error));
    EXPECT_EQ(logs.count(QStringLiteral("[ExpenseDatabase] Init failed: ")), 1);
    ASSERT_EQ(reported.outcomes.size(), 1);
    EXPECT_EQ(reported.outcomes[0].outcome, QStringLiteral("exhausted"));
    EXPECT_EQ(reported.outcomes[0].attempts, 5);
    EXPECT_TRUE(reported.outcomes[0].reason().startsWith(
        QStringLiteral("db_sqlite_busy_exhausted operation=ExpenseDatabase schema migration attempts=5 error=")));

    other->exec(QStringLiteral("ROLLBACK"));
    // The failed opening is not remembered: the same call starts from the beginning and finishes
    // the migration.
    auto again = awaitTask(ExpenseDatabase::instance().database());
    EXPECT_TRUE(again->tableExists(QStringLiteral("pending_deletes")));
}
