/*
 * Counts the expenses of one category in a shared group with a single query on the local database,
 * leaving out soft-deleted rows. Both ids are checked before the database is asked for, and an
 * exception from the database comes back as a Failure.
 */
#include "features/shared_ledger/data/local_shared_category_expense_counter.h"

#include "core/database/database.h"
#include "data/expense_database.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<Result<int>> LocalSharedCategoryExpenseCounter::countByCategoryId(QString groupId, QString categoryId) {
    // An id of blanks only trims to empty, so it gives a Failure below rather than a count.
    const QString group = groupId.trimmed();
    const QString category = categoryId.trimmed();
    if (group.isEmpty()) co_return Failure(QStringLiteral("Shared group id is required"));
    if (category.isEmpty()) co_return Failure(QStringLiteral("Shared category id is required"));
    try {
        const std::shared_ptr<Database> db = co_await _database.database();
        const QVariant count = db->queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_expenses "
                                                             "WHERE group_id = ? AND shared_category_id = ? "
                                                             "AND deleted_at IS NULL"),
                                              {group, category});
        co_return Success<int>{count.toInt()};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to count shared expenses: "));
    }
}

}  // namespace quillet
