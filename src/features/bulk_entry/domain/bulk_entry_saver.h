#pragma once

#include "base/result.h"
#include "features/bulk_entry/domain/bulk_expense_row.h"
#include "models/category.h"

#include <QList>

#include <functional>
#include <memory>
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

// Stores the valid rows of the bulk-entry grid one after another through the
// repositories, yielding to the event loop after every batch so the window
// keeps painting. A row that fails is counted and left for the user.
class BulkEntrySaver {
public:
    static constexpr int kBatchSize = 10;

    BulkEntrySaver(std::shared_ptr<ExpenseRepository> expenses, std::shared_ptr<IncomeRepository> incomes);

    // `rows` are (grid key, row) pairs in grid order; `expenseCategories`
    // must not be empty (the default category comes from it). `onProgress`
    // hears the saved count at every multiple of the batch size.
    QCoro::Task<BulkSaveOutcome> save(QList<std::pair<qint64, BulkExpenseRow>> rows, QList<Category> expenseCategories,
                                      std::function<void(int saved)> onProgress = {});

    // The id of "other", else of the first category.
    static QString defaultExpenseCategoryId(const QList<Category>& categories);

private:
    QCoro::Task<Result<void>> saveRow(const BulkExpenseRow& row, const QString& defaultCategoryId, bool& isIncome);

    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<IncomeRepository> _incomes;
};

}  // namespace quillet
