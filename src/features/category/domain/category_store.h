#pragma once

#include "base/result.h"
#include "models/category.h"

#include <QList>
#include <QString>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The one seam through which category screens list and change the expense
// categories of one ledger. Nothing throws: failures carry English texts
// that the screens turn into the user's language.
class CategoryStore {
public:
    virtual ~CategoryStore() = default;

    // The personal store ignores `refresh`; a shared one pulls the backend first.
    virtual QCoro::Task<Result<QList<Category>>> getAll(bool refresh = false) = 0;
    // The whole list after the change.
    virtual QCoro::Task<Result<QList<Category>>> add(QString name, QString icon) = 0;
    virtual QCoro::Task<Result<QList<Category>>> update(QString id, QString name, QString icon) = 0;
    // None clears the budget.
    virtual QCoro::Task<Result<QList<Category>>> updateBudget(QString id, std::optional<qint64> amount) = 0;
    // The complete list in its new order.
    virtual QCoro::Task<Result<void>> reorder(QList<Category> categories) = 0;
    // Moves the category's live expenses to `targetId`, then deletes it.
    virtual QCoro::Task<Result<QList<Category>>> remove(QString id, QString targetId) = 0;
    virtual QCoro::Task<Result<int>> countLinkedExpenses(QString id) = 0;
    // Writes the ledger's default categories where it has none and may; never fails.
    virtual QCoro::Task<void> ensureSeeds() = 0;
    // "shared" or "personal", as analytics names the ledger.
    virtual QString ledgerScope() const = 0;

    // The first default category of the list other than the deleted one.
    static std::optional<QString> defaultMoveTargetId(const QList<Category>& categories, const QString& deletedId);
};

}  // namespace quillet
