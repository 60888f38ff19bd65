#pragma once

#include "features/expense/data/expense_store_context.h"
#include "platform/state/provider.h"
#include "services/category_correction_service.h"
#include "services/store_category_history.h"

namespace quillet {

// A store's past categories from the local `expenses` table: the store name
// compared trimmed, lower-cased and without spaces by SQLite; deleted
// expenses count, expenses without `input_source` do not.
class ExpenseStoreCategoryHistory : public StoreCategoryHistory {
public:
    explicit ExpenseStoreCategoryHistory(ExpenseStoreContext context = {});

    std::vector<StoreHistoryExpense> newestAtStore(const QString& normalizedStore, int limit) override;

private:
    ExpenseStoreContext _context;
};

// The category vote over the personal expenses.
extern const Provider<CategoryCorrectionService> categoryCorrectionServiceProvider;

}  // namespace quillet
