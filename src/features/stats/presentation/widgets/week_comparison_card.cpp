/*
 * Builds a card with a week's date range, its total and, for a change other than zero, a badge and
 * a sentence about the direction. All of it happens once in the constructor, which computes
 * nothing about the weeks: the total and the percentage come in finished. The sign of the
 * percentage alone picks the colours, the icon and the wording, so these agree with each other.
 */
#include "features/stats/presentation/widgets/week_comparison_card.h"

#include "core/currency/currency_config.h"
#include "features/stats/domain/weekly_summary_service.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "theme/summary_card_colors.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace quillet {

namespace {

QLabel* comparisonIcon(const QString& name, int pixelSize, const QColor& colour, QWidget* parent) {
    auto* icon = new QLabel(IconFont::glyph(name), parent);
    icon->setFont(IconFont::font(pixelSize));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colour)));
    return icon;
}

}  // namespace

// Prints both dates as given, without year or time of day. The end must therefore be a moment on
// the last day to show: midnight opening March 11 would print "3/11", not "3/10". An invalid date
// leaves its side blank.
QString WeekComparisonCard::formatDateRange(const QDateTime& weekStart, const QDateTime& weekEnd) {
    const QString pattern = QStringLiteral("M/d");
    return weekStart.date().toString(pattern) + QStringLiteral(" - ") + weekEnd.date().toString(pattern);
}

WeekComparisonCard::WeekComparisonCard(qint64 totalAmount, double changePercentage, QDateTime weekStart, QDateTime weekEnd,
                                       QString currencySymbol, QString locale, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("week_comparison_card"));
    const AppColors& colours = AppColors::of(parent ? parent : this);
    // The card is itself a QFrame and its style sheet reaches its children, so the selector names
    // this object to keep the border off the badge and the labels.
    setStyleSheet(QStringLiteral("QFrame#week_comparison_card { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(cssColour(colours.surface), cssColour(colours.border)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);

    auto* rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(6);
    rangeRow->addWidget(comparisonIcon(QStringLiteral("date_range"), 16, colours.textSecondary, this));
    _range = colouredLine(formatDateRange(weekStart, weekEnd), QStringLiteral("week_comparison_range"), this, 13, QFont::Normal,
                          colours.textSecondary);
    rangeRow->addWidget(_range, 1);
    column->addLayout(rangeRow);

    auto* totalRow = new QHBoxLayout;
    totalRow->setSpacing(12);
    // The locale sets the digit grouping and the symbol is attached afterwards: 1234567 in "ko_KR"
    // becomes "1,234,567" before the symbol is added.
    _total = colouredLine(CurrencyConfig::attachSymbol(QLocale(locale).toString(totalAmount), currencySymbol),
                          QStringLiteral("week_comparison_total"), this, 28, QFont::Bold, colours.textPrimary);
    totalRow->addWidget(_total);

    // The comparison is exact, so even a change of 0.04 gets a badge. At zero the badge and its
    // text stay null, and callers must check for that.
    if (changePercentage != 0) {
        const bool rise = changePercentage > 0;
        const QColor tint = rise ? SummaryCardColors::riseTint : SummaryCardColors::fallTint;
        const QColor text = rise ? SummaryCardColors::riseText : SummaryCardColors::fallText;
        _badge = new QFrame(this);
        _badge->setObjectName(QStringLiteral("week_comparison_badge"));
        _badge->setStyleSheet(QStringLiteral("QFrame#week_comparison_badge { background: %1; border-radius: 12px; }").arg(cssColour(tint)));
        auto* badgeRow = new QHBoxLayout(_badge);
        badgeRow->setContentsMargins(8, 4, 10, 4);
        badgeRow->setSpacing(4);
        badgeRow->addWidget(comparisonIcon(rise ? QStringLiteral("trending_up") : QStringLiteral("trending_down"), 16, text, _badge));
        _badgeText = colouredLine(WeeklySummaryService::formatChangePercentage(changePercentage),
                                  QStringLiteral("week_comparison_badge_text"), _badge, 13, QFont::DemiBold, text);
        badgeRow->addWidget(_badgeText);
        totalRow->addWidget(_badge, 0, Qt::AlignVCenter);
    }
    // The stretch comes last so that the total and the badge stay together at the left.
    totalRow->addStretch(1);
    column->addLayout(totalRow);

    // Same condition as for the badge, so badge and sentence appear together or not at all. It is
    // tested again here because the sentence goes into the column below the finished total row.
    if (changePercentage != 0) {
        _description = plainLabel(changePercentage > 0
                                      ? tr3(QStringLiteral("지난 주보다 더 지출했어요"), QStringLiteral("先週より多く使いました"),
                                            QStringLiteral("Spent more than last week"))
                                      : tr3(QStringLiteral("지난 주보다 절약했어요!"), QStringLiteral("先週より節約しました！"),
                                            QStringLiteral("Saved more than last week!")),
                                  QStringLiteral("week_comparison_description"), this, 13);
        _description->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colours.textSecondary)));
        column->addWidget(_description);
    }
    // Takes up spare height, so a card made taller than its content keeps its lines at the top.
    column->addStretch(1);
}

}  // namespace quillet
