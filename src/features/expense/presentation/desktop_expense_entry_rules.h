#pragma once

#include "features/expense/domain/parsed_expense_data.h"
#include "features/expense/presentation/expense_entry_ui_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_category.h"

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

// The amount typed into the amount field: its digits alone, 0 without any.
qint64 desktopEntryAmountFromText(const QString& text);

// The corrected values a queue edit hands back to the receipt queue. The
// shared categories are the group's list as loaded (none while loading).
QString queueEditCategoryName(const ExpenseEntryReady& form, const LedgerRef& ledger,
                              const std::optional<QList<SharedCategory>>& sharedCategories);
ParsedExpenseData queueEditData(const ExpenseEntryReady& form, const LedgerRef& ledger,
                                const std::optional<QList<SharedCategory>>& sharedCategories);
// {"batchItemId": id, "updatedData": data}, as the queue reads it.
QVariantMap queueEditResult(const QString& batchItemId, const ParsedExpenseData& data);

}  // namespace quillet
