/*
 * Works out sizes of entry form rows from a text scale factor and the row's width, and words the
 * time and date of an entry in local time.
 */
#include "widgets/entry_field_metrics.h"

#include "l10n/app_language.h"

#include <algorithm>
#include <cmath>

namespace quillet {

double entryFieldScaleFactor(double scaledFifteen) { return scaledFifteen > 15 ? scaledFifteen / 15 : 1.0; }

double entryFieldLabelWidth(double factor, double rowWidth) { return std::min(80 * factor, std::max(0.42 * rowWidth, 80.0)); }

double entryFieldMinHeight(double factor, double base) { return base * factor; }

// With a factor of 2 and a row of 300 the label gets min(160, 126) = 126; the 174 left is under
// 220, so the label is stacked. With a factor of 1 it gets 80 and stays beside the field.
bool entryFieldStacksLabel(double factor, double rowWidth) {
    return rowWidth - entryFieldLabelWidth(factor, rowWidth) < 110 * factor;
}

int categorySelectColumnCount(double width) {
    // NaN and infinities must go before the cast to int, which is undefined for them.
    if (!std::isfinite(width) || !(width > 0)) return 3;
    return std::max(3, static_cast<int>(width / 120));
}

QString desktopEntryTimeLabel(const QDateTime& moment) { return moment.toLocalTime().toString(QStringLiteral("HH:mm")); }

QString desktopEntryDateLabel(const QDateTime& moment, const QDate& today) {
    const QDate day = moment.toLocalTime().date();
    if (day == today) return tr3(QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today"));
    // The calendar day before today: midnight minus 24 hours lands two days
    // back on the day the clocks spring forward.
    const QDate yesterday = today.addDays(-1);
    if (day == yesterday) return tr3(QStringLiteral("어제"), QStringLiteral("昨日"), QStringLiteral("Yesterday"));
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace quillet
