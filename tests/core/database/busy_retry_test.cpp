/*
 * Runs a scripted operation through the busy retry on a fake clock and checks the times of its
 * attempts, the retry log lines and the outcomes given to the reporter. The script throws its
 * texts in turn and then returns a value, so the number of texts decides between recovery and
 * exhaustion. The reporter and the record of outcomes already reported outlive a test, so a test
 * that runs an operation resets the record and sets the reporter before it starts the task.
 */
#include "core/database/app_database_config.h"
#include "base/error.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {
// An operation that fails with the given errors in turn, then succeeds; it
// records the clock's time at each attempt.
struct ScriptedOperation {
    QStringList failures;
    QList<qint64> attemptTimes;
    // As a coroutine it keeps a thrown Error in its task, so the caller meets the failure when it
    // awaits the task and not at the call itself.
    QCoro::Task<int> operator()() {
        attemptTimes.append(Clock::current().nowMillisecondsSinceEpoch());
        // The attempt is recorded first, so the size is its number counted from one. With two
        // texts, attempts 1 and 2 throw texts 0 and 1, and attempt 3 finds 3 <= 2 false and
        // returns 42.
        if (attemptTimes.size() <= failures.size()) throw Error(failures[attemptTimes.size() - 1]);
        co_return 42;
    }
};

struct Fixture {
    FakeClock clock;
    // Built from the clock, so it must stay declared after it; it is then also destroyed first.
    BusyRetriesOn retries{clock};
    LogCapture logs;
    QList<BusyOutcome> outcomes;
    qint64 start = clock.nowMillisecondsSinceEpoch();
    Fixture() {
        // Without this, a recovery of "Open" in an earlier test of the same process would count as
        // reported and leave the outcomes empty.
        AppDatabaseConfig::resetReportedBusyOutcomes();
        AppDatabaseConfig::setBusyOutcomeReporter([this](const BusyOutcome& o) { outcomes.append(o); });
    }
    // The reporter holds this object's address. The destructor's body runs before the members go,
    // so no outcome can be appended to a destroyed list.
    ~Fixture() { AppDatabaseConfig::setBusyOutcomeReporter({}); }

    // The operation is taken by reference so that its attempt times can be read afterwards; it
    // must therefore live until the task is done.
    std::shared_ptr<TaskProbe<int>> run(ScriptedOperation& operation, const QString& name) {
        auto probe = startTask(AppDatabaseConfig::runWithBusyRetryFor<int>([&operation] { return operation(); }, name));
        // Longer than all the waits together (150 + 300 + 600 + 1200 = 2250 ms), so one advance
        // carries the task to its end.
        clock.advance(3000);
        return probe;
    }
    QList<qint64> offsets(const ScriptedOperation& operation) const {
        QList<qint64> result;
        for (auto time : operation.attemptTimes) result.append(time - start);
        return result;
    }
};
}  // namespace

TEST(BusyRetryTest, RecognisesLockTextsOnly) {
    EXPECT_TRUE(AppDatabaseConfig::isSqliteBusy(QStringLiteral("step: database is locked (SQLITE_BUSY)")));
    EXPECT_TRUE(AppDatabaseConfig::isSqliteBusy(QStringLiteral("SQLITE_BUSY")));
    EXPECT_TRUE(AppDatabaseConfig::isSqliteBusy(QStringLiteral("code=database_locked")));
    // The match is case-sensitive.
    EXPECT_FALSE(AppDatabaseConfig::isSqliteBusy(QStringLiteral("Database is Locked")));
    EXPECT_FALSE(AppDatabaseConfig::isSqliteBusy(QStringLiteral("no such table: expenses")));
}

