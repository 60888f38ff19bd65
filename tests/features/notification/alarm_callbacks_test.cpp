/*
 * Runs the alarm callbacks and the budget arithmetic behind them against a database, and checks
 * the notifications shown, the log lines and the alarms set again. forEachZone builds a fresh
 * AlarmWorld per time zone, a test fills its tables, and the callback is awaited to its end before
 * anything is read. The preferences file and the alarm facility are set on the service itself and
 * not on an object, so tests that change them put them back.
 */
#include "core/currency/currency_config.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/budget/data/budget_period_settings_data_source.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/notification/data/alarm_scheduler_service.h"
#include "features/notification/domain/challenge_encouragement_service.h"
#include "l10n/app_localizations.h"
#include "platform/clock/fake_clock.h"
#include "platform/notifications/background_alarm_facility.h"
#include "platform/notifications/unavailable_notification_facility.h"
#include "platform/prefs/preferences.h"
#include "support/database_test_env.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/recording_notification_facility.h"
#include "support/scoped_time_zone.h"

#include <QUuid>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

using test::awaitTask;

// Between 1 and 12 March 2025 New York has one day of 23 hours and Seoul has none. Days counted
// from elapsed hours could come out one short in New York, so the same numbers are expected in
// both.
const char* const kAlarmTestZones[] = {"Asia/Seoul", "America/New_York"};

// Records each alarm set again: "alarm 101", "alarm 102 20:30".
class RecordingAlarmFacility final : public BackgroundAlarmFacility {
public:
    QStringList calls;
    QCoro::Task<void> setAlarm(int alarmId, std::optional<QTime> timeOfDay) override {
        calls << QStringLiteral("alarm %1").arg(alarmId) +
                     (timeOfDay ? QLatin1Char(' ') + timeOfDay->toString(QStringLiteral("HH:mm")) : QString());
        co_return;
    }
};

// The preferences file the callbacks read: a scratch file of this test, so
// that tests running side by side never see each other's language.
class ScopedAlarmPreferences {
public:
    ScopedAlarmPreferences() { AlarmSchedulerService::setPreferencesFile(_path); }
    ~ScopedAlarmPreferences() { AlarmSchedulerService::setPreferencesFile(QString()); }

private:
    // Members are built in the order they are declared, across the access sections: the folder
    // gives the path, and the path opens the store. A test's writes through the store therefore go
    // to the file the service was pointed at.
    QTemporaryDir _folder;
    QString _path = _folder.filePath(QStringLiteral("preferences.json"));

public:
    Preferences store{_path};
};

// One time zone's database file and clock, on 2025-03-12 20:00 local time
// (New York has moved to summer time three days before).
class AlarmWorld {
public:
    // The database is opened in the body, when the time zone and the database environment, though
    // declared last, are already set up.
    explicit AlarmWorld(const char* zone) : _zone(zone) { database = awaitTask(ExpenseDatabase::instance().database()); }

    // Local time, so the same call means a different instant in each zone but the same calendar
    // day and hour.
    static QDateTime at(int month, int day, int hour = 12, int minute = 0) {
        return QDateTime(QDate(2025, month, day), QTime(hour, minute));
    }

