#pragma once

#include "features/spreadsheet/data/spreadsheet_ledger_stores.h"
#include "features/spreadsheet/domain/import_localized_strings.h"
#include "features/spreadsheet/domain/import_result.h"
#include "features/spreadsheet/domain/pending_import_entries.h"

#include <QByteArray>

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

// The spreadsheet-import service of the personal ledger: the template, the
// import of a filled-in template, and the saving step of every import. It
// keeps no state between calls; build one per operation.
class UniversalImportService {
public:
    // The rows an import may read, the header rows left out.
    static constexpr int kMaxImportRows = 5000;
    // The largest file the template import reads (20 MiB).
    static constexpr qint64 kMaxImportFileBytes = 20LL * 1024 * 1024;
    // How many entries one insertion stores.
    static constexpr int kImportChunkSize = 500;

    // Without income repository no income is read or saved; without the
    // income-category one the income categories are none.
    UniversalImportService(std::shared_ptr<ExpenseRepository> expenses, CategoryService& categories,
                           std::shared_ptr<IncomeRepository> incomes = nullptr,
                           std::shared_ptr<IncomeCategoryRepository> incomeCategories = nullptr);
    UniversalImportService(SpreadsheetLedgerStores stores, CategoryService& categories);
    // Over the container's personal stores; the income stores are left out
    // when they cannot be built.
    static UniversalImportService forPersonalLedger(ProviderContainer& container);

    // The import template as XLSX bytes: the expense sheet (header, three
    // examples named after the first three categories), the income sheet
    // (header, one example) and the guide, under the sheet names of the
    // texts. Every example cell is a text cell. Reads the categories itself;
    // income categories that cannot be read count as none. Throws Error with
    // importErrorFileCreation when the workbook cannot be written; the
    // category lookup's errors pass through.
    QCoro::Task<QByteArray> generateTemplateBytes(ImportLocalizedStrings strings) const;

    // Imports a workbook filled in from the template: the expense sheet (by
    // its name in any language, else the first sheet that is neither a guide
    // nor an income sheet) and the income sheet. Reading and decoding run on
    // a worker thread. Never throws: every failure is an ImportResult.
    QCoro::Task<ImportResult> importFromXls(QString path, ImportLocalizedStrings strings) const;

    // Saves what an import read, on copies of the lists: ids derived from the
    // content, entries already stored (or deleted after an earlier import)
    // left out, chunks of 500. `incomeRowLabel` goes before the messages of
    // income rows. Never throws.
    QCoro::Task<ImportResult> savePendingEntries(QStringList errors, QString incomeRowLabel,
                                                 ImportLocalizedStrings strings,
                                                 QList<PendingImportExpense> pendingExpenses,
                                                 QList<PendingImportIncome> pendingIncomes, int skippedCount) const;

    // Removes for good what the import saved; the number removed (a store
    // that fails counts 0).
    int undoImport(const ImportResult& result) const;

private:
    std::shared_ptr<ExpenseRepository> _expenses;
    CategoryService& _categories;
    std::shared_ptr<IncomeRepository> _incomes;
    std::shared_ptr<IncomeCategoryRepository> _incomeCategories;
};

}  // namespace quillet
