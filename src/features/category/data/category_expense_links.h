#pragma once

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ExpenseDatabase;

// The personal expenses a category holds, as deleting it needs them.
class CategoryExpenseLinks {
public:
    explicit CategoryExpenseLinks(ExpenseDatabase& database) : _database(database) {}

    // Live expenses of the category.
    QCoro::Task<int> countLive(QString categoryId);
    // Moves every live expense of `categoryId` to `targetId`, stamped and
    // marked dirty (the expense store's updateCategoryToEtc); returns how
    // many moved. Deleted expenses keep their category.
    QCoro::Task<int> moveLive(QString categoryId, QString targetId);

private:
    ExpenseDatabase& _database;
};

}  // namespace quillet
