/*
 * Turns ledger, budget and no-spend figures into the ready texts and ratios that share cards
 * display. Each builder first rejects a source with nothing worth showing, then copies the period
 * details from ShareCardInputs and formats the figures. Hidden amounts leave the money texts
 * unset, while percentages, ratios, day counts and categories remain. Apart from the no-spend
 * builder, a formatter must be supplied whenever amounts are shown.
 */
#include "features/share_card/domain/share_card_data.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// The text is made from the share as given, while the ratio is held to 0 to 1 for drawing: a share
// of 1.2 gives a ratio of 1.0.
ShareCardCategory shareCategoryOf(const QString& name, const QString& emoji, double share) {
    return ShareCardCategory{name, emoji.isEmpty() ? std::nullopt : std::optional<QString>(emoji), wholePercentText(share),
                             std::clamp(share, 0.0, 1.0)};
}

// The amount as text, or none when amounts are hidden.
std::optional<QString> shownAmount(const ShareCardInputs& inputs, qint64 amount) {
    if (inputs.hideAmounts) return std::nullopt;
    return inputs.formatter->format(amount);
}

}  // namespace

QList<ShareCardCategory> toShareCategories(const QList<CategoryAnalysisItem>& items) {
    QList<ShareCardCategory> categories;
    // first() must not be asked for more than the list holds, hence the minimum: 8 items give 6, 3
    // give 3.
    for (const CategoryAnalysisItem& item : items.first(std::min<qsizetype>(items.size(), kShareCardMaxCategories)))
        categories << shareCategoryOf(item.categoryName, item.emoji, item.percentage);
    return categories;
}

std::optional<PeriodSummaryCardData> buildPeriodSummaryCardData(const PeriodLedgerSummary& summary,
                                                                const QList<CategoryAnalysisItem>& categories,
                                                                const ShareCardInputs& inputs) {
    // An excluded total alone is enough to keep the card.
    if (summary.incomeTotal == 0 && summary.expenseTotal == 0 && summary.excludedTotal == 0) return std::nullopt;
    // With amounts hidden only no-spend days and categories could fill the card, so one of them
    // must be there.
    if (inputs.hideAmounts && summary.noSpendDays < 1 && categories.isEmpty()) return std::nullopt;
    PeriodSummaryCardData data;
    data.periodLabel = inputs.periodLabel;
    data.inProgress = inputs.inProgress;
    data.noSpendDays = summary.noSpendDays;
    data.periodDays = inputs.periodDays;
    data.categories = toShareCategories(categories);
    // Avoids dividing by zero days. 100 spent over 30 days is 3.33 and becomes 3; 5 over 2 days is
    // 2.5 and becomes 3.
    const qint64 average =
        inputs.periodDays < 1 ? 0 : roundHalfAwayFromZero(double(summary.expenseTotal) / double(inputs.periodDays));
    if (summary.expenseTotal >= 1) data.dailyAverageText = shownAmount(inputs, average);
    data.expenseText = shownAmount(inputs, summary.expenseTotal);
    if (!inputs.hideAmounts && summary.incomeTotal > 0) {
        data.incomeText = inputs.formatter->format(summary.incomeTotal);
        // Income 500 and expense 800 give -300 and the minus prefix; a net of exactly 0 gets the
        // plus.
        const qint64 net = summary.incomeTotal - summary.expenseTotal;
        data.netText = (net < 0 ? QStringLiteral("-") : QStringLiteral("+")) + inputs.formatter->format(net);
    }
    return data;
}

