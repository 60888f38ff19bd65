/*
 * Carries out the work of five reminder alarms, each through one frame that logs the trigger, does
 * the alarm's own work and then asks for the next alarm, logging a failure of either half. The
 * morning and evening work share one calculation, which reads the budget, its period settings and
 * the expense sums inside a single transaction. The weekly and monthly work show fixed texts, and
 * the voucher work reads its own table. Preferences are opened anew for each lookup, while the
 * facility and the preferences path sit in process-wide slots, so a replacement has to be
 * installed before the callback that should use it.
 */
#include "features/notification/data/alarm_scheduler_service.h"

#include "base/error.h"
#include "base/log.h"
#include "base/result.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "core/rounding.h"
#include "core/time/calendar.h"
#include "core/time/instant.h"
#include "data/database_helper.h"
#include "features/budget/data/budget_period_settings_data_source.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/budget_period_resolver.h"
#include "features/budget/domain/daily_limit_formula.h"
#include "features/notification/domain/challenge_encouragement_service.h"
#include "features/notification/domain/notification_service.h"
#include "l10n/app_localizations.h"
#include "models/notification_settings.h"
#include "platform/clock/clock.h"
#include "platform/notifications/no_background_alarm_facility.h"
#include "platform/prefs/preferences.h"

#include <QCoreApplication>
#include <QHashFunctions>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>

