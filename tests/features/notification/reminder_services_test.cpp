/*
 * Runs the reminder services against a facility that writes down each call as text, such as "daily
 * 4002 09:00" or "cancel 4002", and compares those texts. A service reads the stored settings,
 * then schedules or cancels through NotificationService, which passes the call on to the facility.
 * A fake clock sets the moment from which the next date is worked out, and the settings sit in a
 * test database. The last test uses the desktop facility instead, where scheduling and cancelling
 * end in an error.
 */
#include "data/expense_database.h"
#include "features/notification/data/notification_settings_data_source_impl.h"
#include "features/notification/domain/challenge_encouragement_service.h"
#include "features/notification/domain/morning_reminder_service.h"
#include "features/notification/domain/notification_service.h"
#include "features/notification/domain/scheduled_reminder_service.h"
#include "platform/clock/fake_clock.h"
#include "platform/notifications/unavailable_notification_facility.h"
#include "support/recording_notification_facility.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"
#include "support/scripted_budget_repository.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;

class ReminderServicesTest : public ::testing::Test {
protected:
    ReminderServicesTest() { awaitTask(ExpenseDatabase::instance().database()); }

    void store(const NotificationSettings& settings) { awaitTask(settingsStore->updateSettings(settings)); }
    static NotificationSettings masterOff() {
        NotificationSettings settings;
        settings.masterEnabled = false;
        return settings;
    }

    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 3, 12), QTime(8, 0))};  // a Wednesday
    // The fixture and NotificationService share this object, which lets a test read the calls the
    // service made. It has to be declared before notifications, whose initializer uses it.
    std::shared_ptr<test::RecordingNotificationFacility> facility = std::make_shared<test::RecordingNotificationFacility>();
    NotificationService notifications{facility};
    std::shared_ptr<NotificationSettingsDataSource> settingsStore =
        std::make_shared<NotificationSettingsDataSourceImpl>(ExpenseDatabase::instance());
};