    // A deleted budget stays in the table and differs only by its deleted_at stamp, so the reading
    // code has to skip it.
    void addBudget(qint64 monthly, int startDay = 1, bool deleted = false) {
        database->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, deleted_at) VALUES (?, ?, ?)"),
                          {monthly, startDay, deleted ? QVariant(QStringLiteral("2025-03-01T00:00:00.000")) : QVariant()});
    }
    // A seed makes the budget a daily amount, and with rollover what is left or overspent carries
    // on to later days. The settings hold from 1 March, the start of the cycle, so they cover the
    // days the tests use. A new id per row keeps the rows apart.
    void addSettings(std::optional<QStringList> categories, std::optional<qint64> seed = std::nullopt,
                     bool rollover = false) {
        BudgetPeriodSettingsEntity settings;
        settings.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        settings.includedCategoryIds = std::move(categories);
        settings.dailySeedAmount = seed;
        settings.rolloverEnabled = rollover;
        settings.effectiveFrom = at(3, 1, 0);
        settings.createdAt = at(3, 1, 0);
        BudgetPeriodSettingsDataSource().insert(settings);
    }
    // The date is stored as milliseconds since the epoch, while deleted_at is text. Excluded and
    // deleted are separate marks, so a test can set one without the other.
    void addExpense(double amount, const QDateTime& date, const QString& category = QStringLiteral("food"),
                    bool excluded = false, bool deleted = false) {
        database->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date, is_excluded_from_budget, "
                                         "deleted_at) VALUES ('Mart', ?, ?, ?, ?, ?)"),
                          {amount, category, date.toMSecsSinceEpoch(), excluded ? 1 : 0,
                           deleted ? QVariant(QStringLiteral("2025-03-12T10:00:00.000")) : QVariant()});
    }
    // The expiry is passed on as raw text, so a test can also store one that can't be parsed. An
    // empty QVariant as the product is stored as NULL.
    void addGifticon(const QString& id, const QString& expiry, const QVariant& product,
                     const QVariant& brand = QStringLiteral("Brand")) {
        database->execute(QStringLiteral("INSERT INTO gifticons (id, image_path, product_name, brand, expiry_date) "
                                         "VALUES (?, 'voucher.jpg', ?, ?, ?)"),
                          {id, product, brand, expiry});
    }

    // One string holds both the kind of summary and its amount, so a comparison catches a wrong
    // kind too. "none" stands for a calculation that gave no result.
    QString summary() {
        const std::optional<EveningSummary> result = awaitTask(AlarmSchedulerService::calculateEveningSummaryFromDb());
        return result ? toString(*result) : QStringLiteral("none");
    }

    FakeClock clock{at(3, 12, 20)};
    std::shared_ptr<Database> database;

private:
    test::ScopedTimeZone _zone;
    test::DatabaseTestEnv _env;
};

// The world is destroyed at the end of each round, before the next zone begins, so rows and clock
// changes don't carry over.
void forEachZone(const std::function<void(AlarmWorld&)>& body) {
    for (const char* zone : kAlarmTestZones) {
        SCOPED_TRACE(zone);
        AlarmWorld world(zone);
        body(world);
    }
}

