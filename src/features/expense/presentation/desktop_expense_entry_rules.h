#pragma once

#include "features/expense/presentation/expense_entry_ui_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "models/parsed_expense_data.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quillet {

// What the desktop entry screen was opened for, decided by its parameters.
enum class DesktopEntryMode { queueEdit, detail, edit, fresh };

// Queue edit wins over detail, detail over edit.
DesktopEntryMode desktopEntryModeOf(bool queueEditMode, bool hasDetailId, bool hasEditId);
QString desktopEntryTitle(DesktopEntryMode mode);

// Whether closing would lose something the user did. A new entry counts
// anything typed, an item or an analysed receipt; an opened expense counts
// a difference from what is stored, the payment method included (the ledger
// and the photo memos do not count; the memos are stored as they are added).
bool desktopEntryHasUnsavedInput(const ExpenseEntryUiState& state, bool hasDroppedImage);

// What the amount field's text stands for in the ledger's currency.
struct DesktopTypedAmount {
    double amount = 0.0;             // 0 when nothing valid was typed
    std::optional<QString> refusal;  // why the text is no amount, shown under the field
    bool operator==(const DesktopTypedAmount&) const = default;
};

// Digits (full-width ones too) make the amount; currency signs, words and
// blanks are ignored and commas group thousands ("1,200원" is 1200). A point
// starts the cents of a currency that has them, two digits at most. Refused,
// never read as another amount: a minus, a point in a currency without
// cents, and a comma that does not group thousands ("12,99" may mean 12.99).
DesktopTypedAmount desktopEntryAmountFromText(const QString& text, bool withCents);
// The amount field's text for an amount: cents only where the currency has
// them, empty for none.
QString desktopEntryAmountText(double amount, bool withCents);

// The corrected values a queue edit hands back to the receipt queue. The
// shared categories are the group's list as loaded (none while loading).
QString queueEditCategoryName(const ExpenseEntryReady& form, const LedgerRef& ledger,
                              const std::optional<QList<SharedCategory>>& sharedCategories);
ParsedExpenseData queueEditData(const ExpenseEntryReady& form, const LedgerRef& ledger,
                                const std::optional<QList<SharedCategory>>& sharedCategories);
// {"batchItemId": id, "updatedData": data}, as the queue reads it.
QVariantMap queueEditResult(const QString& batchItemId, const ParsedExpenseData& data);

}  // namespace quillet
