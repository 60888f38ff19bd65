#pragma once

#include "base/result.h"
#include "l10n/app_language.h"
#include "models/expense.h"
#include "platform/xlsx/xlsx_workbook_writer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>

namespace quillet {

// How the expense export lays out its one sheet.
struct ExpenseExportOptions {
    AppLanguage language = AppLanguage::Korean;
    // Dollars keep their cents (two decimals); won and yen are whole numbers.
    bool withCents = false;
    // Writes row by row with little memory (for large exports).
    bool constantMemory = false;
};

// "expense_export_20261214_093015.xlsx"
QString expenseExportFileName(const QDateTime& localTime);

// The export workbook as bytes: a header row (bold white on blue), then one
// row per expense in the given order: date, amount, category name ("other"
// in the language when the id is unknown), store and memo.
Result<QByteArray> buildExpenseExportWorkbook(const QList<Expense>& expenses, const QHash<QString, QString>& categoryNames,
                                              const ExpenseExportOptions& options);

// Replaces the file at `path` with the bytes only once they are all written.
Result<void> saveExportFile(const QString& path, const QByteArray& bytes);

}  // namespace quillet
