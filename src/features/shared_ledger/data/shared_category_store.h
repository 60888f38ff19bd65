/*
 * Lets code written against `CategoryStore` work on one shared group's categories. The group id,
 * seeds, current-user lookup and change callback are fixed at construction, so calls carry
 * category data alone. Operations that change the list answer with a full category list, while
 * `reorder` reports just success or failure.
 */
#pragma once

#include "data/default_categories.h"
#include "features/category/domain/category_store.h"

#include <functional>
#include <memory>

namespace quillet {

// Forward declarations are enough, since this header uses both types only behind a pointer or a
// reference.
class SharedCategoryRepository;
struct SharedCategory;

// The category store of one shared group: passes each operation to the
// repository, shows the group's categories as `Category` values, and after
// a successful write reloads the mirror and calls `onChanged`.
class SharedCategoryStore : public CategoryStore {
public:
    using CurrentUser = std::function<std::optional<QString>()>;

    SharedCategoryStore(std::shared_ptr<SharedCategoryRepository> repository, QString groupId,
                        QList<DefaultCategory> seeds, CurrentUser currentUser, std::function<void()> onChanged);

    QCoro::Task<Result<QList<Category>>> getAll(bool refresh = false) override;
    QCoro::Task<Result<QList<Category>>> add(QString name, QString icon) override;
    QCoro::Task<Result<QList<Category>>> update(QString id, QString name, QString icon) override;
    QCoro::Task<Result<QList<Category>>> updateBudget(QString id, std::optional<qint64> amount) override;
    QCoro::Task<Result<void>> reorder(QList<Category> categories) override;
    QCoro::Task<Result<QList<Category>>> remove(QString id, QString targetId) override;
    QCoro::Task<Result<int>> countLinkedExpenses(QString id) override;
    QCoro::Task<void> ensureSeeds() override;
    QString ledgerScope() const override { return QStringLiteral("shared"); }

    static QList<Category> toCategories(const QList<SharedCategory>& categories);

private:
    QCoro::Task<Result<QList<Category>>> reloadAndNotify();
    // Templated on the write's payload, so results of different types can all lead to the same
    // category list answer.
    template <typename T>
    QCoro::Task<Result<QList<Category>>> afterWrite(const Result<T>& written);

    // Shared ownership keeps the repository alive for as long as this store exists.
    std::shared_ptr<SharedCategoryRepository> _repository;
    QString _groupId;
    QList<DefaultCategory> _seeds;
    CurrentUser _currentUser;
    std::function<void()> _onChanged;
};

}  // namespace quillet
