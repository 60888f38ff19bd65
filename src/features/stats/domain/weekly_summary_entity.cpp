/*
 * Writes the weekly summary and its parts as text in a fixed form. The summary's text contains
 * that of its days and categories through weeklyListText, while dates and doubles pass through
 * shared helpers so that they look alike at each level.
 */
#include "features/stats/domain/weekly_summary_entity.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace quillet {

namespace {

// Local date-times as the mobile edition writes them in its text forms.
QString weeklyDateText(const QDateTime& moment) {
    return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("null");
}

// Whole doubles keep one decimal ("100.0"), as the mobile edition prints them.
QString weeklyDoubleText(double value) {
    // The shortest form is the fewest digits that read back as the same double. Thus 50 becomes
    // "50.0" and 12.5 stays as it is; exponent forms, infinities and NaN get no suffix.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

// T needs its own toString(); an empty list gives "[]".
template <typename T>
QString weeklyListText(const QList<T>& items) {
    QStringList parts;
    for (const T& item : items) parts << item.toString();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

QString DailyExpenseData::toString() const {
    return QStringLiteral("DailyExpenseData(date: %1, amount: %2, expenseCount: %3)")
        .arg(weeklyDateText(date))
        .arg(amount)
        .arg(expenseCount);
}

QString CategorySummary::toString() const {
    return QStringLiteral("CategorySummary(categoryId: %1, categoryName: %2, emoji: %3, amount: %4, percentage: %5)")
        .arg(categoryId, categoryName, emoji)
        .arg(amount)
        .arg(weeklyDoubleText(percentage));
}

QString WeeklySummaryEntity::toString() const {
    // The last three texts go in through one arg call, which fills its places in a single pass, so
    // a percent sign inside the list texts is not taken for a place.
    return QStringLiteral("WeeklySummaryEntity(weekStart: %1, weekEnd: %2, totalAmount: %3, changePercentage: %4, "
                          "dailyData: %5, topCategories: %6)")
        .arg(weeklyDateText(weekStart), weeklyDateText(weekEnd))
        .arg(totalAmount)
        .arg(weeklyDoubleText(changePercentage), weeklyListText(dailyData), weeklyListText(topCategories));
}

}  // namespace quillet
