/*
 * The stored budget history is brought to a common start by one of two exclusive paths: rows that
 * exist may be re-dated, while an empty history is seeded from the category service's list. The
 * early return between them keeps a history with rows from being seeded again. Writes use the row
 * push target that start-up sets beforehand.
 */
#include "app/category_budget_history_migration.h"

#include "base/log.h"
#include "data/expense_database.h"
#include "features/budget/data/category_budget_history_data_source.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
constexpr auto kCategoryBudgetHistoryMigrationTag = u"Desktop Migration";
}

QDateTime categoryBudgetHistoryReferenceDate() { return QDate(2020, 1, 1).startOfDay(); }

QCoro::Task<void> migrateCategoryBudgetHistory(CategoryService& categoryService) {
    try {
        CategoryBudgetHistoryDataSource history(ExpenseDatabase::instance().rowPushTarget());
        const QDateTime reference = categoryBudgetHistoryReferenceDate();
        const bool hasHistory = co_await history.hasAnyHistory();
        if (hasHistory) {
            const std::optional<QDateTime> oldest = co_await history.getOldestHistoryDate();
            // Strictly later, so a repeated start writes nothing: an oldest row of 2023-05-01
            // moves the history to 2020-01-01, and the next start finds the two dates equal.
            if (oldest && *oldest > reference) {
                co_await history.updateAllDatesTo(reference);
                log::info(kCategoryBudgetHistoryMigrationTag, QStringLiteral("Category budget history dates fixed to 2020-01-01"));
            }
            co_return;
        }
        const QList<Category> categories = co_await categoryService.getCategories();
        for (const Category& category : categories) {
            // A missing, zero or negative budget gets no row. If no category qualifies, the
            // history stays empty and the next start takes this path again.
            if (!category.budgetAmount || *category.budgetAmount <= 0) continue;
            // A local, not a temporary: GCC 12 destroys temporaries of an
            // awaited expression twice.
            CategoryBudgetHistoryEntity entry{category.id, category.budgetAmount, reference};
            co_await history.save(std::move(entry));
        }
        log::info(kCategoryBudgetHistoryMigrationTag, QStringLiteral("Category budget history initialized"));
    } catch (const std::exception& error) {
        log::error(kCategoryBudgetHistoryMigrationTag, QStringLiteral("Category budget history migration failed: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace quillet
