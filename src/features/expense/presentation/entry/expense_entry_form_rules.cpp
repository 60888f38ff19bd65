/*
 * Works out the texts and values of the expense entry form as free functions that keep no state.
 * They take the form's state, the ledger it writes to and the draft that was read, and return
 * names, chip texts, picker bounds and instalment figures. The category name and the store hint
 * share one lookup for shared ledgers and differ in their last fallback. What an amount means
 * depends on the instalment: one payment in a stored series, the whole price otherwise.
 */
#include "features/expense/presentation/entry/expense_entry_form_rules.h"

#include "core/constants/app_limits.h"
#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "core/utils/date_time_merge.h"
#include "features/expense/domain/calculator_utils.h"
#include "l10n/app_language.h"
#include "widgets/entry_field_metrics.h"

namespace quillet::entry_form {

namespace {

// The shared draft's own name for the form's category, when the draft was
// read for the same shared category.
std::optional<QString> parsedSharedCategoryName(const ExpenseEntryReady& form,
                                                const std::optional<ParsedExpenseData>& parsedData) {
    // A draft read for the main ledger says nothing about shared categories.
    if (!parsedData || !parsedData->isSharedLedger()) return std::nullopt;
    // The ids must match, because the user may have picked another category since the draft was
    // read; its name would then label the wrong one.
    if (parsedData->categoryId != form.categoryId || parsedData->category.isEmpty()) return std::nullopt;
    return parsedData->category;
}

QString optionalText() { return tr3(QStringLiteral("입력 (선택)"), QStringLiteral("入力（任意）"), QStringLiteral("Enter (optional)")); }

}  // namespace

QString otherCategoryName() { return tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other")); }

QString categoryName(const ExpenseEntryReady& form, const LedgerTarget& target,
                     const std::optional<ParsedExpenseData>& parsedData) {
    if (form.categoryId.isEmpty()) return otherCategoryName();
    if (target.shared) {
        // The ledger's own list wins over the draft, whose name is only a stand-by for when that
        // list does not supply one.
        if (target.sharedCategoryName) return *target.sharedCategoryName;
        return parsedSharedCategoryName(form, parsedData).value_or(otherCategoryName());
    }
    if (auto selected = form.selectedCategory()) return selected->name;
    // Reached when the chosen id is not among the form's categories. The match is on the word in
    // the current language, so a list without that exact name goes on to its first category.
    for (const Category& category : form.categories) {
        if (category.name == otherCategoryName()) return category.name;
    }
    return form.categories.isEmpty() ? otherCategoryName() : form.categories.first().name;
}

// Follows the same order as categoryName with two differences: where that gives "Other" for want
// of a name, this shows the "optional" hint, and an unknown id in the main ledger goes straight to
// the first category without looking for "Other".
QString storePlaceholder(const ExpenseEntryReady& form, const LedgerTarget& target,
                         const std::optional<ParsedExpenseData>& parsedData) {
    if (form.categoryId.isEmpty()) return optionalText();
    if (target.shared) {
        if (target.sharedCategoryName) return *target.sharedCategoryName;
        return parsedSharedCategoryName(form, parsedData).value_or(optionalText());
    }
    if (auto selected = form.selectedCategory()) return selected->name;
    return form.categories.isEmpty() ? optionalText() : form.categories.first().name;
}

// Writes the form in the draft's own terms, so that the two can be compared field by field. Empty
// items, category id and memo are left unset instead of being stored as empty values.
ParsedExpenseData asParsedDraft(const ExpenseEntryReady& form, const LedgerTarget& target,
                                const std::optional<ParsedExpenseData>& parsedData) {
    ParsedExpenseData draft;
    draft.store = form.store;
    draft.amount = double(form.amount);
    draft.category = categoryName(form, target, parsedData);
    draft.date = form.date.toString(QStringLiteral("yyyy-MM-dd"));
    // Only hours and minutes are kept, so 14:05:59 becomes "14:05".
    draft.time = form.date.toString(QStringLiteral("HH:mm"));
    if (!form.items.isEmpty()) draft.purchaseItems = form.items;
    draft.isExcludedFromBudget = form.isExcludedFromBudget;
    draft.ledgerKind = target.shared ? QStringLiteral("shared") : QStringLiteral("personal");
    if (!form.categoryId.isEmpty()) draft.categoryId = form.categoryId;
    draft.sharedLedgerId = target.shared ? target.groupId : std::nullopt;
    draft.dateFromCapture = false;
    if (!form.memo.isEmpty()) draft.memo = form.memo;
    return draft;
}

QString dateChipText(const QDateTime& date, const QDate& today) { return desktopEntryDateLabel(date, today); }

QString timeChipText(const QDateTime& date) { return desktopEntryTimeLabel(date); }

DatePickerBounds datePickerBounds(const QDateTime& formDate, const QDate& today) {
    DatePickerBounds bounds;
    bounds.first = minExpenseDate().date();
    // Starts from the 1st so that adding a month cannot be cut short by the month's length. For
    // 2025-01-31 this gives 2025-02-01 and a last day of 2025-02-28; in December it moves into the
    // next year.
    const QDate nextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    bounds.last = QDate(nextMonth.year(), nextMonth.month(), nextMonth.daysInMonth());
    // std::clamp needs first to be no later than last, which holds as long as today is not before
    // the earliest expense date.
    bounds.initial = std::clamp(formDate.date(), bounds.first, bounds.last);
    return bounds;
}

int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

QDateTime withPaymentDay(const QDateTime& formDate, int day) {
    const QDate date = formDate.date();
    // Day 31 in April becomes 30, and day 0 becomes 1.
    const int clamped = std::clamp(day, 1, daysInMonth(date.year(), date.month()));
    return withPickedDay(formDate, QDate(date.year(), date.month(), clamped));
}

QString paymentDayText(int day) {
    const QString d = QString::number(day);
    return tr3(QStringLiteral("매월 ") + d + QStringLiteral("일"), QStringLiteral("毎月") + d + QStringLiteral("日"),
               QStringLiteral("Monthly on day ") + d);
}

QString fixedExpenseSubtitle(int day) {
    const QString d = QString::number(day);
    return tr3(QStringLiteral("매달 ") + d + QStringLiteral("일 지출이 등록됩니다"),
               QStringLiteral("毎月") + d + QStringLiteral("日に支出が登録されます"),
               QStringLiteral("Registered on the ") + d + QStringLiteral("th of every month"));
}

QString amountRowText(qint64 amount, const QString& expression, bool isExpressionMode, const CurrencyFormatter& formatter) {
    QString number;
    // In expression mode with nothing typed yet, the plain amount is shown instead of an empty
    // row.
    if (isExpressionMode && !expression.isEmpty()) number = CalculatorUtils::formatExpressionForDisplay(expression, amount);
    else number = amount != 0 ? formatter.formatNumber(amount) : QStringLiteral("0");
    return formatter.attachSymbol(number);
}

// The cases are tried in order: a paid-off expense first, even if it also belongs to a series,
// then a payment of a stored series, then the picker. Only the picker's text ends in the arrow.
InstallmentChip installmentChip(const ExpenseEntryReady& form, bool editing, bool existingSeries,
                                std::optional<int> current) {
    InstallmentChip chip;
    const int months = form.installmentMonths.value_or(0);
    if (editing && form.isEarlyPayoff) {
        chip.kind = InstallmentChip::Kind::paidOff;
        chip.text = tr3(QStringLiteral("완납"), QStringLiteral("完済"), QStringLiteral("Paid off"));
        return chip;
    }
    if (editing && months > 1 && existingSeries) {
        // A missing payment number counts as the first. With 6 months and current 3 the English
        // text is "Payment 3/6".
        const QString c = QString::number(current.value_or(1));
        const QString m = QString::number(months);
        chip.kind = InstallmentChip::Kind::seriesPayment;
        chip.text = tr3(c + u'/' + m + QStringLiteral("회차"), c + u'/' + m + QStringLiteral("回目"),
                        QStringLiteral("Payment ") + c + u'/' + m);
        chip.highlighted = true;
        return chip;
    }
    const QString m = QString::number(months);
    // No months, 0 and 1 all mean a lump sum. An edited expense of several months that has no
    // stored series also ends up here, with the picker.
    chip.highlighted = months > 1;
    chip.text = months > 1 ? tr3(m + QStringLiteral("개월"), m + QStringLiteral("ヶ月"), m + QStringLiteral(" months"))
                           : tr3(QStringLiteral("일시불"), QStringLiteral("一括払い"), QStringLiteral("Lump sum"));
    chip.text += QStringLiteral(" ▸");
    return chip;
}

// For a stored series the form's amount is one payment: 6 months of 20,000 give a total of
// 120,000. Otherwise it is the whole price and the payment is worked out from it.
InstallmentDetail installmentDetail(const ExpenseEntryReady& form, bool existingSeries, bool sharedEdit,
                                    std::optional<int> current, const CurrencyFormatter& formatter) {
    InstallmentDetail detail;
    // At least 1, so missing or zero months count as a single payment and cannot cause a division
    // by zero.
    const qint64 months = std::max(1, form.installmentMonths.value_or(1));
    const int currentNumber = current.value_or(1);
    if (existingSeries) {
        detail.monthly = form.amount;
        detail.total = months * form.amount;
    } else {
        // Whole-number division drops the remainder: 100,000 over 3 months shows 33,333 a month,
        // while the total stays 100,000.
        detail.monthly = months <= 1 ? form.amount : form.amount / months;  // amounts are never negative
        detail.total = form.amount;
    }
    // Payment 6 of 6 leaves nothing to pay off, so the offer needs a current number below the
    // months; a missing number counts as 1.
    detail.offersPayoff = !sharedEdit && existingSeries && currentNumber < months;
    const QString monthly = formatter.format(detail.monthly);
    const QString total = formatter.format(detail.total);
    detail.text = tr3(QStringLiteral("월 ") + monthly + QStringLiteral(" · 총 ") + total,
                      QStringLiteral("月") + monthly + QStringLiteral(" · 合計") + total,
                      QStringLiteral("Monthly ") + monthly + QStringLiteral(" · Total ") + total);
    return detail;
}

QString earlyPayoffBadgeText(const ExpenseEntryReady& form) {
    const QString c = QString::number(form.installmentCurrent.value_or(1));
    return tr3(c + QStringLiteral("회차에서 완납"), c + QStringLiteral("回目で完済"), QStringLiteral("Paid off at payment ") + c);
}

// Here the form's amount is shown as the single closing payment, not multiplied by the months.
QString earlyPayoffSummaryText(const ExpenseEntryReady& form, const CurrencyFormatter& formatter) {
    const QString m = QString::number(form.installmentMonths.value_or(0));
    const QString amount = formatter.format(form.amount);
    return tr3(m + QStringLiteral("개월 할부 → ") + amount + QStringLiteral(" 일시 납부"),
               m + QStringLiteral("ヶ月分割 → ") + amount + QStringLiteral(" 一括納付"),
               m + QStringLiteral("-month installment → ") + amount + QStringLiteral(" lump sum"));
}

std::optional<qint64> unitPriceSeed(const QList<PurchaseItem>& items, std::optional<int> index) {
    // The index is checked before the item is read; an index equal to the size is already outside
    // the list.
    if (!index || *index < 0 || *index >= items.size()) return std::nullopt;
    return roundHalfAwayFromZero(items[*index].unitPrice);
}

}  // namespace quillet::entry_form
