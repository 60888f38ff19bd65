/*
 * Turns custom budget figures into the Korean, Japanese and English texts of the card and the
 * carry-over history. The functions keep no state: the caller passes the language, the formatter
 * and, for the subtitle, the current time. Where a switch picks the language, English breaks out
 * to the return that follows it.
 */
#include "features/budget/presentation/custom_budget_texts.h"

#include "core/currency/currency_formatter.h"
#include "features/stats/domain/stats_period_label.h"

#include <cstdlib>

namespace quillet {

QString customBudgetRangeText(QDate start, QDate end, AppLanguage language) {
    return formatDaySpanLabel(start, end, language);
}

// A status wins over the dates. Without one, a start after `now` reads as upcoming and anything
// else as ended, so a budget whose status could not be loaded also reads as ended once it has
// started.
QString customBudgetCardSubtitle(const CustomBudgetListItem& item, const QDateTime& now, AppLanguage language) {
    if (item.status) return customBudgetRangeText(item.status->periodStart.date(), item.status->periodEnd.date(), language);
    if (now < item.budget.startDate) {
        const QDate start = item.budget.startDate.date();
        switch (language) {
            case AppLanguage::Korean: return start.toString(QStringLiteral("M. d.")) + QStringLiteral(" 시작 예정");
            case AppLanguage::Japanese: return start.toString(QStringLiteral("M/d")) + QStringLiteral(" 開始予定");
            case AppLanguage::English: break;
        }
        return QStringLiteral("Starts ") + start.toString(QStringLiteral("M/d"));
    }
    return Texts3{QStringLiteral("종료됨"), QStringLiteral("終了"), QStringLiteral("Ended")}.in(language);
}

QString customBudgetRemainingText(const CustomBudgetStatusEntity& status, const CurrencyFormatter& formatter,
                                  AppLanguage language) {
    // The words carry the sign, so the amount is formatted without it: -10,000 becomes 10,000 with
    // the "over" text. Exactly 0 counts as remaining.
    const qint64 remaining = status.remaining();
    if (remaining < 0)
        return formatter.format(std::llabs(remaining)) +
               Texts3{QStringLiteral(" 초과"), QStringLiteral(" 超過"), QStringLiteral(" over")}.in(language);
    return formatter.format(remaining) +
           Texts3{QStringLiteral(" 남았어요"), QStringLiteral(" 残り"), QStringLiteral(" remaining")}.in(language);
}

QString customBudgetCarryOverText(const CustomBudgetStatusEntity& status, const CurrencyFormatter& formatter,
                                  AppLanguage language) {
    if (status.carryOver == 0) return {};
    return Texts3{QStringLiteral("이월 "), QStringLiteral("繰越 "), QStringLiteral("Carry-over ")}.in(language) +
           formatter.formatWithPlus(status.carryOver);
}

QString rolloverBudgetLine(const CustomBudgetRolloverEntry& entry, const CurrencyFormatter& formatter,
                           AppLanguage language) {
    // What a period had to spend is its amount plus what came in: 100,000 with -20,000 carried in
    // gives 80,000. A debt larger than the amount makes the sum negative, hence formatSigned().
    const QString budget = formatter.formatSigned(entry.amount + entry.carriedIn);
    const QString spent = formatter.format(entry.spent);
    switch (language) {
        case AppLanguage::Korean: return QStringLiteral("예산 ") + budget + QStringLiteral(" · 사용 ") + spent;
        case AppLanguage::Japanese: return QStringLiteral("予算 ") + budget + QStringLiteral(" · 使用 ") + spent;
        case AppLanguage::English: break;
    }
    return QStringLiteral("Budget ") + budget + QStringLiteral(" · Spent ") + spent;
}

QString rolloverCarryOutText(const CustomBudgetRolloverEntry& entry, const CurrencyFormatter& formatter,
                             AppLanguage language) {
    // The sign is written by hand before the absolute value, so -3,000 becomes "-" and the
    // formatted 3,000. Zero passes both tests and gets the text for no carry-over.
    if (entry.carriedOut >= 1) return QStringLiteral("+") + formatter.format(entry.carriedOut);
    if (entry.carriedOut < 0) return QStringLiteral("-") + formatter.format(std::llabs(entry.carriedOut));
    return Texts3{QStringLiteral("이월 안 함"), QStringLiteral("繰り越しなし"), QStringLiteral("No carry-over")}.in(language);
}

}  // namespace quillet
