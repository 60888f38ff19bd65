#pragma once

#include "models/expense_input_source.h"
#include "models/purchase_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillet {

// The user actions the entry screens send to ExpenseEntryViewModel::onIntent,
// in their own namespace: other screens have intents of the same names.
namespace expense_entry {

struct SetReceiptImagePath { QString imagePath; };
struct ReceiptImageRemoved {};
struct DismissBudgetExclusionDialog {};
struct ConfirmBudgetExclusionChange {};
struct ToggleExcludedFromBudget { bool excluded = false; };
struct SelectPaymentMethod { std::optional<QString> paymentMethodId; };  // none: no payment method
struct SetInputSource {
    ExpenseInputSource source = ExpenseInputSource::manual;
    std::optional<QString> aiCategoryId;
};
struct ClearInstallment {};
struct SelectInstallment { int months = 0; };
struct ToggleRegisterAsFixedExpense { bool enabled = false; };
struct DismissUnlinkWarning {};
struct ConfirmUnlinkFixedExpense {};
struct EditPurchaseItems { QList<PurchaseItem> items; };  // a user edit: the amount may follow
struct SetPurchaseItems { QList<PurchaseItem> items; };   // replaces the items, the amount untouched
struct UpdateExpense {};
struct LoadExpenseForEdit { qint64 expenseId = 0; };
struct LoadCategories {};
struct SaveExpense {};
struct UpdateMemo { QString memo; };
struct SelectDate { QDateTime date; };
struct SelectCategory { QString categoryId; };
struct UpdateStore { QString store; };
// An edit of the amount field; `exact` carries cents the whole units drop.
struct UpdateAmount {
    qint64 amount = 0;
    std::optional<double> exact;
};

}  // namespace expense_entry

using ExpenseEntryIntent =
    std::variant<expense_entry::SetReceiptImagePath, expense_entry::ReceiptImageRemoved, expense_entry::DismissBudgetExclusionDialog, expense_entry::ConfirmBudgetExclusionChange,
                 expense_entry::ToggleExcludedFromBudget, expense_entry::SelectPaymentMethod, expense_entry::SetInputSource, expense_entry::ClearInstallment, expense_entry::SelectInstallment,
                 expense_entry::ToggleRegisterAsFixedExpense, expense_entry::DismissUnlinkWarning, expense_entry::ConfirmUnlinkFixedExpense, expense_entry::EditPurchaseItems,
                 expense_entry::SetPurchaseItems, expense_entry::UpdateExpense, expense_entry::LoadExpenseForEdit, expense_entry::LoadCategories, expense_entry::SaveExpense, expense_entry::UpdateMemo, expense_entry::SelectDate,
                 expense_entry::SelectCategory, expense_entry::UpdateStore, expense_entry::UpdateAmount>;

}  // namespace quillet
