/*
 * Builds the one-line advice shown after an overspend, in Korean, Japanese or English. It first
 * decides whether there is anything to say, then works out the cycle's last day and picks one of
 * three messages: recovery does not fit in the cycle, recovery by not spending at all, or that
 * plus a daily allowance. Amounts go through the caller's formatter, and any language other than
 * Korean and Japanese gets the English text.
 */
#include "features/dashboard/presentation/cumulative_recovery_text.h"

#include "core/currency/currency_formatter.h"

#include <QLocale>

namespace quillet {

namespace {

// The abbreviated month and day of the cycle's last day, as each language writes it.
QString monthDayLabel(const QDate& date, AppLanguage language) {
    switch (language) {
    case AppLanguage::Korean:
        return QStringLiteral("%1월 %2일").arg(date.month()).arg(date.day());
    case AppLanguage::Japanese:
        return QStringLiteral("%1月%2日").arg(date.month()).arg(date.day());
    default:
        return QLocale(QLocale::English).toString(date, QStringLiteral("MMM d"));
    }
}

}  // namespace

std::optional<QString> cumulativeRecoveryText(const DailyBudgetEntity& day, const CurrencyFormatter& formatter,
                                              const std::optional<RecoveryGuide>& guide, AppLanguage language) {
    if (!guide || !guide->isCumulative || day.remainingBudget >= 0) return std::nullopt;
    // remainingDays counts today, hence the minus one: on 20 March with 5 days remaining the last
    // day is 24 March, and with 1 it is today.
    const QDate lastDay = day.date.toLocalTime().date().addDays(day.remainingDays - 1);
    const QString dayLabel = monthDayLabel(lastDay, language);
    const QString days = QString::number(guide->daysToRecover);
    // Even days without spending would not bring the balance back within the spread: with
    // spreadDays 5, daysToRecover 8 lands here, while 5 still fits and goes on below. This text
    // replaces the others, so the allowance is not looked at.
    if (guide->daysToRecover > guide->spreadDays) {
        const QString seed = formatter.format(day.dailySeedAmount.value_or(0));
        switch (language) {
        case AppLanguage::Korean:
            return QStringLiteral("이번 주기(") + dayLabel + QStringLiteral(")까지는 회복이 어려워요 · 다음 주기 첫날 ") + seed +
                   QStringLiteral("으로 새로 시작해요");
        case AppLanguage::Japanese:
            return QStringLiteral("今サイクル(") + dayLabel + QStringLiteral(")までの回復は難しいです・次サイクル初日に") + seed +
                   QStringLiteral("で再スタート");
        default:
            return QStringLiteral("Hard to recover by ") + dayLabel + QStringLiteral(" · the next cycle starts fresh at ") + seed;
        }
    }
    QString daysOnly;
    switch (language) {
    case AppLanguage::Korean:
        daysOnly = QStringLiteral("매일 무지출이면 ") + days + QStringLiteral("일 뒤 0원으로 돌아와요");
        break;
    case AppLanguage::Japanese:
        daysOnly = QStringLiteral("毎日無支出なら") + days + QStringLiteral("日後に0円に戻ります");
        break;
    default:
        daysOnly = QStringLiteral("With no spending, you are back to 0 in ") + days + QStringLiteral(" days");
    }
    // An allowance of zero or less leaves nothing to spend per day, so the second half of the
    // sentence is dropped.
    if (guide->dailyAllowance <= 0) return daysOnly;
    const QString allowance = formatter.format(guide->dailyAllowance);
    switch (language) {
    case AppLanguage::Korean:
        return daysOnly + QStringLiteral(" · 또는 매일 ") + allowance + QStringLiteral(" 안에서 쓰면 ") + dayLabel +
               QStringLiteral("에 0원이 돼요");
    case AppLanguage::Japanese:
        return daysOnly + QStringLiteral("・または1日") + allowance + QStringLiteral("以内なら") + dayLabel +
               QStringLiteral("に0円になります");
    default:
        return daysOnly + QStringLiteral(" · or stay under ") + allowance + QStringLiteral("/day to reach 0 by ") + dayLabel;
    }
}

}  // namespace quillet