TEST(AlarmCallbacksTest, EveningSummaryReadsTheTables) {
    struct Case {
        const char* what;
        std::function<void(AlarmWorld&)> fill;
        QString expected;
    };
    // With 310,000 over March (day 12, 20 days left counting today) and
    // 10,000 spent before today, today's limit is 15,000.
    const auto monthBudget = [](AlarmWorld& w) {
        w.addBudget(310000);
        w.addExpense(10000, AlarmWorld::at(3, 11));
    };
    // Without a usable budget the summary is just today's spending, with 4000.5 rounded to 4001.
    // Otherwise it is today's limit less today's spending: 15,000 - 3,000 = 12,000.
    const Case cases[] = {
        {"monthly amount 0",
         [](AlarmWorld& w) {
             w.addBudget(0);
             w.addExpense(4000, AlarmWorld::at(3, 12, 9));
         },
         "EveningTodaySpent(todaySpent: 4000)"},
        {"no budget row", [](AlarmWorld& w) { w.addExpense(4000.5, AlarmWorld::at(3, 12, 9)); },
         "EveningTodaySpent(todaySpent: 4001)"},
        {"a deleted newest budget row is ignored",
         [&](AlarmWorld& w) {
             monthBudget(w);
             // Added after the valid row, so it is the newest. If it were used, the budget would
             // be 0 and the summary would change to today's spending of 3000.
             w.addBudget(0, 1, true);
             w.addExpense(3000, AlarmWorld::at(3, 12, 9));
         },
         "EveningRemainingBudget(remaining: 12000)"},
        {"excluded and deleted expenses count in neither sum",
         [&](AlarmWorld& w) {
             monthBudget(w);
             w.addExpense(3000, AlarmWorld::at(3, 12, 9));
             // These rows test both sums: the ones of today would lower the remainder directly,
             // the ones of 5 March through the limit. A single 90,000 counted would bring it down
             // to (300,000 - 90,000) / 20 = 10,500.
             w.addExpense(1000, AlarmWorld::at(3, 12, 9), QStringLiteral("food"), true);
             w.addExpense(2000, AlarmWorld::at(3, 12, 9), QStringLiteral("food"), false, true);
             w.addExpense(90000, AlarmWorld::at(3, 5), QStringLiteral("food"), true);
             w.addExpense(90000, AlarmWorld::at(3, 5), QStringLiteral("food"), false, true);
         },
         "EveningRemainingBudget(remaining: 12000)"},
        {"settings with two categories leave the others out",
         [&](AlarmWorld& w) {
             monthBudget(w);
             w.addSettings(QStringList{QStringLiteral("food"), QStringLiteral("cafe")});
             w.addExpense(1000, AlarmWorld::at(3, 12, 9), QStringLiteral("cafe"));
             w.addExpense(2000, AlarmWorld::at(3, 12, 10));
             // Transport is not among the chosen categories, so neither row counts. Today's
             // spending is 1,000 + 2,000, and the limit stays at 15,000 rather than falling to
             // 12,500 through the 50,000.
             w.addExpense(7000, AlarmWorld::at(3, 12, 9), QStringLiteral("transport"));
             w.addExpense(50000, AlarmWorld::at(3, 3), QStringLiteral("transport"));
         },
         "EveningRemainingBudget(remaining: 12000)"},
        {"without settings every category counts",
         [&](AlarmWorld& w) {
             monthBudget(w);
             w.addExpense(3000, AlarmWorld::at(3, 12, 9), QStringLiteral("cafe"));
             w.addExpense(7000, AlarmWorld::at(3, 12, 9), QStringLiteral("transport"));
             w.addExpense(50000, AlarmWorld::at(3, 3), QStringLiteral("transport"));
         },
         // (310,000 - 60,000) / 20 = 12,500, less today's 10,000.
         "EveningRemainingBudget(remaining: 2500)"},
        {"later today counts in both sums, tomorrow in neither",
         [&](AlarmWorld& w) {
             monthBudget(w);
             // The clock stands at 20:00, so this expense lies in the future but still on today's
             // date. The next one, at midnight, is the first moment that belongs to tomorrow.
             w.addExpense(3000, AlarmWorld::at(3, 12, 23, 59));
             w.addExpense(9999, AlarmWorld::at(3, 13, 0));
             w.addExpense(9999, AlarmWorld::at(3, 20));
         },
         "EveningRemainingBudget(remaining: 12000)"},
        {"cumulative daily settings carry the debt",
         [](AlarmWorld& w) {
             w.addBudget(310000);
             // With a daily amount the 310,000 of the month no longer enters the result; it only
             // makes the budget count as set.
             w.addSettings(std::nullopt, 10000, true);
             w.addExpense(150000, AlarmWorld::at(3, 4));
             w.addExpense(4000, AlarmWorld::at(3, 12, 9));
         },
         // 12 days of 10,000 less 150,000 spent before today, less today's 4,000.
         "EveningRemainingBudget(remaining: -34000)"},
    };
    forEachZone([&](AlarmWorld& world) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The cases of a zone share one database, so rows left by the case before would change
            // the sums of the next.
            for (const char* table : {"expenses", "budgets", "budget_period_settings"})
                world.database->execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
            c.fill(world);
            EXPECT_EQ(world.summary(), c.expected);
        }
    });
}

// With one day left the limit is all that remains of the month: 310,000 - 10,000 = 300,000, and
// 3,000 spent today leave 297,000. The log must also name the sums that went in, so a right result
// from wrong parts is noticed.
TEST(AlarmCallbacksTest, CycleSumStopsAtTheCycleEnd) {
    forEachZone([](AlarmWorld& world) {
        // The last day of March: one day left, only the cycle's own spending counts.
        world.clock.setNow(AlarmWorld::at(3, 31, 21));
        world.addBudget(310000);
        // The first instant of the cycle counts. The next two rows lie just outside, in the last
        // minute of February and the first instant of April, and would show in cycleSpent, which
        // must be 10,000 + 3,000.
        world.addExpense(10000, AlarmWorld::at(3, 1, 0));
        world.addExpense(50000, AlarmWorld::at(2, 28, 23, 59));
        world.addExpense(8000, AlarmWorld::at(4, 1, 0));
        world.addExpense(3000, AlarmWorld::at(3, 31, 8));
        test::LogCapture logs;
        EXPECT_EQ(world.summary(), "EveningRemainingBudget(remaining: 297000)");
        EXPECT_TRUE(logs.contains(QStringLiteral("[AlarmCallback] Budget calc: cycle=2025-03-01, monthly=310000, "
                                                 "mode=monthly, todaySpent=3000, cycleSpent=13000, remaining=297000")));
    });
}

