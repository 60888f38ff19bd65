/*
 * Keeps photo memos in a local SQL table and passes each change on to the row push, the image
 * files and the image sync. Reads skip rows with a deletion time, because a delete only marks the
 * row. Writes finish in the database first and start the other work afterwards, so a database
 * error sends nothing and removes no file. The coroutine methods never suspend; the deleting ones
 * only wrap the plain functions that do the work.
 */
#include "features/expense_image/data/expense_attachment_data_source.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/now_instant.h"
#include "data/expense_schema.h"
#include "data/row_push_target.h"
#include "features/expense_image/data/expense_image_cleanup.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "features/sync/data/sync_push_service.h"

#include <QUuid>

namespace quillet {

namespace {

const QString kExpenseAttachmentDataSourceTable = QStringLiteral("expense_attachments");
const QString kAttachmentTag = QStringLiteral("ExpenseAttachment");

QList<ExpenseAttachment> readAll(Database& database, const QString& sql, const QVariantList& values) {
    // The statement is reused between calls with the same SQL text, so the values are bound afresh
    // each time.
    CachedStatement statement = database.cached(sql);
    statement->bindAll(values);
    QList<ExpenseAttachment> attachments;
    while (statement->step()) attachments.append(ExpenseAttachment::fromMap(statement->row()));
    return attachments;
}

}  // namespace

ExpenseAttachmentDataSource::ExpenseAttachmentDataSource(ExpenseStoreContext context) : _context(std::move(context)) {}

QList<ExpenseAttachment> ExpenseAttachmentDataSource::liveAttachmentsOf(const QString& expenseCloudId) {
    // The temporary database handle lives until the end of this full expression, and readAll
    // returns finished copies, so nothing refers to the handle afterwards.
    return readAll(*_context.openDatabase(),
                   QStringLiteral("SELECT * FROM expense_attachments WHERE expense_cloud_id = ? AND deleted_at IS NULL "
                                  "ORDER BY created_at ASC"),
                   {expenseCloudId});
}

QCoro::Task<QList<ExpenseAttachment>> ExpenseAttachmentDataSource::getByExpense(QString expenseCloudId) {
    co_return liveAttachmentsOf(expenseCloudId);
}

QCoro::Task<ExpenseAttachmentStore::Grouped> ExpenseAttachmentDataSource::getAllActiveGrouped() {
    const std::shared_ptr<Database> db = _context.openDatabase();
    Grouped grouped;
    // Selecting from a missing table would raise an error, so its presence is looked up first.
    if (!db->queryFirst(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='expense_attachments' LIMIT 1")))
        co_return grouped;
    const QList<ExpenseAttachment> all =
        readAll(*db, QStringLiteral("SELECT * FROM expense_attachments WHERE deleted_at IS NULL ORDER BY created_at ASC"), {});
    for (const ExpenseAttachment& attachment : all) {
        // Rows arrive oldest first and a new group goes to the end, so groups are ordered by their
        // oldest attachment. Rows 1 of A, 2 of B and 3 of A give A with 1 and 3, then B with 2.
        auto group = std::find_if(grouped.begin(), grouped.end(),
                                  [&](const auto& entry) { return entry.first == attachment.expenseCloudId; });
        if (group == grouped.end()) grouped.emplace_back(attachment.expenseCloudId, QList<ExpenseAttachment>{attachment});
        else group->second.append(attachment);
    }
    co_return grouped;
}

QCoro::Task<ExpenseAttachment> ExpenseAttachmentDataSource::insert(QString expenseCloudId, QString fileName) {
    const std::shared_ptr<Database> db = _context.openDatabase();
    const QString now = nowInstant().toIso8601();
    ExpenseAttachment attachment;
    // The same id is also stored as cloud_id below. softDeleteNow relies on this when it uses the
    // id for both the local row and the cloud.
    attachment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    attachment.expenseCloudId = expenseCloudId;
    attachment.fileName = fileName;
    // This one row is stored, pushed and turned into the result, so the caller gets the same
    // timestamps and id as the database.
    Row row = attachment.toMap();
    row.set(QStringLiteral("created_at"), now);
    row.set(QStringLiteral("updated_at"), now);
    row.set(QStringLiteral("cloud_id"), attachment.id);
    // Dirty until the push took it, so a push lost with the process is sent
    // by the next synchronisation.
    row.set(QStringLiteral("is_dirty"), 1);
    db->insert(kExpenseAttachmentDataSourceTable, row);
    // Without a push target the row simply stays dirty.
    if (RowPushTarget* target = _context.push()) target->pushRow(kExpenseAttachmentDataSourceTable, row);
    if (const auto images = _context.images()) fireAndForget(images->kick(), kAttachmentTag);
    co_return ExpenseAttachment::fromMap(row);
}

void ExpenseAttachmentDataSource::softDeleteNow(const ExpenseAttachment& attachment) {
    const std::shared_ptr<Database> db = _context.openDatabase();
    const QString now = nowInstant().toIso8601();
    // The deletion mark and its queue entry are committed together: a failure between them undoes
    // both, so no row is marked deleted without its deletion being queued.
    db->transaction([&] {
        // The values are bound in order: the same instant for deleted_at and updated_at, then the
        // id once as cloud_id and once to find the row.
        db->execute(QStringLiteral("UPDATE expense_attachments SET deleted_at = ?, updated_at = ?, cloud_id = ? "
                                   "WHERE id = ? AND deleted_at IS NULL"),
                    {now, now, attachment.id, attachment.id});
        // Queued with the delete itself; the push removes it once sent.
        ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
        SyncPushService::recordPendingDeleteRow(*db, QStringLiteral("sync_expense_attachments"), attachment.id);
    });
    // Runs after the commit, so a rolled-back delete is not pushed.
    if (RowPushTarget* target = _context.push()) target->pushDelete(kExpenseAttachmentDataSourceTable, attachment.id, attachment.id);
    if (attachment.fileName && !attachment.fileName->isEmpty()) {
        // The row is already deleted at this point, so a file that cannot be removed is only
        // logged and the cloud image removal below still runs.
        try {
            ExpenseImageCleanup::deleteFiles(*attachment.fileName);
        } catch (const std::exception& error) {
            log::warning(kAttachmentTag, QStringLiteral("로컬 파일 정리 실패: ") + QString::fromUtf8(error.what()));
        }
    }
    if (const auto images = _context.images()) fireAndForget(images->deleteCloudImage(attachment.id), kAttachmentTag);
}

QCoro::Task<void> ExpenseAttachmentDataSource::softDelete(ExpenseAttachment attachment) {
    softDeleteNow(attachment);
    co_return;
}

void ExpenseAttachmentDataSource::softDeleteAllOf(const QString& expenseCloudId) {
    // The list is read in full before the first delete, so no query is still stepping through the
    // table being changed. Each attachment has its own transaction: if the third of five raises an
    // error, the first two stay deleted.
    for (const ExpenseAttachment& attachment : liveAttachmentsOf(expenseCloudId)) softDeleteNow(attachment);
}

QCoro::Task<void> ExpenseAttachmentDataSource::softDeleteByExpense(QString expenseCloudId) {
    softDeleteAllOf(expenseCloudId);
    co_return;
}

}  // namespace quillet
