#pragma once

#include "features/shared_ledger/data/remote_page_reader.h"
#include "features/shared_ledger/domain/shared_income_repository.h"

#include <memory>
#include <optional>

namespace quillet {

class BackendClient;
class Database;
class ExpenseDatabase;

// The incomes of shared ledgers over `sync_shared_incomes` and the mirror
// `shared_incomes`. A read of a window pulls it in pages of 1000 (newest
// first, then by cloud id), mirrors the snapshot in one transaction, hides
// the window's clean rows the snapshot lacks in a second one, and answers
// from the mirror; nothing is answered from the mirror alone after a failed
// pull. Writes reach the backend first.
class SharedIncomeRepositoryImpl final : public SharedIncomeRepository {
public:
    static constexpr int kPageSize = RemotePageReader::kPageSize;

    SharedIncomeRepositoryImpl(ExpenseDatabase& database, std::shared_ptr<BackendClient> client);

    QCoro::Task<Result<QList<SharedIncome>>> getIncomes(QString groupId, std::optional<QDate> startDate = std::nullopt,
                                                        std::optional<QDate> endDate = std::nullopt) override;
    QCoro::Task<Result<std::optional<SharedIncome>>> getById(QString groupId, qint64 localId) override;
    QCoro::Task<Result<std::optional<SharedIncome>>> getByCloudId(QString cloudId, QString groupId) override;
    QCoro::Task<Result<qint64>> saveIncome(SharedIncome income) override;
    QCoro::Task<Result<qint64>> saveMovedIncome(SharedIncome income) override;
    QCoro::Task<Result<void>> deleteIncome(QString groupId, qint64 localId) override;
    QCoro::Task<QStringList> suggestSources(QString groupId, QString query) override;
    QCoro::Task<Result<bool>> hasAnyIncome(QString groupId) override;
    QCoro::Task<Result<std::optional<QDateTime>>> getEarliestIncomeDate(QString groupId) override;
    QCoro::Task<Result<int>> countByCategoryId(QString categoryId, QString groupId) override;

    // The mirror write of one record: by local id, else by group and cloud
    // id, else an insert that replaces a conflicting row of the same group.
    // None when another group's row holds the cloud id (the guard skips it).
    static std::optional<qint64> upsertLocal(Database& database, const SharedIncome& income);

private:
    // The backend client; without one (a container that never installed
    // it) every backend step fails with "No backend connection".
    BackendClient& remote() const;
    QCoro::Task<Result<qint64>> save(SharedIncome income, bool moved);

    ExpenseDatabase& _database;
    std::shared_ptr<BackendClient> _client;
};

}  // namespace quillet