// Calls the arithmetic with plain values, without reading tables. cycleSpent includes todaySpent,
// so what was spent before today is the difference: in the last case 25,000 - 15,000 = 10,000, the
// limit is 300,000 / 20 = 15,000, and exactly 0 remains.
TEST(AlarmCallbacksTest, RemainingFollowsTheMode) {
    struct Case {
        const char* what;
        std::optional<qint64> seed;
        bool cumulative;
        bool daily;
        qint64 cycleSpent;
        qint64 todaySpent;
        qint64 expected;
    };
    // In the first case 315,000 was spent before today, more than the month's 310,000. The limit
    // stops at 0 instead of going negative, so the result is today's 5,000 overspent and not
    // 5,250. The daily modes have no such floor when cumulative: 12 * 10,000 - 146,000 - 4,000 =
    // -30,000.
    const Case cases[] = {
        {"monthly, the cycle's budget spent", std::nullopt, false, false, 320000, 5000, -5000},
        {"fixed daily, over today's seed", 10000, false, true, 12000, 12000, -2000},
        {"cumulative daily after earlier overspending", 10000, true, true, 150000, 4000, -30000},
        {"cumulative flag without a daily amount", std::nullopt, true, false, 320000, 5000, -5000},
        {"monthly, exactly used up", std::nullopt, false, false, 25000, 15000, 0},
    };
    forEachZone([&](AlarmWorld& world) {
        const QDateTime now = world.clock.now();
        // The cycle that starts on day 1 and holds 12 March, the same one the table tests use.
        const BudgetCycle cycle = BudgetCycleService::cycleContaining(now, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(AlarmSchedulerService::calculateRemainingBudgetFromValues(cycle, c.seed, c.cumulative, c.daily, 310000,
                                                                                c.cycleSpent, now, c.todaySpent),
                      c.expected);
        }
    });
}

TEST(AlarmCallbacksTest, EveningTextsPerSummaryAndLanguage) {
    const QLocale ko(QLocale::Korean, QLocale::SouthKorea);
    const QLocale ja(QLocale::Japanese, QLocale::Japan);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const auto krw = CurrencyConfig::fromCode(QStringLiteral("KRW"));
    const auto jpy = CurrencyConfig::fromCode(QStringLiteral("JPY"));
    const auto usd = CurrencyConfig::fromCode(QStringLiteral("USD"));

    struct AmountCase {
        qint64 amount;
        std::shared_ptr<const CurrencyConfig> currency;
        QString expected;
    };
    // The currency alone decides the form: won and yen follow the number, the dollar sign stands
    // before it, and thousands are separated in all three. Zero is written out like any other
    // amount.
    const AmountCase amounts[] = {{12345, krw, "12,345원"}, {980, jpy, "980円"},      {1500, usd, "$1,500"},
                                  {0, krw, "0원"},          {1234567, jpy, "1,234,567円"}, {0, usd, "$0"}};
    for (const AmountCase& c : amounts)
        EXPECT_EQ(ChallengeEncouragementService::_formatAmount(c.amount, *c.currency), c.expected);

    struct TextCase {
        EveningSummary summary;
        QLocale locale;
        std::shared_ptr<const CurrencyConfig> currency;
        QString title;
        QString body;
    };
    // Exactly 0 remaining still counts as within the budget. Below 0 the title changes to the
    // overspent form and shows the amount without its minus sign. Nothing spent today has a title
    // and a body of its own, asking about forgotten expenses.
    const TextCase texts[] = {
        {EveningRemainingBudget{0}, ko, krw, "오늘 남은 예산은 0원이에요", "지출 기록을 정리하고 내일을 준비해보세요 ✨"},
        {EveningRemainingBudget{0}, ja, jpy, "今日の残り予算は0円です", "支出を整理して明日に備えましょう ✨"},
        {EveningRemainingBudget{0}, en, usd, "Today's remaining budget: $0",
         "Wrap up your spending and prepare for tomorrow ✨"},
        {EveningRemainingBudget{-5000}, ko, krw, "오늘 예산을 5,000원 초과했어요", "지출 기록을 정리하고 내일을 준비해보세요 ✨"},
        {EveningRemainingBudget{-980}, ja, jpy, "今日の予算を980円超過しました", "支出を整理して明日に備えましょう ✨"},
        {EveningRemainingBudget{-1500}, en, usd, "You exceeded today's budget by $1,500",
         "Wrap up your spending and prepare for tomorrow ✨"},
        {EveningTodaySpent{0}, ko, krw, "오늘 지출 기록이 없어요", "빠뜨린 지출이 없는지 확인해 보세요"},
        {EveningTodaySpent{0}, ja, jpy, "今日はまだ支出の記録がありません", "記録し忘れた支出がないか確認しましょう"},
        {EveningTodaySpent{0}, en, usd, "No spending recorded today", "Check whether you missed any expense"},
        {EveningTodaySpent{12345}, ko, krw, "오늘 12,345원 썼어요", "지출 기록을 정리하고 내일을 준비해보세요 ✨"},
        {EveningTodaySpent{980}, ja, jpy, "今日は980円使いました", "支出を整理して明日に備えましょう ✨"},
        {EveningTodaySpent{1500}, en, usd, "You spent $1,500 today", "Wrap up your spending and prepare for tomorrow ✨"},
        // The title's language follows the locale, its currency the setting.
        {EveningRemainingBudget{2500}, en, krw, "Today's remaining budget: 2,500원",
         "Wrap up your spending and prepare for tomorrow ✨"},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(toString(c.summary).toStdString() + " " + c.locale.name().toStdString());
        EXPECT_EQ(ChallengeEncouragementService::buildEveningTitle(c.summary, *c.currency, c.locale), c.title);
        // The body holds no amount, so it needs the translations but no currency.
        EXPECT_EQ(ChallengeEncouragementService::buildEveningBody(
                      c.summary, *ChallengeEncouragementService::_lookupL10n(c.locale)),
                  c.body);
    }
}

