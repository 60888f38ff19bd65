#pragma once

#include "platform/xlsx/xlsx_workbook.h"

#include <QList>
#include <QString>

namespace quillet {

// One data row of a bulk workbook's expense or income sheet.
struct BulkRecord {
    QString amount;  // the amount as the grid writes it ("12500", "12.5"); never empty
    QString category;
    QString date;
    bool isIncome = false;
    QString memo;
    QString store;  // the source of an income

    bool operator==(const BulkRecord&) const = default;
};

// The sheet names of one language that the reader adds to its fixed sets.
struct BulkSheetNames {
    QString expense;
    QString guide;
    QString income;
};

struct BulkWorkbookContent {
    int skippedSheetCount = 0;  // data sheets that were neither read nor guides
    QList<BulkRecord> records;  // the expense sheet's, then the income sheet's
};

// Reads the expense sheet (by name, else the first sheet that is neither an
// income nor a guide sheet) and the income sheet of a workbook laid out as
// the import template: a header row, then date, amount, category, store or
// source and memo in columns A to E. Rows whose amount has no digit are skipped.
BulkWorkbookContent parseBulkWorkbook(const XlsxWorkbook& workbook, const BulkSheetNames& names);

// The records of one sheet (none for no sheet).
QList<BulkRecord> parseSheetRecords(const XlsxSheet* sheet, bool isIncome);

// A cell's value as text, trimmed: numbers in their shortest decimal form,
// dates and date-times as ISO-8601 in UTC ("2025-01-15T00:00:00.000Z"),
// times as "HH:mm:ss", truth values as "true" / "false"; empty for empty and
// error cells.
QString bulkCellText(const XlsxCell& cell);

}  // namespace quillet
