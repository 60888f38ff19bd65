#include "features/bulk_entry/domain/bulk_entry_saver.h"

#include "base/log.h"
#include "core/utils/event_loop_turn.h"
#include "features/bulk_entry/domain/bulk_amount.h"
#include "features/bulk_entry/domain/bulk_expense_date.h"
#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_repository.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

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

QCoro::Task<BulkSaveOutcome> BulkEntrySaver::save(QList<std::pair<qint64, BulkExpenseRow>> rows,
                                                  QList<Category> expenseCategories,
                                                  std::function<void(int saved)> onProgress) {
    const QString defaultCategoryId = defaultExpenseCategoryId(expenseCategories);
    BulkSaveOutcome outcome;
    int processed = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qint64 key = rows[i].first;
        bool isIncome = false;
        Result<void> stored = Failure(QString());
        try {
            stored = co_await saveRow(rows[i].second, defaultCategoryId, isIncome);
        } catch (const std::exception& error) {
            log::error(u"BulkExpense", QStringLiteral("Row failed: ") + QString::fromUtf8(error.what()));
            stored = Failure(QString::fromUtf8(error.what()));
        }
        if (stored.isSuccess()) {
            ++outcome.saved;
            if (isIncome) ++outcome.incomesSaved;
            outcome.savedRowKeys.append(key);
            if (outcome.saved % kBatchSize == 0 && onProgress) onProgress(outcome.saved);
        } else {
            ++outcome.failed;
            outcome.failures.append(BulkRowFailure{key, stored.message()});
        }
        if (++processed % kBatchSize == 0) co_await nextEventLoopTurn();
    }
    co_return outcome;
}

QCoro::Task<Result<void>> BulkEntrySaver::saveRow(const BulkExpenseRow& row, const QString& defaultCategoryId,
                                                   bool& isIncome) {
    const auto when = tryParseBulkExpenseDate(row.dateText);
    if (!when) co_return Failure(QStringLiteral("Invalid date: ") + row.dateText);
    const double amount = parseBulkAmount(row.amountText).value_or(0);
    isIncome = row.type == BulkEntryType::income;
    if (isIncome) {
        if (!_incomes) co_return Failure(QStringLiteral("No income store"));
        Income income;
        income.amount = amount;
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
    Expense expense;
    expense.store = !row.storeText.isEmpty()      ? row.storeText
                    : !row.categoryText.isEmpty() ? row.categoryText
                                                  : QStringLiteral("기타");
    expense.amount = amount;
    expense.categoryId = row.categoryId.value_or(defaultCategoryId);
    expense.date = when->toMSecsSinceEpoch();
    expense.memo = unlessEmpty(row.memoText);
    const auto saved = co_await _expenses->save(std::move(expense));
    if (saved.isFailure()) {
        log::warning(u"BulkExpense", QStringLiteral("Expense not saved: ") + saved.message());
        co_return Failure(saved.message());
    }
    co_return Success<void>{};
}

}  // namespace quillet