TEST(AlarmCallbacksTest, VouchersAreAnnouncedOneAndFiveDaysAhead) {
    ScopedAlarmPreferences preferences;
    // The expected texts are Korean, so the language is fixed here and doesn't depend on the
    // machine.
    preferences.store.setString(QStringLiteral("selected_language"), QStringLiteral("ko"));
    forEachZone([](AlarmWorld& world) {
        auto facility = std::make_shared<test::RecordingNotificationFacility>();
        test::ScopedNotificationFacility installed(facility);
        // The days next to 1 and 5, and today itself, must all stay silent, so a range in place of
        // the two exact days would be noticed.
        for (int days : {0, 2, 3, 4, 6})
            world.addGifticon(QStringLiteral("v%1").arg(days),
                              QDate(2025, 3, 12).addDays(days).toString(Qt::ISODate), QStringLiteral("Latte"));
        // Counted by calendar date: at 20:00 on the 12th, the 13th is only four hours away and
        // still one day ahead.
        world.addGifticon(QStringLiteral("tomorrow"), QStringLiteral("2025-03-13"), QStringLiteral("Latte"));
        // A partial day does not count: five days ahead at any hour is five.
        world.addGifticon(QStringLiteral("five"), QStringLiteral("2025-03-17T23:59:59.000"), QVariant(),
                          QStringLiteral("Starbucks"));
        // A used and a deleted voucher, both expiring tomorrow: the date alone would have them
        // announced.
        world.database->execute(QStringLiteral("INSERT INTO gifticons (id, image_path, expiry_date, status) "
                                               "VALUES ('used', 'u.jpg', '2025-03-13', 'used')"));
        world.database->execute(QStringLiteral("INSERT INTO gifticons (id, image_path, expiry_date, deleted_at) "
                                               "VALUES ('gone', 'g.jpg', '2025-03-13', '2025-03-01')"));

        test::LogCapture logs;
        awaitTask(AlarmSchedulerService::_onGifticonExpiryAlarm());
        QStringList shown;
        for (const LocalNotification& n : facility->notifications) shown << n.title + QStringLiteral(" | ") + n.body;
        // Sorted because the order in which the vouchers are announced is not part of what is
        // tested.
        shown.sort();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("기프티콘 만료 D-1 | Latte 기프티콘이 1일 후 만료돼요!"),
                                      QStringLiteral("기프티콘 만료 D-5 | Starbucks 기프티콘이 5일 후 만료돼요!")}));
        ASSERT_EQ(facility->notifications.size(), 2);
        // Two notifications with one id would replace each other on screen.
        EXPECT_NE(facility->notifications[0].id, facility->notifications[1].id);
        EXPECT_TRUE(logs.contains(QStringLiteral("[AlarmCallback] Gifticon expiry: 2 notifications shown")));

        // A voucher whose expiry does not parse ends the run: no count line.
        world.addGifticon(QStringLiteral("broken"), QStringLiteral("soon"), QStringLiteral("Mocha"));
        // The first run's count line has to go, or the last check would find it.
        logs.clear();
        awaitTask(AlarmSchedulerService::_onGifticonExpiryAlarm());
        EXPECT_TRUE(logs.contains(QStringLiteral("[AlarmCallback] Gifticon expiry error: ")));
        EXPECT_FALSE(logs.contains(QStringLiteral("notifications shown")));
    });
}