TEST(BusyRetryTest, TwoBusyFailuresWait150Then300AndReportRecoveredOncePerName) {
    Fixture fixture;
    ScriptedOperation operation{{QStringLiteral("database is locked"), QStringLiteral("database is locked")}};
    auto probe = fixture.run(operation, QStringLiteral("Open"));
    ASSERT_TRUE(probe->done);
    EXPECT_EQ(*probe->value, 42);
    EXPECT_EQ(fixture.offsets(operation), (QList<qint64>{0, 150, 450}));
    EXPECT_EQ(fixture.logs.lines(),
              (QStringList{QStringLiteral("[AppDatabase] Open busy; retry 1/4 after 150ms: database is locked"),
                           QStringLiteral("[AppDatabase] Open busy; retry 2/4 after 300ms: database is locked")}));
    ASSERT_EQ(fixture.outcomes.size(), 1);
    EXPECT_EQ(fixture.outcomes[0].outcome, QStringLiteral("recovered"));
    // Counts the failed attempts, not the calls: the operation ran three times here.
    EXPECT_EQ(fixture.outcomes[0].attempts, 2);
    EXPECT_EQ(fixture.outcomes[0].exceptionText(), QStringLiteral("sqlite_busy_recovered"));
    EXPECT_EQ(fixture.outcomes[0].reason(), QStringLiteral("db_sqlite_busy_recovered operation=Open attempts=2 error="));

    ScriptedOperation again{{QStringLiteral("SQLITE_BUSY")}};
    fixture.run(again, QStringLiteral("Open"));
    EXPECT_EQ(fixture.outcomes.size(), 1);  // same name and outcome: reported already
    ScriptedOperation other{{QStringLiteral("SQLITE_BUSY")}};
    fixture.run(other, QStringLiteral("Migrate"));
    EXPECT_EQ(fixture.outcomes.size(), 2);
}

TEST(BusyRetryTest, FiveBusyFailuresWaitTheWholeScheduleThenRethrow) {
    Fixture fixture;
    ScriptedOperation operation{QStringList(5, QStringLiteral("database is locked"))};
    auto probe = fixture.run(operation, QStringLiteral("Open"));
    ASSERT_TRUE(probe->done);
    ASSERT_TRUE(probe->error);
    // Four waits, each twice the one before, separate five attempts. The fifth failure has no wait
    // left and is rethrown.
    EXPECT_EQ(fixture.offsets(operation), (QList<qint64>{0, 150, 450, 1050, 2250}));
    EXPECT_EQ(fixture.logs.count(QStringLiteral("busy; retry")), 4);
    ASSERT_EQ(fixture.outcomes.size(), 1);
    EXPECT_EQ(fixture.outcomes[0].outcome, QStringLiteral("exhausted"));
    EXPECT_EQ(fixture.outcomes[0].attempts, 5);
    EXPECT_EQ(fixture.outcomes[0].errorText, QStringLiteral("database is locked"));
}

TEST(BusyRetryTest, OtherErrorsPassAtOnce) {
    Fixture fixture;
    ScriptedOperation operation{{QStringLiteral("no such table: expenses")}};
    auto probe = fixture.run(operation, QStringLiteral("Open"));
    ASSERT_TRUE(probe->error);
    EXPECT_EQ(operation.attemptTimes.size(), 1);
    EXPECT_TRUE(fixture.logs.lines().isEmpty());
    EXPECT_TRUE(fixture.outcomes.isEmpty());
}

// Start-up meets the database before the crash reporter is installed: what
// happened then is reported once it is, not lost.
TEST(BusyRetryTest, OutcomesBeforeTheReporterIsInstalledAreDeliveredWhenItIs) {
    FakeClock clock;
    BusyRetriesOn retries(clock);
    AppDatabaseConfig::resetReportedBusyOutcomes();
    AppDatabaseConfig::setBusyOutcomeReporter({});
    ScriptedOperation operation{{QStringLiteral("database is locked")}};
    auto probe = startTask(AppDatabaseConfig::runWithBusyRetryFor<int>([&operation] { return operation(); }, QStringLiteral("Open")));
    clock.advance(3000);
    ASSERT_TRUE(probe->done);

    LogCapture logs;
    QList<BusyOutcome> outcomes;
    // Held outcomes are delivered inside this call, so the list can be checked straight after it.
    AppDatabaseConfig::setBusyOutcomeReporter([&](const BusyOutcome& o) { outcomes.append(o); });
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].reason(), QStringLiteral("db_sqlite_busy_recovered operation=Open attempts=1 error="));
    EXPECT_FALSE(outcomes[0].stackTrace.isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("[AppDatabase] Busy outcome held since start-up reported: db_sqlite_busy_recovered")));
    AppDatabaseConfig::setBusyOutcomeReporter([&](const BusyOutcome& o) { outcomes.append(o); });
    EXPECT_EQ(outcomes.size(), 1);  // delivered once
    // The reporter refers to a local list, so it has to be removed before the test returns.
    AppDatabaseConfig::setBusyOutcomeReporter({});
}
