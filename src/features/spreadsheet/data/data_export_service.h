#pragma once

#include "features/spreadsheet/data/spreadsheet_ledger_stores.h"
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
class ProviderContainer;

struct DataExportOptions {
    // Dollars show two decimals; won and yen show the stored amount as it is.
    bool withCents = false;
    // Told (rows written, rows in all) every few thousand rows and at the
    // end, on the caller's thread.
    std::function<void(int written, int total)> progress;
};

// Writes every personal expense, and every personal income when there are
// any, into one workbook laid out as the import template, so that the
// template import reads it back. Reads only; keeps nothing between calls.
class DataExportService {
public:
    DataExportService(SpreadsheetLedgerStores stores, CategoryService& categories);
    static DataExportService forPersonalLedger(ProviderContainer& container);

    // The XLSX bytes: the expense sheet always (header only when there are
    // no expenses), the income sheet only with incomes, newest first. Throws
    // Error with exportErrorFetchFailed when the expenses cannot be read,
    // exportErrorNoData with nothing to export, exportErrorFileCreation when
    // the workbook cannot be written; the category lookup's errors pass
    // through. Reads the expenses on a worker's connection (the incomes, far
    // fewer, on the caller's), then sorts and writes on a worker thread, so
    // the window keeps running.
    QCoro::Task<QByteArray> exportToBytes(ExportLocalizedStrings texts, DataExportOptions options = {}) const;

private:
    SpreadsheetLedgerStores _stores;
    CategoryService& _categories;
};

}  // namespace quillet
