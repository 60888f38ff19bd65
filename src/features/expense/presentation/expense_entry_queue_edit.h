#pragma once

#include "features/expense/presentation/expense_entry_ui_state.h"
#include "features/payment_method/domain/payment_method_resolver.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "models/parsed_expense_data.h"

#include <QList>

#include <optional>

namespace quillet {

// What the compact entry screen hands back to the receipt queue when it
// corrects one queued item: the form as a draft, nothing stored.
struct QueueEditEntryContext {
    LedgerRef ledger;
    // The target group's categories as loaded now; none while they load.
    std::optional<QList<SharedCategory>> loadedSharedCategories;
    // The draft the screen was opened with.
    std::optional<ParsedExpenseData> parsedData;
    // The payment methods of the ledger's scope; none while they load.
    std::optional<PaymentMethodResolver> paymentMethods;
};

// The form's category name; in a shared ledger whose categories are not at
// hand, the opened draft's name for the same category, else "Other".
QString queueEditEntryCategoryName(const ExpenseEntryReady& form, const QueueEditEntryContext& context);
// The corrected draft; a payment method the ledger no longer knows is left out.
ParsedExpenseData queueEditEntryData(const ExpenseEntryReady& form, const QueueEditEntryContext& context);

// Where the queue-edit body's parts sit. The cards scroll above the bottom
// edge; the save bar sits under them and is covered while a panel is open.
struct QueueEditLayout {
    double bottomEdge = 0;     // B: the panel's or the keyboard's height
    double bottomPadding = 0;  // under the last card
    bool saveBarVisible = true;
};
// `panelHeight` is 0 when no panel is open; `keyboardInset` is the system
// keyboard's height and `safeInset` the window's bottom safe area.
QueueEditLayout queueEditLayout(double panelHeight, double keyboardInset, double safeInset);

inline constexpr double kQueueEditSaveBarHeight = 84;

}  // namespace quillet
