/*
 * Judges a row by parsing its amount and date texts anew on each call, so the answer follows every
 * edit.
 */
#include "features/bulk_entry/domain/bulk_expense_row.h"

#include "features/bulk_entry/domain/bulk_amount.h"
#include "features/bulk_entry/domain/bulk_expense_date.h"

namespace quillet {

bool BulkExpenseRow::isValid() const {
    const auto amount = parseBulkAmount(amountText);
    return amount && *amount > 0 && tryParseBulkExpenseDate(dateText).has_value();
}

}  // namespace quillet
