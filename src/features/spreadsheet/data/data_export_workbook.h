#pragma once

#include "base/result.h"
#include "features/spreadsheet/domain/export_localized_strings.h"
#include "models/expense.h"
#include "models/income.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>

namespace quillet {

// What the data export writes, already read from the stores.
struct DataExportContent {
    QList<Expense> expenses;
    QList<Income> incomes;
    QHash<QString, QString> categoryNames;        // expense category id → name
    QHash<QString, QString> incomeCategoryNames;  // income category id → name
};

// Sorts the entries newest first and writes the export workbook: the expense
// sheet always, the income sheet only with incomes; dates as "yyyy-MM-dd"
// texts, amounts as stored (with "0.00" when withCents), category names
// (the default category's word for an unknown expense category, the empty
// text for an income without a known one), then store or source and memo.
// Touches nothing shared, so it may run on a worker thread; `progress` is
// called on that thread every few thousand rows. A Failure when the workbook
// cannot be written.
Result<QByteArray> writeDataExportWorkbook(DataExportContent content, const ExportLocalizedStrings& texts, bool withCents,
                                           const std::function<void(int written, int total)>& progress);

}  // namespace quillet