// Each callback is run three times per zone: with a facility that shows the notification, with one
// that fails, and with its switch off. In the first two the alarm must be set again, so a failed
// show doesn't end the daily or weekly series.
TEST(AlarmCallbacksTest, EachCallbackShowsThenSetsItsAlarmAgain) {
    struct Case {
        const char* what;
        std::function<QCoro::Task<void>()> callback;
        QString enablingKey;
        QString triggered;
        QString errorLine;
        QString shown;  // facility call and title
        QString alarm;
    };
    // The evening text needs the budget: 310,000 over the 20 days left with nothing spent gives
    // $15,500. Evening is also the one alarm here set with a time of day, the 21:30 from the
    // preferences; the others are recorded by number alone.
    const Case cases[] = {
        {"morning", &AlarmSchedulerService::_onMorningAlarm, "alarm_morning_enabled", "Morning alarm triggered!",
         "Morning notification error: ", "show 4002 Check your budget for today", "alarm 101"},
        {"evening", &AlarmSchedulerService::_onEveningAlarm, "alarm_evening_enabled", "Evening alarm triggered!",
         "Evening notification error: ", "show 4003 Today's remaining budget: $15,500", "alarm 102 21:30"},
        {"weekly", &AlarmSchedulerService::_onWeeklyAlarm, "alarm_weekly_enabled", "Weekly alarm triggered!",
         "Weekly notification error: ", "show 4004 Your weekly report is ready", "alarm 103"},
        {"monthly", &AlarmSchedulerService::_onMonthlyAlarm, "alarm_monthly_enabled", "Monthly alarm triggered!",
         "Monthly notification error: ", "show 4001 Time for your monthly settlement", "alarm 104"},
    };
    ScopedAlarmPreferences preferences;
    preferences.store.setString(QStringLiteral("selected_language"), QStringLiteral("en"));
    preferences.store.setString(QStringLiteral("selected_currency"), QStringLiteral("USD"));
    preferences.store.setInt(QStringLiteral("alarm_evening_hour"), 21);
    preferences.store.setInt(QStringLiteral("alarm_evening_minute"), 30);
    auto alarms = std::make_shared<RecordingAlarmFacility>();
    // Kept so that the facility in use before can be put back at the end.
    const std::shared_ptr<BackgroundAlarmFacility> desktopAlarms = AlarmSchedulerService::alarmFacility();
    AlarmSchedulerService::setAlarmFacility(alarms);

    forEachZone([&](AlarmWorld& world) {
        world.addBudget(310000);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            preferences.store.setBool(c.enablingKey, true);
            {
                auto facility = std::make_shared<test::RecordingNotificationFacility>();
                // Installed only up to the end of this block, so the next one runs without it and
                // meets the failing show.
                test::ScopedNotificationFacility installed(facility);
                alarms->calls.clear();
                test::LogCapture logs;
                // Awaited to the end, so both the notification and the renewed alarm are recorded
                // when the checks start.
                awaitTask(c.callback());
                ASSERT_EQ(facility->notifications.size(), 1);
                EXPECT_EQ(facility->calls.value(0) + QLatin1Char(' ') + facility->notifications[0].title, c.shown);
                EXPECT_EQ(alarms->calls, QStringList{c.alarm});
                EXPECT_EQ(logs.lines().value(0), QStringLiteral("[AlarmCallback] ") + c.triggered);
                EXPECT_TRUE(logs.contains(QStringLiteral("[AlarmCallback] Notification shown")));
            }
            {
                // The desktop's facility: the show fails after its first line, the alarm is set all the same.
                alarms->calls.clear();
                test::LogCapture logs;
                awaitTask(c.callback());
                EXPECT_TRUE(logs.contains(QStringLiteral("[AlarmCallback] Showing notification: ")));
                EXPECT_TRUE(logs.contains(QStringLiteral("[AlarmCallback] ") + c.errorLine +
                                          NotificationFacilityUnavailableError().message()));
                EXPECT_FALSE(logs.contains(QStringLiteral("[AlarmCallback] Notification shown")));
                EXPECT_EQ(alarms->calls, QStringList{c.alarm});
            }
            // Switched off, the alarm stays unset.
            preferences.store.setBool(c.enablingKey, false);
            alarms->calls.clear();
            awaitTask(c.callback());
            EXPECT_TRUE(alarms->calls.isEmpty());
        }

        // Only the five alarms are ever set.
        preferences.store.setBool(QStringLiteral("alarm_morning_enabled"), true);
        alarms->calls.clear();
        // 100 and 106 lie just outside the range 101 to 105. The switch is on, so the number alone
        // must keep them from being set.
        for (int outside : {100, 106}) awaitTask(AlarmSchedulerService::_rescheduleAlarm(outside, "alarm_morning_enabled"));
        EXPECT_TRUE(alarms->calls.isEmpty());

        // The voucher alarm follows its own switch too.
        preferences.store.setBool(QStringLiteral("alarm_gifticon_expiry_enabled"), true);
        alarms->calls.clear();
        // This world has no vouchers, so the alarm is set again even when there was nothing to
        // announce.
        awaitTask(AlarmSchedulerService::_onGifticonExpiryAlarm());
        EXPECT_EQ(alarms->calls, QStringList{QStringLiteral("alarm 105")});
    });
    AlarmSchedulerService::setAlarmFacility(desktopAlarms);
}

