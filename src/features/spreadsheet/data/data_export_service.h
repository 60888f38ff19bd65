#pragma once

#include "features/spreadsheet/domain/export_localized_strings.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryService;
class ExpenseRepository;
class IncomeCategoryRepository;
class IncomeRepository;
class ProviderContainer;

struct DataExportOptions {
    // Dollars show two decimals; won and yen show the stored amount as it is.
    bool withCents = false;
    // Told (rows written, rows in all) between the steps of the writing.
    std::function<void(int written, int total)> progress;
};

// Writes every personal expense, and every personal income when there are
// any, into one workbook laid out as the import template, so that the
// template import reads it back. Reads only; keeps nothing between calls.
class DataExportService {
public:
    DataExportService(std::shared_ptr<ExpenseRepository> expenses, CategoryService& categories,
                      std::shared_ptr<IncomeRepository> incomes = nullptr,
                      std::shared_ptr<IncomeCategoryRepository> incomeCategories = nullptr);
    static DataExportService forPersonalLedger(ProviderContainer& container);

    // The XLSX bytes: the expense sheet always (header only when there are
    // no expenses), the income sheet only with incomes, newest first. Throws
    // Error with exportErrorFetchFailed when the expenses cannot be read,
    // exportErrorNoData with nothing to export, exportErrorFileCreation when
    // the workbook cannot be written; the category lookup's errors pass
    // through. Writes in steps that let the window run.
    QCoro::Task<QByteArray> exportToBytes(ExportLocalizedStrings texts, DataExportOptions options = {}) const;

private:
    std::shared_ptr<ExpenseRepository> _expenses;
    CategoryService& _categories;
    std::shared_ptr<IncomeRepository> _incomes;
    std::shared_ptr<IncomeCategoryRepository> _incomeCategories;
};

}  // namespace quillet
