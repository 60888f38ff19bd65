/*
 * Turns a month's days into what the charts draw: line points, axis heights, short labels and
 * weekday averages. The line and label functions keep no state; WeekdayPattern::of gathers the
 * weekday figures once, and insightText later words its line from the stored peak.
 */
#include "features/stats/presentation/monthly_chart_figures.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "l10n/app_language.h"

#include <algorithm>

namespace quillet {

// The total runs on in both modes but is used only for the cumulative line: amounts 100, 0, 50
// then give 100, 100, 150.
QList<QPointF> dailyTrendSpots(const QList<DailyTrendData>& days, bool cumulative) {
    QList<QPointF> spots;
    spots.reserve(days.size());
    double running = 0;
    for (int i = 0; i < days.size(); ++i) {
        running += double(days[i].amount);
        spots.append(QPointF(i, cumulative ? running : double(days[i].amount)));
    }
    return spots;
}

// Both lines share one height, so the higher one decides. A largest value of 2,000 gives 2,300;
// one of 80, or two empty lists, gives the floor of 100.
double dailyTrendTop(const QList<QPointF>& current, const QList<QPointF>& previous) {
    double largest = 0;
    for (const QPointF& spot : current) largest = std::max(largest, spot.y());
    for (const QPointF& spot : previous) largest = std::max(largest, spot.y());
    return std::max(100.0, largest * 1.15);
}

QString compactAmountText(qint64 amount) {
    // 15,000 rounds to 2 tens of thousands, so English shows 20K. Amounts below 1,000, negative
    // ones included, fall through to plain digits.
    if (amount >= 10000) {
        const qint64 tens = roundHalfAwayFromZero(double(amount) / 10000.0);
        // English has no word for ten thousand: the same figure in thousands.
        if (currentLanguage() == AppLanguage::English) return QString::number(tens * 10) + QStringLiteral("K");
        return QString::number(tens) + tr3(QStringLiteral("만"), QStringLiteral("万"), QStringLiteral("K"));
    }
    // 9,999 still takes this branch and rounds up to 10 thousands.
    if (amount >= 1000)
        return QString::number(roundHalfAwayFromZero(double(amount) / 1000.0)) +
               tr3(QStringLiteral("천"), QStringLiteral("千"), QStringLiteral("K"));
    return QString::number(amount);
}

QString monthDayText(const QDate& day) { return QStringLiteral("%1/%2").arg(day.month()).arg(day.day()); }

QString monthlyChartWeekdayLabel(int index) {
    static const char* const korean[] = {"월", "화", "수", "목", "금", "토", "일"};
    static const char* const japanese[] = {"月", "火", "水", "木", "金", "土", "日"};
    static const char* const english[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (index < 0 || index > 6) return {};
    return tr3(QString::fromUtf8(korean[index]), QString::fromUtf8(japanese[index]), QString::fromUtf8(english[index]));
}

WeekdayPattern WeekdayPattern::of(const QList<DailyTrendData>& days) {
    std::array<qint64, 7> sums{};
    std::array<int, 7> counts{};
    for (const DailyTrendData& day : days) {
        const int weekday = day.date.date().dayOfWeek() - 1;
        // dayOfWeek is 0 for an invalid date, which would index before the arrays.
        if (weekday < 0) continue;
        sums[weekday] += day.amount;
        ++counts[weekday];
    }
    WeekdayPattern pattern;
    for (int i = 0; i < 7; ++i) {
        // Mondays of 100, 0, 0 and 300 average 100; a weekday that never occurs gets 0 instead of
        // a division by zero.
        pattern.averages[i] = counts[i] > 0 ? double(sums[i]) / counts[i] : 0.0;
        // Strictly greater, so on a tie the earlier weekday keeps the peak.
        if (pattern.averages[i] > pattern.peak) {
            pattern.peak = pattern.averages[i];
            pattern.peakIndex = i;
        }
    }
    pattern.top = std::max(100.0, pattern.peak * 1.2);
    return pattern;
}

QString WeekdayPattern::insightText(const CurrencyFormatter& formatter) const {
    // Without a positive peak, peakIndex is still 0 and the text would name Monday.
    if (peak <= 0)
        return tr3(QStringLiteral("아직 분석할 데이터가 부족합니다"), QStringLiteral("まだ分析できるデータが足りません"),
                   QStringLiteral("Not enough data to analyse yet"));
    static const char* const englishDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // Cut to a whole amount, as the tooltips show it.
    const QString average = formatter.format(qint64(peak));
    const QString label = monthlyChartWeekdayLabel(peakIndex);
    return tr3(label + QStringLiteral("요일에 가장 많이 지출해요 (평균 ") + average + QStringLiteral(")"),
               label + QStringLiteral("曜日に最も多く支出しています（平均 ") + average + QStringLiteral("）"),
               QStringLiteral("You spend the most on ") + QString::fromLatin1(englishDays[peakIndex]) + QStringLiteral("s (avg ") +
                   average + QStringLiteral(")"));
}

}  // namespace quillet
