#pragma once

#include "models/category.h"
#include "models/expense.h"
#include "models/fixed_expense.h"
#include "models/purchase_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillet {

// What a save did to a fixed-expense template, for the screen to report.
struct FixedExpenseCreated {
    QString name;
    qint64 amount = 0;
    int paymentDay = 1;
    int startYearMonth = 0;  // year × 100 + month: the first month registered automatically
    bool operator==(const FixedExpenseCreated&) const = default;
};
struct FixedExpenseFieldsChanged {
    QString name;
    bool storeChanged = false;
    bool amountChanged = false;
    bool dateChanged = false;
    bool categoryChanged = false;
    bool operator==(const FixedExpenseFieldsChanged&) const = default;
};
using FixedExpenseChangeInfo = std::variant<FixedExpenseCreated, FixedExpenseFieldsChanged>;

struct ExpenseEntryLoading {
    bool operator==(const ExpenseEntryLoading&) const = default;
};

// The editable form. A change is a copy with some fields replaced; the view
// model publishes each copy whole.
struct ExpenseEntryReady {
    qint64 amount = 0;  // whole units, as typed
    // The amount with the fraction whole units drop (as stored, as read from a
    // receipt, or typed with cents), kept until the amount field is edited.
    // None: `amount` is the whole amount.
    std::optional<double> exactAmount;
    QString store;
    QString categoryId;  // empty: none chosen
    QDateTime date;
    QString memo;
    QList<Category> categories;
    QList<PurchaseItem> items;
    bool isSaving = false;
    std::optional<QString> errorMessage;
    std::optional<qint64> editingExpenseId;  // none: a new expense
    std::optional<Expense> originalExpense;
    bool registerAsFixedExpense = false;
    std::optional<QDateTime> savedDateBeforeFixedExpense;
    std::optional<FixedExpense> selectedFixedExpense;  // carried along, never set
    QList<FixedExpense> fixedExpenses;  // the active templates of a fresh form
    std::optional<int> installmentMonths;  // none, 0 or 1: paid at once
    std::optional<QString> installmentGroupId;
    std::optional<int> installmentCurrent;
    bool isEarlyPayoff = false;
    bool isFixedExpense = false;
    std::optional<QString> fixedExpenseId;
    bool originalIsFixedExpense = false;
    bool showUnlinkFixedExpenseWarning = false;
    int linkedExpenseCount = 0;  // reset by the unlink answers, never set
    bool showInstallmentScopeDialog = false;
    std::optional<ExpenseInputSource> inputSource;  // none is saved as manual
    std::optional<QString> aiSuggestedCategoryId;
    std::optional<QString> receiptImagePath;
    QString paymentMethodId;  // empty: none
    bool isExcludedFromBudget = false;
    bool showBudgetExclusionDialog = false;
    bool pendingBudgetExclusionValue = false;
    std::optional<QString> convertFromIncomeId;  // no entry path fills it

    bool canSave() const { return amountToStore() > 0 && !categoryId.isEmpty(); }
    // What a save stores: the exact amount while the field is untouched.
    double amountToStore() const { return exactAmount.value_or(double(amount)); }
    bool hasInstallment() const { return installmentMonths && *installmentMonths > 1; }
    bool isEditMode() const { return editingExpenseId.has_value(); }
    // The first category whose id is the chosen one.
    std::optional<Category> selectedCategory() const;

    QString toString() const;
    bool operator==(const ExpenseEntryReady&) const = default;
};

struct ExpenseEntrySaved {
    qint64 savedExpenseId = 0;  // the saved (or first saved) expense's local id
    QDateTime savedDate;
    std::optional<FixedExpenseChangeInfo> fixedExpenseChange;
    bool operator==(const ExpenseEntrySaved&) const = default;
};

struct ExpenseEntryError {
    QString message;
    bool operator==(const ExpenseEntryError&) const = default;
};

using ExpenseEntryUiState = std::variant<ExpenseEntryLoading, ExpenseEntryReady, ExpenseEntrySaved, ExpenseEntryError>;

// The printed forms, for logs: "ExpenseEntryUiState.ready(amount: 0, ...)".
QString toString(const FixedExpenseChangeInfo& change);
QString toString(const ExpenseEntryUiState& state);

}  // namespace quillet
