#pragma once

#include "base/result.h"
#include "features/bulk_entry/domain/bulk_expense_row.h"
#include "models/category.h"
#include "models/expense.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ExpenseRepository;
class IncomeRepository;

// A row the store refused, with the store's own message.
struct BulkRowFailure {
    qint64 rowKey = 0;
    QString message;
};

struct BulkSaveOutcome {
    int saved = 0;
    int failed = 0;
    int incomesSaved = 0;
    QList<qint64> savedRowKeys;  // the grid's keys of the rows that were stored
    QList<BulkRowFailure> failures;  // one per failed row, in grid order
};

// Stores the valid rows of the bulk-entry grid through the repositories:
// runs of expenses a chunk per transaction on the database worker's
// connection, incomes one by one, yielding to the event loop between chunks
// and batches so the window keeps painting. A row that fails is counted and
// left for the user; a refused chunk is stored again row by row, so only the
// row at fault fails.
class BulkEntrySaver {
public:
    static constexpr int kBatchSize = 10;
    // Expenses per transaction: one statement of the store's many-row insert.
    static constexpr int kChunkSize = 128;

    BulkEntrySaver(std::shared_ptr<ExpenseRepository> expenses, std::shared_ptr<IncomeRepository> incomes);

    // `rows` are (grid key, row) pairs in grid order; `expenseCategories`
    // must not be empty (the default category comes from it). `onProgress`
    // hears the saved count whenever it passes a multiple of the batch size.
    QCoro::Task<BulkSaveOutcome> save(QList<std::pair<qint64, BulkExpenseRow>> rows, QList<Category> expenseCategories,
                                      std::function<void(int saved)> onProgress = {});

    // The id of "other", else of the first category.
    static QString defaultExpenseCategoryId(const QList<Category>& categories);

private:
    // What the save has counted so far, and whom it tells.
    struct Tally {
        BulkSaveOutcome outcome;
        std::function<void(int saved)> onProgress;
        int reportedBatches = 0;
        void stored(qint64 key, bool isIncome);
        void refused(qint64 key, const QString& message);
    };
    QCoro::Task<void> storeChunk(QList<Expense> expenses, QList<qint64> keys, Tally& tally);
    // The expense a row stands for; none when its date cannot be read.
    static std::optional<Expense> expenseOf(const BulkExpenseRow& row, const QString& defaultCategoryId);
    QCoro::Task<Result<void>> saveExpense(Expense expense);
    QCoro::Task<Result<void>> saveRow(const BulkExpenseRow& row, const QString& defaultCategoryId, bool& isIncome);

    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<IncomeRepository> _incomes;
};

}  // namespace quillet