// A missing row and a row with the amount 0 both count as no budget. The missing one has to come
// first, because the row stays once it is added. The log is captured afresh per round, so the line
// must be written both times.
TEST(AlarmCallbacksTest, MorningShowsNothingWithoutABudget) {
    forEachZone([](AlarmWorld& world) {
        auto facility = std::make_shared<test::RecordingNotificationFacility>();
        test::ScopedNotificationFacility installed(facility);
        for (bool zeroRow : {false, true}) {
            if (zeroRow) world.addBudget(0);
            test::LogCapture logs;
            awaitTask(AlarmSchedulerService::_onMorningAlarm());
            EXPECT_TRUE(facility->calls.isEmpty());
            EXPECT_TRUE(logs.contains(QStringLiteral("[AlarmCallback] Budget not set, skipping morning notification")));
        }
    });
}

TEST(AlarmCallbacksTest, AFailedCalculationSkipsBothBudgetReminders) {
    forEachZone([](AlarmWorld& world) {
        world.addBudget(310000);
        // Takes the table away from the expense query while the budget row stays readable, so the
        // calculation fails partway and not for want of a budget.
        world.database->execute(QStringLiteral("ALTER TABLE expenses RENAME TO expenses_elsewhere"));
        auto facility = std::make_shared<test::RecordingNotificationFacility>();
        test::ScopedNotificationFacility installed(facility);
        test::LogCapture logs;
        EXPECT_EQ(world.summary(), "none");
        // Counted before the callbacks run, since they calculate again and may log the same error.
        EXPECT_EQ(logs.count(QStringLiteral("[AlarmCallback] Budget calculation error: ")), 1);
        awaitTask(AlarmSchedulerService::_onEveningAlarm());
        EXPECT_TRUE(logs.contains(QStringLiteral("[AlarmCallback] DB error, skipping notification")));
        // The morning callback reports a failed calculation with the same line as a missing
        // budget, although the budget row exists here; the evening one has a line of its own for
        // it.
        awaitTask(AlarmSchedulerService::_onMorningAlarm());
        EXPECT_TRUE(logs.contains(QStringLiteral("[AlarmCallback] Budget not set, skipping morning notification")));
        EXPECT_TRUE(facility->calls.isEmpty());
    });
}

}  // namespace
}  // namespace quillet
