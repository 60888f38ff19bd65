#pragma once

#include "data/default_categories.h"
#include "features/income/domain/income_category_store.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class SharedIncomeCategoryRepository;
class SharedIncomeRepository;

// A shared group's income categories behind the store the income screens use
// for either ledger. Failures pass on with the repositories' messages.
class SharedIncomeCategoryStore final : public IncomeCategoryStore {
public:
    using UserIdFunction = std::function<std::optional<QString>()>;

    SharedIncomeCategoryStore(std::shared_ptr<SharedIncomeCategoryRepository> categories,
                              std::shared_ptr<SharedIncomeRepository> incomes, QString groupId, QList<DefaultCategory> seeds,
                              UserIdFunction signedInUserId);

    QCoro::Task<Result<QList<IncomeCategory>>> getAll(bool refresh = false) override;
    QCoro::Task<Result<void>> add(QString name) override;
    QCoro::Task<Result<void>> rename(IncomeCategory category, QString newName) override;
    QCoro::Task<Result<void>> remove(QString id) override;
    QCoro::Task<Result<int>> countIncomesUsing(QString id) override;
    // Seeds the group in the store's language where the signed-in user may; the outcome is not reported.
    QCoro::Task<void> ensureSeeds() override;

    const QString& groupId() const { return _groupId; }
    const QList<DefaultCategory>& seeds() const { return _seeds; }

private:
    std::shared_ptr<SharedIncomeCategoryRepository> _categories;
    std::shared_ptr<SharedIncomeRepository> _incomes;
    QString _groupId;
    QList<DefaultCategory> _seeds;
    UserIdFunction _signedInUserId;
};

}  // namespace quillet
