/*
 * Saves the grid's rows in order and counts each one as stored or refused. save() gathers
 * consecutive expenses with a readable date into a chunk; an income or an unreadable date first
 * flushes that chunk and then goes through saveRow() alone. storeChunk() tries the chunk as one
 * transaction and falls back to saveExpense() for each row. All of them report into one Tally, and
 * a std::exception thrown while storing becomes a failure, so the remaining rows are still tried.
 */
#include "features/bulk_entry/domain/bulk_entry_saver.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/database/wal_checkpoint_deferral.h"
#include "core/utils/event_loop_turn.h"
#include "data/expense_database.h"
#include "features/bulk_entry/domain/bulk_amount.h"
#include "features/bulk_entry/domain/bulk_expense_date.h"
#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_repository.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

#include <utility>

namespace quillet {

namespace {

// Keeps an empty cell as "no value" in the stored record instead of an empty string.
std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

BulkEntrySaver::BulkEntrySaver(std::shared_ptr<ExpenseRepository> expenses, std::shared_ptr<IncomeRepository> incomes)
    : _expenses(std::move(expenses)), _incomes(std::move(incomes)) {}

QString BulkEntrySaver::defaultExpenseCategoryId(const QList<Category>& categories) {
    for (const Category& category : categories)
        if (category.id == QLatin1StringView(CategoryService::kOtherCategoryId)) return category.id;
    return categories.isEmpty() ? QString::fromLatin1(CategoryService::kOtherCategoryId) : categories.first().id;
}

void BulkEntrySaver::Tally::stored(qint64 key, bool isIncome) {
    ++outcome.saved;
    if (isIncome) ++outcome.incomesSaved;
    outcome.savedRowKeys.append(key);
    // The division shows when a multiple of ten is reached: the tenth row gives 1 > 0 and reports,
    // the eleventh gives 1 > 1 and doesn't. With 25 rows saved the last report is 20, so the final
    // count has to come from the outcome.
    if (onProgress && outcome.saved / kBatchSize > reportedBatches) {
        reportedBatches = outcome.saved / kBatchSize;
        onProgress(outcome.saved);
    }
}

void BulkEntrySaver::Tally::refused(qint64 key, const QString& message) {
    ++outcome.failed;
    outcome.failures.append(BulkRowFailure{key, message});
}

// The rows are taken by value because the coroutine suspends: the copy in its frame keeps the row
// references below valid across every co_await.
QCoro::Task<BulkSaveOutcome> BulkEntrySaver::save(QList<std::pair<qint64, BulkExpenseRow>> rows,
                                                  QList<Category> expenseCategories,
                                                  std::function<void(int saved)> onProgress) {
    const QString defaultCategoryId = defaultExpenseCategoryId(expenseCategories);
    Tally tally;
    tally.onProgress = std::move(onProgress);
    // Runs of expense rows go to the store a chunk per transaction: a commit
    // per row was most of a large save.
    QList<Expense> chunk;
    // Parallel to chunk: the key at an index belongs to the expense at that index, so both lists
    // must be filled and emptied together.
    QList<qint64> chunkKeys;
    int processed = 0;
    // The chunks commit on the database worker, which also runs the
    // checkpoints: held off until the last chunk, so no chunk waits behind a
    // copy of the log. One checkpoint follows on the worker, not awaited:
    // every chunk is durable in the log once committed.
    WalCheckpointDeferral checkpoints(ExpenseDatabase::instance().openDatabase());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qint64 key = rows[i].first;
        const BulkExpenseRow& row = rows[i].second;
        if (row.type != BulkEntryType::income) {
            // An expense with an unreadable date doesn't join the chunk. It falls through to
            // saveRow(), which refuses it with a message that quotes the date text.
            if (std::optional<Expense> expense = expenseOf(row, defaultCategoryId)) {
                chunk.append(std::move(*expense));
                chunkKeys.append(key);
                // std::exchange hands the lists over and leaves empty ones behind, ready for the
                // next chunk.
                if (chunk.size() >= kChunkSize) co_await storeChunk(std::exchange(chunk, {}), std::exchange(chunkKeys, {}), tally);
                continue;
            }
        }
        // Flushed before the single row so that keys and failures stay in grid order: for expense,
        // expense, income, the two expenses are settled first.
        if (!chunk.isEmpty()) co_await storeChunk(std::exchange(chunk, {}), std::exchange(chunkKeys, {}), tally);
        bool isIncome = false;
        Result<void> one = Failure(QString());
        // The income store is called without a try block in saveRow(), so what it throws is caught
        // here and costs only this row.
        try {
            one = co_await saveRow(row, defaultCategoryId, isIncome);
        } catch (const std::exception& error) {
            log::error(u"BulkExpense", QStringLiteral("Row failed: ") + QString::fromUtf8(error.what()));
            one = Failure(QString::fromUtf8(error.what()));
        }
        if (one.isSuccess()) tally.stored(key, isIncome);
        else tally.refused(key, one.message());
        // Counts only rows that went through saveRow(); storeChunk() yields to the event loop by
        // itself.
        if (++processed % kBatchSize == 0) co_await nextEventLoopTurn();
    }
    if (!chunk.isEmpty()) co_await storeChunk(std::move(chunk), std::move(chunkKeys), tally);
    fireAndForget(checkpoints.endWithCheckpointOnWorker(), QStringLiteral("Database"));
    co_return tally.outcome;
}

QCoro::Task<void> BulkEntrySaver::storeChunk(QList<Expense> expenses, QList<qint64> keys, Tally& tally) {
    // Starts as a failure so that a single expense, which skips the transaction below, goes
    // straight to the row-by-row loop.
    Result<QList<qint64>> all = Failure(QString());
    if (expenses.size() > 1) {
        try {
            // The chunk's transaction runs on the database worker: on a loaded
            // machine it held the window's thread for 100 ms and more.
            all = co_await _expenses->saveAllOffTheWindow(expenses);
        } catch (const std::exception& error) {
            all = Failure(QString::fromUtf8(error.what()));
        }
    }
    if (all.isSuccess()) {
        for (qint64 key : keys) tally.stored(key, false);
        co_await nextEventLoopTurn();
        co_return;
    }
    // Refused whole (or a single row): row by row, so the row at fault is
    // reported alone with the store's message and the others are kept.
    for (qsizetype i = 0; i < expenses.size(); ++i) {
        // Depends on a refused chunk leaving nothing stored; if part of it were kept, those
        // expenses would be saved twice.
        const Result<void> one = co_await saveExpense(expenses[i]);
        if (one.isSuccess()) tally.stored(keys[i], false);
        else tally.refused(keys[i], one.message());
        if ((i + 1) % kBatchSize == 0) co_await nextEventLoopTurn();
    }
    co_await nextEventLoopTurn();
}

// The store name falls back to the category text and then to a fixed word, so it isn't left empty.
// An amount that can't be read becomes 0 and doesn't refuse the row, so the caller has to pass
// rows with valid amounts.
std::optional<Expense> BulkEntrySaver::expenseOf(const BulkExpenseRow& row, const QString& defaultCategoryId) {
    const auto when = tryParseBulkExpenseDate(row.dateText);
    if (!when) return std::nullopt;
    Expense expense;
    expense.store = !row.storeText.isEmpty()      ? row.storeText
                    : !row.categoryText.isEmpty() ? row.categoryText
                                                  : QStringLiteral("기타");
    expense.amount = parseBulkAmount(row.amountText).value_or(0);
    expense.categoryId = row.categoryId.value_or(defaultCategoryId);
    expense.date = when->toMSecsSinceEpoch();
    expense.memo = unlessEmpty(row.memoText);
    return expense;
}

// Turns both a refusal and an exception into a Failure, logged once here, so callers have one kind
// of error to handle.
QCoro::Task<Result<void>> BulkEntrySaver::saveExpense(Expense expense) {
    Result<qint64> saved = Failure(QString());
    try {
        saved = co_await _expenses->save(std::move(expense));
    } catch (const std::exception& error) {
        saved = Failure(QString::fromUtf8(error.what()));
    }
    if (saved.isFailure()) {
        log::warning(u"BulkExpense", QStringLiteral("Expense not saved: ") + saved.message());
        co_return Failure(saved.message());
    }
    co_return Success<void>{};
}

QCoro::Task<Result<void>> BulkEntrySaver::saveRow(const BulkExpenseRow& row, const QString& defaultCategoryId,
                                                   bool& isIncome) {
    const auto when = tryParseBulkExpenseDate(row.dateText);
    if (!when) co_return Failure(QStringLiteral("Invalid date: ") + row.dateText);
    const double amount = parseBulkAmount(row.amountText).value_or(0);
    // Set only after the date was read; save() uses it just for stored rows, so an early refusal
    // may leave it false.
    isIncome = row.type == BulkEntryType::income;
    if (isIncome) {
        if (!_incomes) co_return Failure(QStringLiteral("No income store"));
        Income income;
        income.amount = amount;
        // Unlike an expense, an income without a category or a source stays without one; no
        // default is filled in.
        income.categoryId = row.categoryId;
        income.date = when->toMSecsSinceEpoch();
        income.source = unlessEmpty(row.storeText);
        income.memo = unlessEmpty(row.memoText);
        const auto saved = _incomes->save(income);
        if (saved.isFailure()) {
            log::warning(u"BulkExpense", QStringLiteral("Income not saved: ") + saved.message());
            co_return Failure(saved.message());
        }
        co_return Success<void>{};
    }
    const std::optional<Expense> expense = expenseOf(row, defaultCategoryId);
    if (!expense) co_return Failure(QStringLiteral("Invalid date: ") + row.dateText);
    co_return co_await saveExpense(*expense);
}

}  // namespace quillet