namespace quillet {

namespace {

constexpr QStringView kAlarmCallbackTag = u"AlarmCallback";

const QString kEveningHourKey = QStringLiteral("alarm_evening_hour");
const QString kEveningMinuteKey = QStringLiteral("alarm_evening_minute");

// Returns the slot itself, not a copy, so assigning through the reference replaces the facility
// for later calls. The default is built on first use, which keeps it independent of the order in
// which static objects are initialised.
std::shared_ptr<BackgroundAlarmFacility>& alarmFacilitySlot() {
    static std::shared_ptr<BackgroundAlarmFacility> facility = std::make_shared<NoBackgroundAlarmFacility>();
    return facility;
}

QString& alarmPreferencesPathSlot() {
    static QString path;
    return path;
}

// Read afresh on every run: an alarm fires long after the last one.
Preferences alarmPreferences() {
    const QString& path = alarmPreferencesPathSlot();
    return Preferences(path.isEmpty() ? Preferences::defaultFilePath() : path);
}

// The saved language of those preferences over the system's.
QLocale alarmLocale() {
    return resolveAppLocale(platformPrimaryLocale(), alarmPreferences().getString(QString::fromLatin1(kSelectedLanguageKey)));
}

// The texts and keys of one callback.
struct AlarmCallbackLines {
    // The pointers refer to string literals, so a row stays valid for the whole program and across
    // each suspension of a callback.
    int alarmId;
    const char* enablingKey;
    const char* triggered;
    const char* workError;
    const char* rescheduleError;
};

const AlarmCallbackLines& callbackLines(int alarmId) {
    static const AlarmCallbackLines lines[] = {
        {AlarmSchedulerService::kMorningAlarmId, "alarm_morning_enabled", "Morning alarm triggered!",
         "Morning notification error: ", "Morning reschedule error: "},
        {AlarmSchedulerService::kEveningAlarmId, "alarm_evening_enabled", "Evening alarm triggered!",
         "Evening notification error: ", "Evening reschedule error: "},
        {AlarmSchedulerService::kWeeklyAlarmId, "alarm_weekly_enabled", "Weekly alarm triggered!",
         "Weekly notification error: ", "Weekly reschedule error: "},
        {AlarmSchedulerService::kMonthlyAlarmId, "alarm_monthly_enabled", "Monthly alarm triggered!",
         "Monthly notification error: ", "Monthly reschedule error: "},
        {AlarmSchedulerService::kGifticonExpiryAlarmId, "alarm_gifticon_expiry_enabled",
         "Gifticon expiry alarm triggered!", "Gifticon expiry error: ", "Gifticon expiry reschedule error: "},
    };
    // The row is found by its distance from the first id: 104 - 101 = 3 gives the monthly row.
    // Rows must stay in id order without gaps, and the id must be one of the five.
    return lines[alarmId - AlarmSchedulerService::kMorningAlarmId];
}

// A callback started by an alarm runs before any window: without the
// application object there is no event loop for the facility to run on.
void ensureApplicationReady() {
    // Thrown inside the frame's first try block, so it is logged as an error of the work and the
    // alarm is still set again.
    if (!QCoreApplication::instance()) throw Error(QStringLiteral("the application is not initialised"));
}

// The callback's frame: the trigger line, its own work, then the alarm set
// again whether or not the work went through.
QCoro::Task<void> runAlarmCallback(int alarmId, std::function<QCoro::Task<void>()> work) {
    // The id and the function are parameters by value and so live in this coroutine's frame. That
    // matters for `work`: a coroutine lambda keeps its captures in the lambda object, which has to
    // outlive the task it returned.
    const AlarmCallbackLines& lines = callbackLines(alarmId);
    log::info(kAlarmCallbackTag, QString::fromUtf8(lines.triggered));
    try {
        ensureApplicationReady();
        // Made before the wait: g++ 12 destroys a converted temporary of a
        // co_await expression twice.
        QCoro::Task<void> working = work();
        co_await std::move(working);
    } catch (...) {
        // A handler may not contain co_await, so setting the alarm again has to wait until after
        // this block; swallowing the exception here is what lets control get there.
        log::error(kAlarmCallbackTag, QString::fromUtf8(lines.workError) + describeException(std::current_exception()));
    }
    // A try block of its own keeps the two failures apart in the log and stops a failed reschedule
    // from reaching whoever started the callback.
    try {
        QCoro::Task<void> rescheduling = AlarmSchedulerService::_rescheduleAlarm(lines.alarmId, QString::fromUtf8(lines.enablingKey));
        co_await std::move(rescheduling);
    } catch (...) {
        log::error(kAlarmCallbackTag, QString::fromUtf8(lines.rescheduleError) + describeException(std::current_exception()));
    }
}

// Both sums share their text; only the lower and upper bounds differ.
qint64 sumOfExpenses(Database& database, const QString& bounds, const QVariantList& values, const QString& filter) {
    // The values are bound by position: the two bounds first, then one id for each mark in the
    // filter. Excluded and deleted expenses count in neither sum.
    CachedStatement statement = database.cached(
        QStringLiteral("SELECT COALESCE(SUM(amount), 0) as total FROM expenses WHERE ") + bounds +
        QStringLiteral(" AND is_excluded_from_budget = 0 AND deleted_at IS NULL") + filter);
    statement->bindAll(values);
    if (!statement->step() || statement->columnIsNull(0)) return 0;
    // Rounded once, after adding: 10.4 and 10.4 make 20.8 and give 21, where rounding each amount
    // first would give 20.
    return roundHalfAwayFromZero(statement->columnDouble(0));
}

// Today is half-open, so an expense at exactly tomorrow's midnight belongs to tomorrow. The cycle
// includes its upper bound, because that bound is the last moment of a day and not the start of
// the next.
const QString kTodayBounds = QStringLiteral("date >= ? AND date < ?");
const QString kCycleBounds = QStringLiteral("date >= ? AND date <= ?");

// " AND categoryId IN (?,?)" with the ids as its values; nothing for all categories.
QString categoryFilter(const std::optional<BudgetPeriodSettingsEntity>& settings, QVariantList& values) {
    // An empty selection counts as all categories, like a missing one; an IN list without ids
    // could match no expense.
    if (!settings || !settings->includedCategoryIds || settings->includedCategoryIds->isEmpty()) return {};
    QStringList marks;
    // Marks and values grow in the same loop, so their numbers agree. The caller must put its date
    // bounds before these values, as the marks of the bounds come first in the statement.
    for (const QString& id : *settings->includedCategoryIds) {
        marks << QStringLiteral("?");
        values << id;
    }
    return QStringLiteral(" AND categoryId IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// A failed read gives an empty list, so the evening figure is still worked out, as if no period
// settings were stored, instead of failing as a whole.
QList<BudgetPeriodSettingsEntity> periodSettingsOrNone() {
    try {
        return BudgetPeriodSettingsDataSource().getAllAsc();
    } catch (...) {
        return {};
    }
}

// Serves the log line only. The text after the first dot is kept, so "A.b" becomes "b"; without
// settings the mode is reported as monthly.
QString modeName(const std::optional<BudgetPeriodSettingsEntity>& settings) {
    if (!settings) return QStringLiteral("monthly");
    return toString(settings->mode()).section(QLatin1Char('.'), 1);
}

// Takes `now` as an argument so that the day bounds, the cycle and the days left all rest on one
// moment, even if the run crosses midnight. Without a budget the result is today's spending; with
// one it is what remains of today's limit.
EveningSummary eveningSummaryOf(Database& database, const QDateTime& now) {
    const QDate today = now.date();
    const qint64 todayStart = today.startOfDay().toMSecsSinceEpoch();
    // Found through the calendar instead of by adding 24 hours, since a day on which the clocks
    // change is shorter or longer than that.
    const qint64 tomorrowStart = today.addDays(1).startOfDay().toMSecsSinceEpoch();

    // The newest live row, as the budget screens read it: a deleted budget
    // must not drive the evening figure.
    const std::optional<Row> budget = database.queryFirst(QStringLiteral(
        "SELECT monthly_budget, start_day, use_last_day_of_month FROM budgets WHERE deleted_at IS NULL "
        "ORDER BY id DESC LIMIT 1"));
    // No live row leaves the variant invalid and the amount 0, which then takes the same branch as
    // a stored zero or negative budget.
    const QVariant storedMonthly = budget ? budget->value(QStringLiteral("monthly_budget")) : QVariant();
    const qint64 monthly = storedMonthly.isValid() ? storedMonthly.toLongLong() : 0;

    if (monthly <= 0) {
        // The period settings are not consulted on this path, so the sum runs over all categories.
        const qint64 todaySpent = sumOfExpenses(database, kTodayBounds, {todayStart, tomorrowStart}, {});
        log::info(kAlarmCallbackTag, QStringLiteral("Budget not set → today spent=%1").arg(todaySpent));
        return EveningTodaySpent{todaySpent};
    }

    // A positive monthly amount can only have come from a row, so `budget` holds one from here on.
    const QVariant storedStartDay = budget->value(QStringLiteral("start_day"));
    int startDay = storedStartDay.isValid() ? storedStartDay.toInt() : 1;
    // A day outside 1 to 31 falls back to the first: 0 and 32 both become 1. A stored 31 passes
    // unchanged even in a shorter month.
    if (startDay < 1 || startDay > 31) startDay = 1;
    const bool useLastDay = budget->value(QStringLiteral("use_last_day_of_month")).toInt() == 1;

    const BudgetCycle cycle = BudgetCycleService::cycleContaining(now, startDay, useLastDay);
    const std::optional<BudgetPeriodSettingsEntity> settings = BudgetPeriodResolver::settingsAt(now, periodSettingsOrNone());
    QVariantList filterValues;
    const QString filter = categoryFilter(settings, filterValues);
    // The daily mode needs a positive seed. Settings that are cumulative but have no such seed
    // therefore do not count as daily, and the calculation below lets a debt through only when
    // both flags hold.
    const bool isDailyMode = settings && settings->dailySeedAmount && *settings->dailySeedAmount > 0;
    const bool isCumulative = settings && settings->isCumulativeMode();
    const std::optional<qint64> seed = settings ? settings->dailySeedAmount : std::nullopt;

    // Stops at the end of today, or of the cycle if that is earlier. In a cycle from the 1st to
    // the 31st, an expense already entered for the 20th is left out of the figure on the 10th.
    const qint64 endBound = std::min(calendar::endOfDay(today), cycle.end).toMSecsSinceEpoch();
    const qint64 todaySpent =
        sumOfExpenses(database, kTodayBounds, QVariantList{todayStart, tomorrowStart} + filterValues, filter);
    // Uses the same filter and ids as today's sum. The calculation subtracts one from the other to
    // get the spending before today, which only works if both cover the same expenses.
    const qint64 cycleSpent = sumOfExpenses(
        database, kCycleBounds, QVariantList{cycle.start.toMSecsSinceEpoch(), endBound} + filterValues, filter);

    const qint64 remaining = AlarmSchedulerService::calculateRemainingBudgetFromValues(
        cycle, seed, isCumulative, isDailyMode, monthly, cycleSpent, now, todaySpent);
    log::info(kAlarmCallbackTag, QStringLiteral("Budget calc: cycle=%1, monthly=%2, mode=%3, todaySpent=%4, "
                                                "cycleSpent=%5, remaining=%6")
                                     .arg(cycle.cycleId())
                                     .arg(monthly)
                                     .arg(modeName(settings))
                                     .arg(todaySpent)
                                     .arg(cycleSpent)
                                     .arg(remaining));
    return EveningRemainingBudget{remaining};
}

// Stable across runs (no per-process seed), so a voucher announced again
// replaces its own notification; positive, as notification ids are.
int voucherNotificationId(const QString& voucherId) { return int(qHash(voucherId, size_t(0)) & 0x7fffffff); }

// Loads all active vouchers before showing any, so no query is in progress while a notification is
// awaited. An exception leaves through the callback's frame: notifications already shown stay, and
// the rows after it are not reached.
QCoro::Task<void> showGifticonExpiries() {
    const QDate today = Clock::current().today();
    std::shared_ptr<Database> database = co_await DatabaseHelper::instance().database();
    const QList<Row> rows = database->query(
        QStringLiteral("SELECT id, product_name, brand, expiry_date FROM gifticons WHERE status = ? AND deleted_at IS NULL"),
        {QStringLiteral("active")});
    const std::shared_ptr<const AppLocalizations> texts = AlarmSchedulerService::_getLocalizations();
    int shown = 0;
    for (const Row& row : rows) {
        const QString id = row.value(QStringLiteral("id")).toString();
        const std::optional<Instant> expiry = Instant::parse(row.value(QStringLiteral("expiry_date")).toString());
        if (!expiry) throw Error(QStringLiteral("gifticon %1 has no readable expiry_date").arg(id));
        // By calendar dates: a voucher that ends tonight is one day away tomorrow morning.
        const qint64 days = today.daysTo(expiry->toDateTime().date());
        // Two notices for each voucher: one that expires on 15 March is announced on the 10th (5)
        // and on the 14th (1). Zero, for today, and negative counts, for past dates, are skipped.
        if (days != 1 && days != 5) continue;
        QString name = row.value(QStringLiteral("product_name")).toString();
        // The brand stands in only for a null name; isNull does not hold for a name that is merely
        // empty.
        if (name.isNull()) name = row.value(QStringLiteral("brand")).toString();
        QCoro::Task<void> showing = AlarmSchedulerService::_showNotification(
            texts->gifticonExpiryNotifTitle(int(days)), texts->gifticonExpiryNotifBody(name, int(days)),
            voucherNotificationId(id));
        co_await std::move(showing);
        ++shown;
    }
    log::info(kAlarmCallbackTag, QStringLiteral("Gifticon expiry: %1 notifications shown").arg(shown));
}

}  // namespace

void AlarmSchedulerService::setPreferencesFile(const QString& path) { alarmPreferencesPathSlot() = path; }

std::shared_ptr<BackgroundAlarmFacility> AlarmSchedulerService::alarmFacility() { return alarmFacilitySlot(); }

// The facility must not be null, since _rescheduleAlarm calls it without a check. A reschedule
// already waiting holds its own pointer and finishes on the earlier facility.
void AlarmSchedulerService::setAlarmFacility(std::shared_ptr<BackgroundAlarmFacility> facility) {
    alarmFacilitySlot() = std::move(facility);
}

QCoro::Task<std::optional<EveningSummary>> AlarmSchedulerService::calculateEveningSummaryFromDb() {
    try {
        std::shared_ptr<Database> database = co_await DatabaseHelper::instance().database();
        // One read transaction: both sums and the rows they depend on come
        // from the same state of the file, under one lock.
        const QDateTime now = Clock::current().now();
        // The calculation is a plain function, so nothing can suspend while the transaction is
        // open. An exception inside it is logged below and turns into an empty result, whereas a
        // missing budget is a normal result.
        co_return database->transaction([&] { return eveningSummaryOf(*database, now); });
    } catch (...) {
        log::error(kAlarmCallbackTag,
                   QStringLiteral("Budget calculation error: ") + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

qint64 AlarmSchedulerService::calculateRemainingBudgetFromValues(const BudgetCycle& cycle,
                                                                 std::optional<qint64> dailySeedAmount, bool isCumulative,
                                                                 bool isDailyMode, qint64 monthlyBudget, qint64 cycleSpent,
                                                                 const QDateTime& now, qint64 todaySpent) {
    const int remainingDays = BudgetCycleService::remainingDays(now.date(), cycle);
    // The last argument is the spending before today: with 300 in the cycle and 50 of it today,
    // 250 is passed. Today's limit thus does not shrink as today's expenses come in; they are
    // subtracted once, below.
    qint64 base = DailyLimitFormula::computeBaseDailyLimit(monthlyBudget, dailySeedAmount, cycle.totalDays(),
                                                           isDailyMode && isCumulative, isDailyMode, remainingDays,
                                                           cycleSpent - todaySpent);
    // With a base of -3,000 and 2,000 spent today this gives -5,000, as the debt is carried. In
    // the other modes the base is raised to 0 first and the result is -2,000.
    if (isDailyMode && isCumulative) return base - todaySpent;
    if (base < 1) base = 0;
    return base - todaySpent;
}

// A failed calculation and a missing budget both come back as none, so the caller cannot tell them
// apart; the failure has already been logged by then.
QCoro::Task<std::optional<qint64>> AlarmSchedulerService::calculateRemainingBudgetFromDb() {
    const std::optional<EveningSummary> summary = co_await calculateEveningSummaryFromDb();
    if (summary)
        if (const auto* budget = std::get_if<EveningRemainingBudget>(&*summary)) co_return budget->remaining;
    co_return std::nullopt;
}

std::shared_ptr<const AppLocalizations> AlarmSchedulerService::_getLocalizations() {
    try {
        // Reading the saved language happens inside the try block too, so a failure there also
        // ends in the Korean texts.
        return lookupAppLocalizations(alarmLocale());
    } catch (...) {
        return lookupAppLocalizationsOrKorean(QLocale(QLocale::Korean, QLocale::SouthKorea));
    }
}

std::shared_ptr<const CurrencyConfig> AlarmSchedulerService::_getCurrencyConfig() {
    // Nothing is caught here, unlike in _getLocalizations: an exception reaches the evening work,
    // whose frame logs it, and no notification is shown.
    if (const std::optional<QString> code = alarmPreferences().getString(QString::fromLatin1(kSelectedCurrencyKey)))
        return CurrencyConfig::fromCode(*code);
    return detectCurrencyFromDevice();
}

// Title and body are taken by value, so they live in the coroutine's frame whatever becomes of the
// caller's strings. The title has to be logged before it is moved into the notification.
QCoro::Task<void> AlarmSchedulerService::_showNotification(QString title, QString body, int notificationId) {
    log::info(kAlarmCallbackTag, QStringLiteral("Showing notification: ") + title);
    const std::shared_ptr<const AppLocalizations> texts = _getLocalizations();
    const std::shared_ptr<LocalNotificationFacility> facility = NotificationService::instance().facility();
    LocalNotification notification{notificationId, std::move(title), std::move(body), QString(),
                                   NotificationChannel{texts->notifChannelName(), texts->notifChannelDescription()}};
    co_await facility->show(std::move(notification));
    log::info(kAlarmCallbackTag, QStringLiteral("Notification shown"));
}

QCoro::Task<void> AlarmSchedulerService::_rescheduleAlarm(int alarmId, QString enablingKey) {
    // An id outside the five ends the call quietly, with nothing set and nothing logged.
    if (alarmId < kMorningAlarmId || alarmId > kGifticonExpiryAlarmId) co_return;
    const Preferences preferences = alarmPreferences();
    // The preference is read after the work, so a reminder switched off in the meantime is not set
    // again.
    if (!preferences.boolValue(enablingKey)) co_return;
    std::optional<QTime> timeOfDay;
    if (alarmId == kEveningAlarmId) {
        const NotificationSettings defaults;
        // Hour and minute fall back separately, each to the default of a fresh
        // NotificationSettings. The other alarms pass no time and leave the choice to the
        // facility.
        timeOfDay = QTime(int(preferences.intValue(kEveningHourKey, defaults.challengeReminderHour)),
                          int(preferences.intValue(kEveningMinuteKey, defaults.challengeReminderMinute)));
    }
    const std::shared_ptr<BackgroundAlarmFacility> facility = alarmFacility();
    co_await facility->setAlarm(alarmId, timeOfDay);
}

// The remaining amount only decides whether to notify; the texts do not contain it, so a negative
// or zero remainder still shows the reminder.
QCoro::Task<void> AlarmSchedulerService::_onMorningAlarm() {
    return runAlarmCallback(kMorningAlarmId, []() -> QCoro::Task<void> {
        const std::optional<qint64> remaining = co_await calculateRemainingBudgetFromDb();
        if (!remaining) {
            log::info(kAlarmCallbackTag, QStringLiteral("Budget not set, skipping morning notification"));
            co_return;
        }
        const std::shared_ptr<const AppLocalizations> texts = _getLocalizations();
        co_await _showNotification(texts->notifMorningTitle(), texts->notifMorningBody(),
                                   NotificationIds::kMorningReminder);
    });
}

// Only a failed calculation skips the evening notification; without a budget it still appears,
// built from today's spending.
QCoro::Task<void> AlarmSchedulerService::_onEveningAlarm() {
    return runAlarmCallback(kEveningAlarmId, []() -> QCoro::Task<void> {
        const std::optional<EveningSummary> summary = co_await calculateEveningSummaryFromDb();
        if (!summary) {
            log::info(kAlarmCallbackTag, QStringLiteral("DB error, skipping notification"));
            co_return;
        }
        // The temporary pointer to the currency lives until the end of this full expression, so
        // the reference taken from it holds for the whole call but must not be kept.
        const QString title =
            ChallengeEncouragementService::buildEveningTitle(*summary, *_getCurrencyConfig(), alarmLocale());
        const QString body = ChallengeEncouragementService::buildEveningBody(*summary, *_getLocalizations());
        co_await _showNotification(title, body, NotificationIds::kEveningReminder);
    });
}

// Needs neither the database nor a budget, so the reminder does not depend on the state of either.
QCoro::Task<void> AlarmSchedulerService::_onWeeklyAlarm() {
    return runAlarmCallback(kWeeklyAlarmId, []() -> QCoro::Task<void> {
        const std::shared_ptr<const AppLocalizations> texts = _getLocalizations();
        co_await _showNotification(texts->notifWeeklyTitle(), texts->notifWeeklyBody(), NotificationIds::kWeeklyReminder);
    });
}

QCoro::Task<void> AlarmSchedulerService::_onMonthlyAlarm() {
    return runAlarmCallback(kMonthlyAlarmId, []() -> QCoro::Task<void> {
        const std::shared_ptr<const AppLocalizations> texts = _getLocalizations();
        co_await _showNotification(texts->notifMonthlyTitle(), texts->notifMonthlyBody(), NotificationIds::kOneShot);
    });
}

QCoro::Task<void> AlarmSchedulerService::_onGifticonExpiryAlarm() {
    return runAlarmCallback(kGifticonExpiryAlarmId, showGifticonExpiries);
}

}  // namespace quillet
