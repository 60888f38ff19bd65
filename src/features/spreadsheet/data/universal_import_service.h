#pragma once

#include "features/spreadsheet/domain/import_localized_strings.h"

#include <QByteArray>

namespace quillet {

// The spreadsheet-import service. For now it makes the import template; the
// template and smart imports arrive with the spreadsheet screens.
class UniversalImportService {
public:
    // An XLSX workbook of three sheets: the expense sheet (bold header, two
    // example rows on a yellow fill), the income sheet (bold header, one
    // example row) and the guide (one line per row in column A). Data
    // columns: A date, B amount, C category, D store or source, E memo.
    // Throws Error when the workbook cannot be written.
    QByteArray generateTemplateBytes(const ImportLocalizedStrings& strings) const;
};

}  // namespace quillet
