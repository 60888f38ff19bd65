#pragma once

#include "features/shared_ledger/domain/shared_income_repository.h"

#include <memory>

namespace quillet {

class BackendClient;
class Database;
class ExpenseDatabase;

// The income categories of shared ledgers over
// `sync_shared_income_categories` and the mirror `shared_income_categories`.
// A refresh is one request for the whole group, written row by row, then one
// statement hides the clean local rows the backend no longer has.
class SharedIncomeCategoryRepositoryImpl final : public SharedIncomeCategoryRepository {
public:
    static constexpr int kMaxNameLength = 20;  // UTF-16 code units

    SharedIncomeCategoryRepositoryImpl(ExpenseDatabase& database, std::shared_ptr<BackendClient> client);

    QCoro::Task<Result<QList<SharedIncomeCategory>>> getCategories(QString groupId, bool refreshRemote = true) override;
    QCoro::Task<Result<QList<SharedIncomeCategory>>> ensureSeedCategories(std::optional<QString> userId, QString groupId,
                                                                         QList<DefaultCategory> seeds) override;
    QCoro::Task<Result<SharedIncomeCategory>> addCategory(QString groupId, QString name) override;
    QCoro::Task<Result<SharedIncomeCategory>> renameCategory(QString categoryId, QString groupId, QString newName) override;
    QCoro::Task<Result<void>> deleteCategory(QString categoryId, QString groupId) override;
    QCoro::Task<QHash<QString, QString>> getCategoryNamesIncludingDeleted(QString groupId) override;

    // Whether the user owns the group or is one of its active owners or admins, by the group mirror.
    static bool mayManage(Database& database, const std::optional<QString>& userId, const QString& groupId);

private:
    // The backend client; without one (a container that never installed
    // it) every backend step fails with "No backend connection".
    BackendClient& remote() const;
    // Pulls the group's rows into the mirror and hides what vanished.
    QCoro::Task<void> refresh(const QString& groupId);
    static QList<SharedIncomeCategory> liveCategories(Database& database, const QString& groupId);
    QCoro::Task<void> upsertRemote(std::vector<Json> rows);

    ExpenseDatabase& _database;
    std::shared_ptr<BackendClient> _client;
};

}  // namespace quillet