TEST_F(ReminderServicesTest, MorningReminderFollowsTheSwitchesAndTheBudget) {
    int checks = 0;
    // The counter shows the order of the decisions: with the master switch off the service cancels
    // without asking the budget check, so checks stays 0.
    MorningReminderService counted(notifications, settingsStore, [&checks]() -> QCoro::Task<bool> {
        ++checks;
        co_return true;
    });
    store(masterOff());
    awaitTask(counted.scheduleMorningReminder());
    EXPECT_EQ(facility->calls, QStringList{QStringLiteral("cancel 4002")});
    EXPECT_EQ(checks, 0);

    store(NotificationSettings{});
    struct Case {
        const char* what;
        Result<std::optional<BudgetEntity>> current;
        QString expected;
    };
    BudgetEntity zero;
    zero.monthlyBudget = 0;
    BudgetEntity noAmount;
    BudgetEntity set;
    set.monthlyBudget = 500000;
    // Only a budget with an amount above zero leads to a schedule. A failed read counts as no
    // budget and cancels; it does not throw. The entity without an amount covers a record that
    // exists but has never had monthlyBudget set.
    const Case cases[] = {
        {"no budget", Success<std::optional<BudgetEntity>>{std::nullopt}, QStringLiteral("cancel 4002")},
        {"amount 0", Success<std::optional<BudgetEntity>>{zero}, QStringLiteral("cancel 4002")},
        {"no amount", Success<std::optional<BudgetEntity>>{noAmount}, QStringLiteral("cancel 4002")},
        {"failed read", Failure(QStringLiteral("locked")), QStringLiteral("cancel 4002")},
        {"a budget", Success<std::optional<BudgetEntity>>{set}, QStringLiteral("daily 4002 09:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto repository = std::make_shared<test::ScriptedBudgetRepository>();
        repository->current = c.current;
        // budgetCheckOver turns the repository into the yes-or-no check that the first service got
        // as a lambda, so these cases also cover how a repository result is judged.
        MorningReminderService service(notifications, settingsStore, MorningReminderService::budgetCheckOver(repository));
        // The facility is shared by all cases, and the comparison is with a list of exactly one
        // call, so earlier calls must go first.
        facility->calls.clear();
        awaitTask(service.scheduleMorningReminder());
        EXPECT_EQ(facility->calls, QStringList{c.expected});
    }

    facility->calls.clear();
    // Without a check the switches alone decide, and the reminder is scheduled at 09:00.
    MorningReminderService unchecked(notifications, settingsStore);
    awaitTask(unchecked.scheduleMorningReminder());
    EXPECT_EQ(facility->calls, QStringList{QStringLiteral("daily 4002 09:00")});
    EXPECT_EQ(facility->notifications.last().payload,
              QStringLiteral(R"({"type":"budgetWarning","data":{"source":"morning_reminder"}})"));
    EXPECT_EQ(facility->notifications.last().title, QStringLiteral("Check your budget for today"));
    EXPECT_EQ(facility->notifications.last().channel,
              (NotificationChannel{QStringLiteral("Quillet Notifications"), QStringLiteral("Quillet scheduled notifications")}));
}

TEST_F(ReminderServicesTest, MonthEndReviewNeverLandsOnTheDayItIsPlanned) {
    struct Case {
        QDateTime now;
        QString expected;
        QString payload;
    };
    // The target is the last day of the month at 10:00, but today never counts. On 31 January at
    // 08:00 the answer is 28 February, although 10:00 is still to come, while on 30 January at
    // 23:00 it is 31 January. 31 December 2024 rolls into the next year, and 28 February 2024
    // finds the leap day. The payload names the year and month of the planned day, not of now: 31
    // December 2024 gives "2025" and "1", without a leading zero.
    const Case cases[] = {
        {QDateTime(QDate(2025, 1, 31), QTime(8, 0)), QStringLiteral("once 4001 2025-02-28 10:00"),
         QStringLiteral(R"({"type":"monthlyReminder","data":{"year":"2025","month":"2"}})")},
        {QDateTime(QDate(2025, 1, 30), QTime(23, 0)), QStringLiteral("once 4001 2025-01-31 10:00"),
         QStringLiteral(R"({"type":"monthlyReminder","data":{"year":"2025","month":"1"}})")},
        {QDateTime(QDate(2024, 12, 31), QTime(9, 0)), QStringLiteral("once 4001 2025-01-31 10:00"),
         QStringLiteral(R"({"type":"monthlyReminder","data":{"year":"2025","month":"1"}})")},
        {QDateTime(QDate(2024, 2, 28), QTime(9, 0)), QStringLiteral("once 4001 2024-02-29 10:00"),
         QStringLiteral(R"({"type":"monthlyReminder","data":{"year":"2024","month":"2"}})")},
    };
    ScheduledReminderService service(notifications, settingsStore);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        clock.setNow(c.now);
        facility->calls.clear();
        awaitTask(service.scheduleMonthlyReminder(10, 0));
        EXPECT_EQ(facility->calls, QStringList{c.expected});
        EXPECT_EQ(facility->notifications.last().payload, c.payload);
    }
    EXPECT_EQ(facility->notifications.last().title, QStringLiteral("Time for your monthly review"));

    // The master switch stays on here, so the monthly switch alone is enough to turn the schedule
    // into a cancel.
    NotificationSettings monthlyOff;
    monthlyOff.monthlyReminderEnabled = false;
    store(monthlyOff);
    facility->calls.clear();
    awaitTask(service.scheduleMonthlyReminder(10, 0));
    EXPECT_EQ(facility->calls, QStringList{QStringLiteral("cancel 4001")});
}

TEST_F(ReminderServicesTest, WeeklyAndEveningRemindersUseTheStoredTimes) {
    NotificationSettings settings;
    settings.challengeReminderHour = 21;
    settings.challengeReminderMinute = 30;
    settings.weeklyReminderHour = 9;
    store(settings);
    ScheduledReminderService weekly(notifications, settingsStore);
    // The locale handed over here picks the language of the text, which is why the body checked
    // below is Japanese.
    ChallengeEncouragementService evening(notifications, settingsStore, QLocale(QLocale::Japanese, QLocale::Japan));

    // From Wednesday 12 March the next Sunday is the 16th. At 09:30 on that Sunday the stored
    // 09:00 has passed, so the second call moves a week on, to the 23rd.
    awaitTask(weekly.scheduleWeeklyReminder());
    clock.setNow(QDateTime(QDate(2025, 3, 16), QTime(9, 30)));  // Sunday, after 9:00
    awaitTask(weekly.scheduleWeeklyReminder());
    awaitTask(evening.scheduleDailyEncouragement());
    EXPECT_EQ(facility->calls, (QStringList{QStringLiteral("weekly 4004 2025-03-16 09:00"),
                                            QStringLiteral("weekly 4004 2025-03-23 09:00"),
                                            QStringLiteral("daily 4003 21:30")}));
    EXPECT_EQ(facility->notifications.last().payload,
              QStringLiteral(R"({"type":"challengeEncouragement","data":{"source":"daily_evening"}})"));
    EXPECT_EQ(facility->notifications.last().body, QStringLiteral("支出を整理して明日に備えましょう ✨"));

    // With the master switch off each service cancels its own id, 4004 for the weekly reminder and
    // 4003 for the evening one, and schedules nothing.
    store(masterOff());
    facility->calls.clear();
    awaitTask(weekly.scheduleWeeklyReminder());
    awaitTask(evening.scheduleDailyEncouragement());
    EXPECT_EQ(facility->calls, (QStringList{QStringLiteral("cancel 4004"), QStringLiteral("cancel 4003")}));
}

TEST_F(ReminderServicesTest, OneShotsShareOneIdAndLogTheirCall) {
    test::LogCapture logs;
    const NotificationPayload payload{NotificationType::monthlyReminder, {}};
    // The caller gives no id: both calls go out as 4001 although their times and titles differ.
    awaitTask(notifications.scheduleNotification(payload, QDateTime(QDate(2025, 3, 31), QTime(10, 0)), QStringLiteral("A")));
    awaitTask(notifications.scheduleNotification(payload, QDateTime(QDate(2025, 4, 30), QTime(10, 0)), QStringLiteral("B")));
    EXPECT_EQ(facility->calls, (QStringList{QStringLiteral("once 4001 2025-03-31 10:00"), QStringLiteral("once 4001 2025-04-30 10:00")}));
    EXPECT_TRUE(logs.contains(QStringLiteral("[NotificationService] scheduleNotification called")));
    EXPECT_TRUE(logs.contains(QStringLiteral("[NotificationService] id: 4001, title: B")));
    EXPECT_TRUE(logs.contains(QStringLiteral("[NotificationService] scheduledTime: 2025-04-30 10:00:00.000")));

    facility->calls.clear();
    // One type can stand for several ids: a single call cancels 4005 and then 4006.
    awaitTask(notifications.cancelNotificationsByType(NotificationType::budgetWarning));
    EXPECT_EQ(facility->calls, (QStringList{QStringLiteral("cancel 4005"), QStringLiteral("cancel 4006")}));
    EXPECT_EQ(toString(NotificationType::weeklyReminder), QStringLiteral("NotificationType.weeklyReminder"));
}

// On the desktop every path reads the settings and then ends in the
// facility's one error; the permission is simply refused.
TEST_F(ReminderServicesTest, TheDesktopFacilityFailsEveryCall) {
    NotificationService desktop(std::make_shared<UnavailableNotificationFacility>());
    // A refused permission is an ordinary false, unlike the calls below, which throw.
    EXPECT_FALSE(awaitTask(desktop.requestPermission()));
    MorningReminderService morning(desktop, settingsStore);
    ChallengeEncouragementService evening(desktop, settingsStore, QLocale(QLocale::Korean, QLocale::SouthKorea));
    ScheduledReminderService scheduled(desktop, settingsStore);
    test::LogCapture logs;
    // Both settings are needed because they take different paths: on leads to a schedule call, off
    // to a cancel. The error has to reach the caller from either one, so a service that swallowed
    // it would fail here.
    for (const bool master : {true, false}) {
        NotificationSettings settings;
        settings.masterEnabled = master;
        store(settings);
        EXPECT_THROW(awaitTask(morning.scheduleMorningReminder()), NotificationFacilityUnavailableError);
        EXPECT_THROW(awaitTask(evening.scheduleDailyEncouragement()), NotificationFacilityUnavailableError);
        EXPECT_THROW(awaitTask(scheduled.scheduleWeeklyReminder()), NotificationFacilityUnavailableError);
        EXPECT_THROW(awaitTask(scheduled.scheduleMonthlyReminder(10, 0)), NotificationFacilityUnavailableError);
    }
    EXPECT_THROW(awaitTask(desktop.cancelAllNotifications()), NotificationFacilityUnavailableError);
    EXPECT_THROW(awaitTask(desktop.cancelNotificationsByType(NotificationType::budgetWarning)),
                 NotificationFacilityUnavailableError);
    // The one-shot logs its call before failing.
    EXPECT_EQ(logs.count(QStringLiteral("[NotificationService] scheduleNotification called")), 1);
}

}  // namespace
}  // namespace quillet
