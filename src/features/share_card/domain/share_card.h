#pragma once

#include "features/share_card/domain/share_card_type.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// One line of a card's category list.
struct ShareCardCategory {
    QString name;
    std::optional<QString> emoji;  // the icon key or emoji as stored
    QString percentText;           // "37%"
    double ratio = 0.0;            // the share, 0 to 1
    bool operator==(const ShareCardCategory&) const = default;
};

// Every amount below is ready text; a hidden or absent figure is none, so
// the card never sees a raw amount.
struct PeriodSummaryCardData {
    QString periodLabel;
    bool inProgress = false;
    std::optional<QString> expenseText;
    std::optional<QString> incomeText;  // only with an income above 0
    std::optional<QString> netText;     // "+…" or "-…", with the income
    int noSpendDays = 0;
    int periodDays = 0;
    std::optional<QString> dailyAverageText;
    QList<ShareCardCategory> categories;
    bool operator==(const PeriodSummaryCardData&) const = default;
};

struct BudgetReviewCardData {
    QString periodLabel;
    bool inProgress = false;
    bool hasBudget = false;
    bool withinBudget = true;
    std::optional<QString> usageText;
    std::optional<double> usageRatio;
    std::optional<QString> spentText;
    std::optional<QString> budgetText;
    std::optional<QString> savedText;
    std::optional<QString> overText;
    int noSpendDays = 0;
    int periodDays = 0;
    QList<ShareCardCategory> categories;
    bool operator==(const BudgetReviewCardData&) const = default;
};

struct CustomBudgetCardData {
    QString name;
    QString iconKey;
    QString periodLabel;
    bool inProgress = false;
    bool isOverBudget = false;
    std::optional<QString> usageText;  // none when nothing is left to spend
    double usageRatio = 0.0;
    std::optional<QString> budgetText;
    bool hasCarryOver = false;
    bool budgetNegative = false;
    std::optional<QString> spentText;
    std::optional<QString> remainingText;
    std::optional<QString> overText;
    QList<ShareCardCategory> categories;
    int periodDays = 0;
    std::optional<QString> dailyAverageText;
    bool operator==(const CustomBudgetCardData&) const = default;
};

struct NoSpendCardData {
    QString periodLabel;
    bool inProgress = false;
    int noSpendDays = 0;
    int periodDays = 0;
    bool operator==(const NoSpendCardData&) const = default;
};

// One card of the share sheet: the slot of its type is set, the others not.
struct ShareCard {
    ShareCardType type = ShareCardType::noSpend;
    std::optional<PeriodSummaryCardData> periodSummary;
    std::optional<BudgetReviewCardData> budgetReview;
    std::optional<CustomBudgetCardData> customBudget;
    std::optional<NoSpendCardData> noSpend;

    static ShareCard of(PeriodSummaryCardData data);
    static ShareCard of(BudgetReviewCardData data);
    static ShareCard of(CustomBudgetCardData data);
    static ShareCard of(NoSpendCardData data);
    bool operator==(const ShareCard&) const = default;
};

}  // namespace quillet
