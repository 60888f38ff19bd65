/*
 * Checks that timers and waits follow a clock moved by hand, and that pinning the time zone file
 * leaves a TZ already set alone. Each clock test creates its FakeClock before starting timers,
 * since singleShot and delay are not handed one. The zone test changes the process environment and
 * restores it on leaving.
 */
#include "platform/clock/local_time_zone_file.h"
#include "platform/clock/fake_clock.h"

#include "base/fire_and_forget.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <ctime>

namespace quillet {
namespace {

TEST(FakeClockTest, FiresDueTimersInDeadlineOrderWhileTimeAdvances) {
    FakeClock clock(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    QObject context;
    QStringList fired;
    singleShot(3000, &context, [&] { fired << QStringLiteral("poll"); });
    // During the callback the clock stands at the timer's own deadline, 00:00:01, not at the 2999
    // ms being advanced to.
    singleShot(1000, &context, [&] { fired << QStringLiteral("tick@") + clock.now().time().toString(); });
    auto repeating = clock.createTimer();
    int ticks = 0;
    QObject::connect(repeating.get(), &Timer::timeout, [&] { ++ticks; });
    repeating->start(30000);

    clock.advance(2999);
    EXPECT_EQ(fired, QStringList{QStringLiteral("tick@00:00:01")});
    clock.advance(1);
    EXPECT_EQ(fired.size(), 2);
    // The total is now 90000 ms, so the repeating timer fires at 30000, 60000 and 90000, the end
    // included.
    clock.advance(90000 - 3000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2025, 1, 1), QTime(0, 1, 30)));
}

TEST(FakeClockTest, DelaySuspendsUntilTheClockMovesAndLongWaitsWork) {
    FakeClock clock;
    bool done = false;
    // The flag is a parameter, not a capture: the lambda object is gone once this statement ends,
    // while the coroutine is still suspended.
    fireAndForget([](bool& flag) -> QCoro::Task<> {
        co_await delay(31LL * 24 * 3600 * 1000);  // beyond what QTimer holds
        flag = true;
    }(done));
    clock.advance(30LL * 24 * 3600 * 1000);
    EXPECT_FALSE(done);
    clock.advance(24LL * 3600 * 1000);
    EXPECT_TRUE(done);
}

TEST(FakeClockTest, ASingleShotWhoseContextIsGoneNeverRuns) {
    FakeClock clock;
    bool ran = false;
    {
        QObject context;
        singleShot(10, &context, [&] { ran = true; });
    }
    clock.advance(20);
    EXPECT_FALSE(ran);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// Restores TZ as the test found it.
struct SavedTimeZone {
    QByteArray value = qgetenv("TZ");
    // Kept apart from the value, because an empty TZ and an unset one must be restored
    // differently.
    bool wasSet = qEnvironmentVariableIsSet("TZ");
    ~SavedTimeZone() {
        if (wasSet) qputenv("TZ", value);
        else qunsetenv("TZ");
        // Makes the C library read the restored TZ again.
        tzset();
    }
};

TEST(LocalTimeZoneFileTest, AnUnsetZoneNamesTheSystemFileAndASetOneIsKept) {
    const SavedTimeZone saved;
    qputenv("TZ", "America/New_York");
    pinLocalTimeZoneFile();
    EXPECT_EQ(qgetenv("TZ"), "America/New_York");
    qputenv("TZ", "");  // set but empty: UTC, and still the caller's choice
    pinLocalTimeZoneFile();
    EXPECT_EQ(qgetenv("TZ"), "");
#ifdef Q_OS_LINUX
    if (QFileInfo::exists(QStringLiteral("/etc/localtime"))) {
        qunsetenv("TZ");
        tzset();
        const QDateTime before = QDateTime(QDate(2025, 3, 9), QTime(12, 0));
        const qint64 offsetBefore = before.offsetFromUtc();
        pinLocalTimeZoneFile();
        EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");
        EXPECT_EQ(QDateTime(QDate(2025, 3, 9), QTime(12, 0)).offsetFromUtc(), offsetBefore);
    }
#endif
}

}  // namespace
}  // namespace quillet
