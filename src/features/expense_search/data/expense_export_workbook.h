#pragma once

#include "base/result.h"
#include "l10n/app_language.h"
#include "models/expense.h"
#include "models/expense_brief.h"
#include "platform/xlsx/xlsx_workbook_writer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>

#include <atomic>
#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// How the expense export lays out its one sheet.
struct ExpenseExportOptions {
    AppLanguage language = AppLanguage::Korean;
    // Dollars keep their cents (two decimals); won and yen are whole numbers.
    bool withCents = false;
    // Writes row by row with little memory (for large exports).
    bool constantMemory = false;
    // Told (rows written, rows in all) every few thousand rows, on the
    // writing thread.
    std::function<void(int written, int total)> progress;
    // Set from any thread to stop the writing: the result is then a Failure
    // with expenseExportCancelledMessage and nothing is kept.
    const std::atomic<bool>* cancelled = nullptr;
};

inline const char* const kExpenseExportCancelledMessage = "The export was cancelled";

// "expense_export_20261214_093015.xlsx"
QString expenseExportFileName(const QDateTime& localTime);

// The export workbook as bytes: a header row (bold white on blue), then one
// row per expense in the given order: date, amount, category name ("other"
// in the language when the id is unknown), store and memo.
Result<QByteArray> buildExpenseExportWorkbook(const QList<ExpenseBrief>& expenses, const QHash<QString, QString>& categoryNames,
                                              const ExpenseExportOptions& options);
Result<QByteArray> buildExpenseExportWorkbook(const QList<Expense>& expenses, const QHash<QString, QString>& categoryNames,
                                              const ExpenseExportOptions& options);

// buildExpenseExportWorkbook on a worker thread, so that a hundred thousand
// rows do not hold the window: `percent` is told the share written on the
// caller's thread, and setting `cancelled` stops it.
QCoro::Task<Result<QByteArray>> buildExpenseExportWorkbookOnWorker(QList<ExpenseBrief> expenses, QHash<QString, QString> categoryNames,
                                                                   ExpenseExportOptions options, std::function<void(int)> percent,
                                                                   std::shared_ptr<std::atomic<bool>> cancelled);
QCoro::Task<Result<QByteArray>> buildExpenseExportWorkbookOnWorker(QList<Expense> expenses, QHash<QString, QString> categoryNames,
                                                                   ExpenseExportOptions options, std::function<void(int)> percent,
                                                                   std::shared_ptr<std::atomic<bool>> cancelled);

// Replaces the file at `path` with the bytes only once they are all written:
// they go to a temporary file beside it, renamed over it at the end.
Result<void> saveExportFile(const QString& path, const QByteArray& bytes);
// The same on a worker thread (the write and its flush to the disk).
QCoro::Task<Result<void>> saveExportFileOnWorker(QString path, QByteArray bytes);

}  // namespace quillet
