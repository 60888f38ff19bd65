/*
 * Turns the flat queue into day sections and writes their headings and amounts. group() files each
 * item under the text key that dateKey() builds, sorts the days by that text and the items by
 * capture time, and header() later parses the same key back into a date. Keys therefore need the
 * zero-padded year-month-day form to sort and parse as dates. Nothing is kept between calls; the
 * current year and today's date come in from the caller.
 */
#include "features/batch/presentation/batch_queue_day_groups.h"

#include "core/currency/currency_config.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// The locale is fixed, so the grouping comma does not follow the system's regional settings.
QString grouped(qint64 whole) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(whole); }

QString padded(const QString& part) { return part.rightJustified(2, QLatin1Char('0')); }

}  // namespace

QString BatchQueueDayGroups::dateKey(const BatchImageItem& item, int currentYear) {
    if (item.parsedData && !item.parsedData->date.isEmpty()) {
        const QString& date = item.parsedData->date;
        if (date.contains(QLatin1Char('-')) && date.size() >= 10) return date.left(10);
        const QStringList parts = date.split(QLatin1Char('/'));
        // With 2024 as the current year "3/5" becomes "2024-03-05"; unpadded, "2024-3-5" would
        // sort wrongly as text and header() could not parse it.
        if (date.contains(QLatin1Char('/')) && parts.size() >= 2)
            return QString::number(currentYear) + QLatin1Char('-') + padded(parts[0]) + QLatin1Char('-') + padded(parts[1]);
    }
    return item.capturedAt.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QList<BatchQueueDayGroup> BatchQueueDayGroups::group(const QList<BatchImageItem>& items, int currentYear) {
    QList<BatchQueueDayGroup> groups;
    for (const BatchImageItem& item : items) {
        const QString key = dateKey(item, currentYear);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const BatchQueueDayGroup& group) { return group.key == key; });
        if (it == groups.end()) groups.append({key, {item}});
        else it->items.append(item);
    }
    // Stable, like the sort within a day below: items captured at the same moment keep their queue
    // order.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.key > b.key; });
    for (BatchQueueDayGroup& group : groups)
        std::stable_sort(group.items.begin(), group.items.end(),
                         [](const BatchImageItem& a, const BatchImageItem& b) { return a.capturedAt > b.capturedAt; });
    return groups;
}

QString BatchQueueDayGroups::header(const QString& key, const QDate& today, AppLanguage language) {
    const QDate day = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
    // "2024-02-30" has the right shape but is no calendar day, so it is shown unchanged.
    if (!day.isValid()) return key;
    // Calendar days, not 24-hour steps: a daylight-saving night is no different.
    if (day == today) return Texts3{QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today")}.in(language);
    if (day == today.addDays(-1)) return Texts3{QStringLiteral("어제"), QStringLiteral("昨日"), QStringLiteral("Yesterday")}.in(language);
    const QString month = QString::number(day.month());
    const QString dayOfMonth = QString::number(day.day());
    const QString year = QString::number(day.year());
    if (day.year() == today.year()) {
        return Texts3{month + QStringLiteral("월 ") + dayOfMonth + QStringLiteral("일"), month + QStringLiteral("月") + dayOfMonth + QStringLiteral("日"),
                      month + QLatin1Char('/') + dayOfMonth}
            .in(language);
    }
    return Texts3{year + QStringLiteral("년 ") + month + QStringLiteral("월 ") + dayOfMonth + QStringLiteral("일"),
                  year + QStringLiteral("年") + month + QStringLiteral("月") + dayOfMonth + QStringLiteral("日"),
                  month + QLatin1Char('/') + dayOfMonth + QLatin1Char('/') + year}
        .in(language);
}

// 1234.9 is written as 1,234 here but as 1,235 by previewAmount().
QString BatchQueueDayGroups::rowAmount(double amount, const QString& symbol) {
    return CurrencyConfig::attachSymbol(grouped(qint64(std::trunc(amount))), symbol);
}

QString BatchQueueDayGroups::previewAmount(double amount, const QString& symbol) {
    return CurrencyConfig::attachSymbol(grouped(std::llround(amount)), symbol);
}

}  // namespace quillet
