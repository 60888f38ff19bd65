#pragma once

#include "base/json_fwd.h"
#include "features/expense_image/domain/expense_attachment_store.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class BackendClient;
class Database;
class ExpenseDatabase;
class ExpenseImageSyncService;

// The photo memos of one shared group: kept on the backend in
// `sync_shared_expense_attachments` and mirrored into
// `shared_expense_attachments`. Reads refresh their scope from the backend
// when they can (a failed refresh is logged, the mirror answers); a refresh
// makes the scope an exact copy of the backend, deleted rows included.
// Writes go to the backend first and raise the shared-ledger write-failure
// text when it refuses.
class SharedExpenseAttachmentRepository : public ExpenseAttachmentStore {
public:
    // Rows of a refreshed scope written in one transaction.
    static constexpr int kRefreshRowsPerChunk = 500;
    // Memos of a whole-group read built between two event-loop turns.
    static constexpr int kReadRowsPerSlice = 4000;

    using Images = std::function<std::shared_ptr<ExpenseImageSyncService>()>;

    SharedExpenseAttachmentRepository(QString groupId, ExpenseDatabase& database, std::shared_ptr<BackendClient> client,
                                      Images images = {});

    QCoro::Task<QList<ExpenseAttachment>> getByExpense(QString expenseCloudId) override;
    QCoro::Task<Grouped> getAllActiveGrouped() override;
    QCoro::Task<ExpenseAttachment> insert(QString expenseCloudId, QString fileName) override;
    QCoro::Task<void> softDelete(ExpenseAttachment attachment) override;
    QCoro::Task<void> softDeleteByExpense(QString expenseCloudId) override;

    // Deletes the attachment's file and its thumbnail, only for a bare name
    // inside the receipts folder; any other name (a peer's path) deletes
    // nothing and is logged. Never throws.
    static void deleteLocalFiles(const std::optional<QString>& fileName);
    // The backend row of a new photo memo: a new random cloud id, the
    // creator (null while nobody is signed in), "memo", both stamps `nowUtc`.
    static Json newRemoteRow(const QString& groupId, const QString& expenseCloudId, const QString& fileName,
                             const std::optional<QString>& userId, const QString& nowUtc);

private:
    // The whole group, or one expense.
    QCoro::Task<void> refresh(std::optional<QString> expenseCloudId);
    // Removes the scope's rows whose cloud id is not kept, in one transaction.
    void removeVanished(Database& db, const std::optional<QString>& expenseCloudId, const QSet<QString>& kept);
    std::optional<QString> currentUserId() const;

    QString _groupId;
    ExpenseDatabase& _database;
    std::shared_ptr<BackendClient> _client;
    Images _images;
};

}  // namespace quillet