std::optional<BudgetReviewCardData> buildBudgetReviewCardData(const MonthlyReviewEntity& review,
                                                              const ShareCardInputs& inputs) {
    if (review.totalSpent < 1) return std::nullopt;
    BudgetReviewCardData data;
    data.periodLabel = inputs.periodLabel;
    data.inProgress = inputs.inProgress;
    data.periodDays = inputs.periodDays;
    data.noSpendDays = review.noSpendDays;
    data.hasBudget = review.totalBudget > 0;
    // Spending the whole budget still counts as within it. With a budget of 0 this is false, as at
    // least 1 was spent, so read it together with hasBudget.
    data.withinBudget = !(review.totalBudget < review.totalSpent);
    if (data.hasBudget) {
        data.usageText = review.usageRateText();
        // Division is possible only because hasBudget means a total above 0. 150 spent of 100 is
        // 1.5, held to 1.0.
        data.usageRatio = std::clamp(double(review.totalSpent) / double(review.totalBudget), 0.0, 1.0);
    }
    data.spentText = shownAmount(inputs, review.totalSpent);
    if (data.hasBudget && !inputs.hideAmounts) {
        data.budgetText = inputs.formatter->format(review.totalBudget);
        if (data.withinBudget)
            data.savedText = inputs.formatter->format(review.savedAmount());
        else
            data.overText = inputs.formatter->format(review.overSpentAmount());
    }
    for (const CategorySpending& spending :
         review.topCategories.first(std::min<qsizetype>(review.topCategories.size(), kShareCardMaxCategories)))
        data.categories << shareCategoryOf(spending.categoryName, spending.emoji, spending.percentage);
    return data;
}

std::optional<CustomBudgetCardData> buildCustomBudgetCardData(const CustomBudgetStatusEntity& status,
                                                              const QList<CategoryAnalysisItem>& categories,
                                                              const ShareCardInputs& inputs) {
    if (status.usedAmount < 1) return std::nullopt;
    CustomBudgetCardData data;
    data.name = status.budget.name;
    data.iconKey = status.budget.emoji.value_or(QString());
    // An absent icon and one stored as empty both end up here.
    if (data.iconKey.isEmpty()) data.iconKey = QStringLiteral("savings");
    data.periodLabel = inputs.periodLabel;
    data.inProgress = inputs.inProgress;
    data.periodDays = inputs.periodDays;
    const double rate = status.usageRate();
    // A rate that is not finite cannot be written as a percentage, so the text stays unset and the
    // ratio is full. A rate of 1.234 gives "123%" with the ratio held to 1.0.
    if (std::isfinite(rate)) {
        data.usageText = QString::number(roundHalfAwayFromZero(rate * 100.0)) + QLatin1Char('%');
        data.usageRatio = std::clamp(rate, 0.0, 1.0);
    } else {
        data.usageRatio = 1.0;
    }
    const qint64 remaining = status.remaining();
    // Nothing left is not yet over: 0 goes to remainingText, while -500 goes to overText as 500.
    data.isOverBudget = remaining < 0;
    data.hasCarryOver = status.carryOver != 0;
    data.budgetNegative = status.effectiveAmount() < 0;
    if (!inputs.hideAmounts) {
        // The effective amount can be below 0, as budgetNegative records, so it goes through
        // formatSigned, unlike the other amounts.
        data.budgetText = inputs.formatter->formatSigned(status.effectiveAmount());
        data.spentText = inputs.formatter->format(status.usedAmount);
        if (data.isOverBudget)
            data.overText = inputs.formatter->format(-remaining);
        else
            data.remainingText = inputs.formatter->format(remaining);
        // With no days in the period the average is left out instead of being shown as 0.
        if (inputs.periodDays >= 1)
            data.dailyAverageText =
                inputs.formatter->format(roundHalfAwayFromZero(double(status.usedAmount) / double(inputs.periodDays)));
    }
    data.categories = toShareCategories(categories);
    return data;
}

std::optional<NoSpendCardData> buildNoSpendCardData(int noSpendDays, bool hasActivity, const ShareCardInputs& inputs) {
    // Days without spending count only when there was some activity; otherwise an unused period
    // would earn a card.
    if (noSpendDays < 1 || !hasActivity) return std::nullopt;
    return NoSpendCardData{inputs.periodLabel, inputs.inProgress, noSpendDays, inputs.periodDays};
}

}  // namespace quillet
