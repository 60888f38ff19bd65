/*
 * Builds the wording of the basic budget settings in Korean, Japanese and English, handing the
 * variants to tr3 in that order. Counts and amounts are turned into text first and then placed
 * into each variant, with money going through the formatter the caller passes. The preview
 * functions receive totals and today's amount ready-made, so the wording stays apart from the
 * budget arithmetic, except for the daily average of the monthly mode. An absent or empty category
 * set reads as all categories throughout.
 */
#include "features/budget/presentation/basic_budget_settings_texts.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "features/budget/presentation/basic_budget_form.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "l10n/app_language.h"

namespace quillet::basic_budget_texts {

QString modeLabel(BudgetAmountInputMode mode) {
    switch (mode) {
    case BudgetAmountInputMode::monthly: return tr3(QStringLiteral("월예산"), QStringLiteral("月予算"), QStringLiteral("Monthly"));
    case BudgetAmountInputMode::daily:
        return tr3(QStringLiteral("일 고정예산"), QStringLiteral("日固定予算"), QStringLiteral("Fixed daily"));
    case BudgetAmountInputMode::dailyCumulative:
        return tr3(QStringLiteral("일 누적예산"), QStringLiteral("日累積予算"), QStringLiteral("Rolling daily"));
    }
    // Reached only by a value outside the three modes. The switch has no default, which lets a
    // compiler warn when a new mode is not handled.
    return {};
}

QString modeDescription(BudgetAmountInputMode mode) {
    switch (mode) {
    case BudgetAmountInputMode::monthly:
        return tr3(QStringLiteral("남은 예산을 남은 날에 나눠 써요"), QStringLiteral("残りの予算を残りの日数で分けて使います"),
                   QStringLiteral("What's left is spread over the remaining days"));
    case BudgetAmountInputMode::daily:
        return tr3(QStringLiteral("매일 같은 금액으로 시작해요"), QStringLiteral("毎日同じ金額で始まります"),
                   QStringLiteral("Every day starts with the same amount"));
    case BudgetAmountInputMode::dailyCumulative:
        return tr3(QStringLiteral("안 쓴 돈은 다음 날로 넘어가고, 넘게 쓴 만큼 줄어요"),
                   QStringLiteral("使わなかった分は翌日に繰り越し、使いすぎた分は翌日から減ります"),
                   QStringLiteral("Unspent money carries to tomorrow; overspending cuts tomorrow"));
    }
    return {};
}

QString startDayValue(int startDay, bool useLastDayOfMonth) {
    // The last-day flag wins over the start day, whose number is then not shown.
    if (useLastDayOfMonth)
        return tr3(QStringLiteral("매월 말일 시작"), QStringLiteral("毎月末日開始"), QStringLiteral("Starts on the last day of each month"));
    const QString day = QString::number(startDay);
    return tr3(QStringLiteral("매월 ") + day + QStringLiteral("일 시작"), QStringLiteral("毎月") + day + QStringLiteral("日開始"),
               QStringLiteral("Starts on the ") + day + QStringLiteral(" of each month"));
}

// The pattern is fixed, so 5 March 2024 reads 2024.03.05 in all three languages.
QString cycleDate(const QDate& date) { return date.toString(QStringLiteral("yyyy.MM.dd")); }

QString cycleRange(const BudgetCycle& cycle) {
    return cycleDate(cycle.start.date()) + QStringLiteral(" ~ ") + cycleDate(cycle.end.date());
}

QString previewCycleLine(const BudgetCycle& cycle) {
    const QString range = cycleRange(cycle);
    const QString days = QString::number(cycle.totalDays());
    return tr3(QStringLiteral("이번 주기: ") + range + QStringLiteral(" (") + days + QStringLiteral("일)"),
               QStringLiteral("今期: ") + range + QStringLiteral(" (") + days + QStringLiteral("日)"),
               QStringLiteral("This cycle: ") + range + QStringLiteral(" (") + days + QStringLiteral(" days)"));
}

QString previewAmountLine(const BasicBudgetForm& form, qint64 cycleTotal, int cycleDays, const CurrencyFormatter& formatter) {
    // Tests the amount of the current mode only: a daily form with no daily amount gets the prompt
    // even if a monthly amount was typed.
    if (form.amount() < 1)
        return tr3(QStringLiteral("탭해서 예산을 설정하세요"), QStringLiteral("タップして予算を設定"), QStringLiteral("Tap to set a budget"));
    const QString n = QString::number(cycleDays);
    const QString d = formatter.format(form.dailyAmount);
    const QString t = formatter.format(cycleTotal);
    switch (form.inputMode) {
    case BudgetAmountInputMode::dailyCumulative:
        // The three-argument arg replaces the markers in a single pass, so formatted text that
        // happens to contain a percent sign and a digit is not replaced again. The argument order
        // fixes the meaning: %1 is the daily amount, %2 the cycle total, %3 the days.
        return tr3(QStringLiteral("일 누적예산 %1 (주기 총 %2 · %3일)").arg(d, t, n),
                   QStringLiteral("日累積予算 %1（サイクル合計 %2・%3日）").arg(d, t, n),
                   QStringLiteral("Rolling daily %1 (%2 per cycle · %3 days)").arg(d, t, n));
    case BudgetAmountInputMode::daily:
        return tr3(QStringLiteral("일 고정예산 %1 (주기 총 %2 · %3일)").arg(d, t, n),
                   QStringLiteral("日固定予算 %1 (周期合計 %2 · %3日)").arg(d, t, n),
                   QStringLiteral("Fixed daily %1 (cycle total %2 · %3 days)").arg(d, t, n));
    // Monthly leaves the switch because its line needs different values: the monthly amount and an
    // average per day.
    case BudgetAmountInputMode::monthly: break;
    }
    const QString m = formatter.format(form.monthlyAmount);
    // A cycle without days shows an average of 0 instead of dividing by zero. Otherwise 300,000
    // over 31 days shows 9,677.
    const QString a = formatter.format(cycleDays > 0 ? roundedQuotient(form.monthlyAmount, cycleDays) : 0);
    return tr3(QStringLiteral("월예산 %1 · 안 쓴 만큼 남은 날에 나눠져요 (하루 평균 %2)").arg(m, a),
               QStringLiteral("月予算 %1 · 使わなかった分は残り日数に振り分けられます (1日平均 %2)").arg(m, a),
               QStringLiteral("Monthly %1 · Unused amount spreads across remaining days (avg %2/day)").arg(m, a));
}

QString previewTodayLine(qint64 todayAmount, const CurrencyFormatter& formatter) {
    // Uses the signed format because the rolling amount can be negative when more was spent than
    // the days so far allow.
    const QString v = formatter.formatSigned(todayAmount);
    return tr3(QStringLiteral("저장하면 오늘 쓸 수 있는 돈 %1 — 주기 시작일부터 누적 반영돼요").arg(v),
               QStringLiteral("保存すると今日使えるお金は %1 — サイクル開始日から累積反映されます").arg(v),
               QStringLiteral("After saving, today's money: %1 — accumulated from the cycle start").arg(v));
}

QString previewCategoriesLine(const std::optional<QSet<QString>>& includedIds, const QList<Category>& categories,
                              bool categoriesFailed) {
    const QString all = tr3(QStringLiteral("카테고리: 전체 지출 반영"), QStringLiteral("カテゴリ: 全体の支出を反映"),
                            QStringLiteral("Categories: All expenses tracked"));
    // Comes before the failure check because the text for all categories needs no names, so a
    // failed category load does not matter here.
    if (!includedIds || includedIds->isEmpty()) return all;
    if (categoriesFailed) return categoriesFailedText();
    QStringList names;
    // Names follow the order of the category list, not of the set. An id with no matching category
    // adds nothing, so the count below can be smaller than the set.
    for (const Category& category : categories)
        if (includedIds->contains(category.id)) names << category.name;
    if (names.isEmpty()) return all;
    // At most three names are shown, but the count covers every name found: five categories A to E
    // give "A, B, C ..." with a count of 5.
    QString shown = QStringList(names.mid(0, 3)).join(QStringLiteral(", "));
    if (names.size() > 3) shown += QStringLiteral(" ...");
    const QString count = QString::number(names.size());
    return tr3(QStringLiteral("카테고리: ") + shown + QStringLiteral(" (") + count + QStringLiteral("개)"),
               QStringLiteral("カテゴリ: ") + shown + QStringLiteral(" (") + count + QStringLiteral("件)"),
               QStringLiteral("Categories: ") + shown + QStringLiteral(" (") + count + QLatin1Char(')'));
}

QString previewFixedExpenseLine(qint64 fixedExpense, const CurrencyFormatter& formatter) {
    const QString f = formatter.format(fixedExpense);
    return tr3(QStringLiteral("고정지출 %1은 지출일에 Quillet에서 차감돼요").arg(f),
               QStringLiteral("固定費 %1 は支出日に今日使えるお金から引かれます").arg(f),
               QStringLiteral("Fixed expenses %1 are deducted from today's budget on the day they occur").arg(f));
}

// Shared by the preview line and the category tile, so both report a failed load in the same
// words.
QString categoriesFailedText() {
    return tr3(QStringLiteral("가계부 카테고리를 불러오지 못했어요."), QStringLiteral("家計簿カテゴリーを読み込めませんでした。"),
               QStringLiteral("Could not load ledger categories."));
}

// Korean and Japanese attach a counter word to the number; English shows the number alone.
QString countText(int count) {
    const QString number = QString::number(count);
    return tr3(number + QStringLiteral("개"), number + QStringLiteral("件"), number);
}

QString categoryTileLabel(const std::optional<QSet<QString>>& includedIds, bool categoriesFailed) {
    // The failure comes first here, unlike in previewCategoriesLine, so the tile reports a failed
    // load even when all categories are included.
    if (categoriesFailed) return categoriesFailedText();
    if (!includedIds || includedIds->isEmpty())
        return tr3(QStringLiteral("전체 카테고리"), QStringLiteral("全カテゴリ"), QStringLiteral("All categories"));
    // Counts the chosen ids themselves without looking them up, so the number can exceed the one
    // in previewCategoriesLine when an id has no category.
    return countText(int(includedIds->size()));
}

QString cycleConfirmCategoryLine(int count) {
    const QString n = QString::number(count);
    return tr3(QStringLiteral("카테고리별 예산 ") + n + QStringLiteral("개도 같은 주기로 집계돼요"),
               QStringLiteral("カテゴリ別予算") + n + QStringLiteral("件も同じ周期で集計されます"),
               n + QStringLiteral(" category budgets will follow the same cycle"));
}

QString ownerAndAdminsOnly() {
    return tr3(QStringLiteral("예산 설정은 소유자와 관리자만 할 수 있어요."), QStringLiteral("予算の設定はオーナーと管理者のみ行えます。"),
               QStringLiteral("Only the owner and admins can change the budget."));
}

QString localizeFailure(const QString& message, bool sharedLedger) {
    // Must precede the shared-ledger branch, whose general text would otherwise hide that the user
    // lacks the right to change the budget.
    if (isSharedLedgerNotAuthorized(message)) return ownerAndAdminsOnly();
    if (sharedLedger)
        return tr3(QStringLiteral("가계부 예산을 저장하지 못했어요."), QStringLiteral("家計簿予算を保存できませんでした。"),
                   QStringLiteral("Could not save the ledger budget."));
    // For a personal ledger the message is passed through as it came, without translation.
    return message;
}

}  // namespace quillet::basic_budget_texts
