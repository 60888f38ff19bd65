#pragma once

#include "features/category/data/category_expense_links.h"
#include "features/category/domain/category_store.h"

#include <QPointer>

namespace quillet {

class CategoriesNotifier;
class CategoryService;

// The personal ledger's categories, through the category service; every
// list an operation returns is handed to the categories notifier too.
class PersonalCategoryStore : public CategoryStore {
public:
    PersonalCategoryStore(CategoryService& service, CategoryExpenseLinks expenses, CategoriesNotifier* notifier);

    QCoro::Task<Result<QList<Category>>> getAll(bool refresh = false) override;
    QCoro::Task<Result<QList<Category>>> add(QString name, QString icon) override;
    QCoro::Task<Result<QList<Category>>> update(QString id, QString name, QString icon) override;
    QCoro::Task<Result<QList<Category>>> updateBudget(QString id, std::optional<qint64> amount) override;
    QCoro::Task<Result<void>> reorder(QList<Category> categories) override;
    // "other" cannot be deleted; the expenses move first, so a failure of
    // the delete itself leaves them moved.
    QCoro::Task<Result<QList<Category>>> remove(QString id, QString targetId) override;
    QCoro::Task<Result<int>> countLinkedExpenses(QString id) override;
    // The personal defaults come with the database.
    QCoro::Task<void> ensureSeeds() override;
    QString ledgerScope() const override { return QStringLiteral("personal"); }

private:
    void publish(const QList<Category>& categories);

    CategoryService& _service;
    CategoryExpenseLinks _expenses;
    QPointer<CategoriesNotifier> _notifier;
};

}  // namespace quillet
