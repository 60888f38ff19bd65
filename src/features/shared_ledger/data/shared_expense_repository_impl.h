#pragma once

#include "features/shared_ledger/data/remote_page_reader.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"

#include "base/json_fwd.h"

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class BackendClient;
class Database;
class ExpenseAttachmentStore;
class ExpenseDatabase;
class ExpenseImageSyncService;
class SharedActivityRepository;

// The expenses of shared groups: the backend table `sync_shared_expenses`
// is the authority, `shared_expenses` its mirror. Reads that refresh page
// the group's backend rows of a day window into the mirror and hide the
// window's rows the backend no longer has; writes go to the backend first
// and reach the mirror (always clean) only once accepted. Never throws.
class SharedExpenseRepositoryImpl : public SharedExpenseRepository {
public:
    struct Dependencies {
        ExpenseDatabase* database = nullptr;
        std::shared_ptr<BackendClient> client;
        std::shared_ptr<SharedActivityRepository> activity;
        // The image sync service for the clean-up after a delete; none: skipped.
        std::function<std::shared_ptr<ExpenseImageSyncService>()> images;
        // The group's photo-memo store for the clean-up; none: a store of its own.
        std::function<std::shared_ptr<ExpenseAttachmentStore>(const QString& groupId)> attachments;
        // What a refresh awaits between two chunks of its snapshot; none: one
        // turn of the event loop.
        std::function<QCoro::Task<void>()> betweenChunks;
    };

    // Rows of a refreshed snapshot written in one transaction.
    static constexpr int kRefreshRowsPerChunk = 500;

    explicit SharedExpenseRepositoryImpl(Dependencies dependencies);

    QCoro::Task<Result<qint64>> saveExpense(SharedExpense expense) override;
    QCoro::Task<Result<qint64>> saveMovedExpense(SharedExpense expense) override;
    QCoro::Task<Result<qint64>> saveInstallmentSeries(QList<SharedExpense> expenses) override;
    QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString groupId, qint64 localId) override;
    QCoro::Task<Result<std::optional<SharedExpense>>> getByCloudId(QString cloudId, QString groupId) override;
    QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString groupId, QDate start, QDate end,
                                                          bool refreshRemote = true) override;
    QCoro::Task<Result<QList<SharedExpense>>> getBudgetExpenses(QString groupId, QDate start, QDate end,
                                                                bool refreshRemote) override;
    QCoro::Task<Result<QList<BudgetSpendingEntry>>> getBudgetSpending(QString groupId, QDate start, QDate end,
                                                                      bool refreshRemote) override;
    QCoro::Task<std::optional<QString>> cloudIdForLocalId(qint64 localId) override;
    QCoro::Task<Result<void>> deleteExpense(QString groupId, qint64 localId,
                                            SharedDeleteActivity activity = SharedDeleteActivity::deleted) override;
    QCoro::Task<Result<int>> deleteInstallmentSeries(QString groupId, QString installmentGroupId) override;
    QCoro::Task<Result<int>> countByCategoryId(QString groupId, QString categoryId) override;
    QCoro::Task<Result<std::optional<QDateTime>>> getEarliestExpenseDate(QString groupId) override;

    // The bounds of a day window in ms: a day starts at its local midnight
    // and the window ends at the local midnight after `end`, not 86,400 s
    // after the end day's midnight (a 25-hour day would lose its last hour).
    static qint64 startBoundOf(const QDate& start);
    static qint64 endBoundOf(const QDate& end);
    // The paged read of a window: the group's rows (deleted ones too) in
    // the bounds that are given, newest first, then by cloud id.
    static RemotePageReader::QueryOfPage windowQuery(BackendClient* client, QString groupId, std::optional<qint64> startMs,
                                                     std::optional<qint64> endMs);

private:
    QCoro::Task<std::shared_ptr<Database>> database();
    BackendClient& client() const;
    std::optional<QString> currentUserId() const;
    QCoro::Task<std::optional<Json>> remoteRowByCloudId(QString groupId, QString cloudId);
    QCoro::Task<void> refreshWindow(QString groupId, std::optional<qint64> startMs, std::optional<qint64> endMs);
    QCoro::Task<void> betweenChunks();
    // Tells refreshes under way that this device wrote the row itself.
    static void noteMirrorWrite(const std::optional<QString>& cloudId);
    // The window's live rows after an optional refresh, as `read` gives
    // them from the mirror (whole records, budget fields, or spending).
    template <typename Rows>
    QCoro::Task<Result<Rows>> readWindow(QString groupId, QDate start, QDate end, bool refreshRemote,
                                         Rows (*read)(Database&, const QString&, std::optional<qint64>, qint64));
    QCoro::Task<bool> isCategoryActive(QString groupId, QString categoryId);
    // The failure text of a remote-editable check, none when it may be written.
    QCoro::Task<std::optional<QString>> remoteEditFailure(SharedExpense expense);
    QCoro::Task<Result<qint64>> save(SharedExpense expense, bool move);
    QCoro::Task<void> cleanUpAfterDelete(QString groupId, QString cloudId, std::optional<QString> storedImagePath);

    Dependencies _dependencies;
};

}  // namespace quillet
