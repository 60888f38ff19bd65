#pragma once

#include <memory>

namespace quillet {

class ExpenseRepository;
class IncomeCategoryRepository;
class IncomeRepository;
class ProviderContainer;

// The personal stores that the spreadsheet services work on. The expense
// store must be there; the income stores are none when they cannot be built.
struct SpreadsheetLedgerStores {
    std::shared_ptr<ExpenseRepository> expenses;
    std::shared_ptr<IncomeRepository> incomes;
    std::shared_ptr<IncomeCategoryRepository> incomeCategories;

    static SpreadsheetLedgerStores personal(ProviderContainer& container);
};

}  // namespace quillet
