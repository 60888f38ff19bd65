#pragma once

#include "features/expense/presentation/expense_entry_ui_state.h"
#include "models/parsed_expense_data.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

class CurrencyFormatter;

// The rules of the entry screen's form that need no widget: names a save
// would use, the texts of its rows and chips and the bounds of its pickers.
namespace entry_form {

// What the form knows of the ledger it writes to, beyond the view model's
// state. The main ledger needs none of it.
struct LedgerTarget {
    bool shared = false;
    std::optional<QString> groupId;
    // The name of the form's category among the shared ledger's categories,
    // when the ledger is shared and lists it.
    std::optional<QString> sharedCategoryName;
};

// "기타" / "その他" / "Other" in the current language.
QString otherCategoryName();

// The category name a draft of the form carries: "Other" without a
// category; in the main ledger the chosen category's name, else the one
// named "Other", else the first; in a shared ledger its own category's
// name, else the AI draft's name of that same shared category, else "Other".
QString categoryName(const ExpenseEntryReady& form, const LedgerTarget& target,
                     const std::optional<ParsedExpenseData>& parsedData);

// The hint of the store field: the name an empty store would be saved under.
QString storePlaceholder(const ExpenseEntryReady& form, const LedgerTarget& target,
                         const std::optional<ParsedExpenseData>& parsedData);

// The form as an AI-style draft, to compare with what the AI read.
ParsedExpenseData asParsedDraft(const ExpenseEntryReady& form, const LedgerTarget& target,
                                const std::optional<ParsedExpenseData>& parsedData);

// "Today", "Yesterday" (the calendar day before today) or "yyyy-MM-dd".
QString dateChipText(const QDateTime& date, const QDate& today);
QString timeChipText(const QDateTime& date);

// The date picker offers 2000-01-01 to the last day of next month and opens
// on the form's day moved into that range.
struct DatePickerBounds {
    QDate first;
    QDate last;
    QDate initial;
};
DatePickerBounds datePickerBounds(const QDateTime& formDate, const QDate& today);

// The last day of the month (28 to 31).
int daysInMonth(int year, int month);
// The form's moment moved to day `day` of its month, clamped to the month's
// last day, its time of day kept.
QDateTime withPaymentDay(const QDateTime& formDate, int day);

// "매월 15일" / "毎月15日" / "Monthly on day 15".
QString paymentDayText(int day);
// The fixed-expense check row's subtitle for the payment day.
QString fixedExpenseSubtitle(int day);

// The amount row: the expression while calculating, else the grouped amount
// ("0" for none), with the currency's symbol attached.
QString amountRowText(qint64 amount, const QString& expression, bool isExpressionMode, const CurrencyFormatter& formatter);

// The instalment chip beside the amount.
struct InstallmentChip {
    enum class Kind { paidOff, seriesPayment, picker };
    Kind kind = Kind::picker;
    QString text;
    bool highlighted = false;  // months chosen: teal and bold
};
// `editing`: an expense is being edited; `existingSeries`: it belongs to a
// stored series (`current` is its payment number).
InstallmentChip installmentChip(const ExpenseEntryReady& form, bool editing, bool existingSeries,
                                std::optional<int> current);

// The line under the amount of an edited instalment.
struct InstallmentDetail {
    qint64 monthly = 0;
    qint64 total = 0;
    bool offersPayoff = false;  // "Pay off": an unfinished stored series, not a shared edit
    QString text;
};
InstallmentDetail installmentDetail(const ExpenseEntryReady& form, bool existingSeries, bool sharedEdit,
                                    std::optional<int> current, const CurrencyFormatter& formatter);
// "3회차에서 완납" and "6개월 할부 → 100,000원 일시 납부" of a series paid off early.
QString earlyPayoffBadgeText(const ExpenseEntryReady& form);
QString earlyPayoffSummaryText(const ExpenseEntryReady& form, const CurrencyFormatter& formatter);

// The unit-price keypad's seed for the item at `index`: its unit price
// rounded half away from zero; none for a new item or an index out of range.
std::optional<qint64> unitPriceSeed(const QList<PurchaseItem>& items, std::optional<int> index);

}  // namespace entry_form

}  // namespace quillet
