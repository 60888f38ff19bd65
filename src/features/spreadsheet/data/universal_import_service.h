#pragma once

#include "features/spreadsheet/data/spreadsheet_ledger_stores.h"
#include "features/spreadsheet/domain/import_localized_strings.h"

#include <QByteArray>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryService;
class ProviderContainer;

// The spreadsheet-import service of the personal ledger. For now it makes
// the import template; the template and smart imports build on it.
class UniversalImportService {
public:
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

private:
    SpreadsheetLedgerStores _stores;
    CategoryService& _categories;
};

}  // namespace quillet
