// The write side of ExpenseDataSource.
#include "features/expense/data/expense_data_source.h"

#include "base/error.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/database/worker_connection.h"
#include "core/time/now_instant.h"
#include "data/expense_schema.h"
#include "data/row_push_target.h"
#include "features/expense/data/expense_insert_statement.h"
#include "features/expense_image/data/expense_attachment_data_source.h"
#include "features/expense_image/data/expense_image_cleanup.h"
#include "models/expense_image_path_helper.h"
#include "features/receipt/data/image_storage_service.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "features/sync/data/sync_push_service.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

const QString kExpenseDataSourceWritesTable = QStringLiteral("expenses");
const QString kExpenseDataSourceWritesCloudTable = QStringLiteral("sync_expenses");
const QString kImagePath = QStringLiteral("imagePath");
const QString kCloudId = QStringLiteral("cloud_id");
// The largest IN list sent at once.
constexpr int kIdsPerStatement = 500;

// The 36-character hyphenated form, without the braces QUuid adds by default.
QString newCloudId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Tells a missing value from an empty one: a NULL column gives nullopt, while an empty text comes
// back as an empty string. Callers that treat both as "no picture" therefore test isEmpty() as
// well.
std::optional<QString> textOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

// The stored cloud id when there is one (an empty text counts), else a new one.
QString keptCloudId(const QVariant& stored) { return textOf(stored).value_or(newCloudId()); }

// Call this after the picture name is settled and before the row is stored or pushed. A cloud id
// already in the row is kept, so a record that comes back keeps its identity; is_dirty = 1 marks
// the row as not yet synchronised.
void stampNew(Row& row, const QString& now) {
    row.set(QStringLiteral("created_at"), now);
    row.set(QStringLiteral("updated_at"), now);
    if (row.isNull(kCloudId)) row.set(kCloudId, newCloudId());
    row.set(QStringLiteral("is_dirty"), 1);
}

// placeholders(3) gives "?,?,?" and placeholders(0) gives an empty text, so callers skip empty
// lists before building an IN clause.
QString placeholders(int count) {
    QStringList marks;
    for (int i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// A stored receipt name from outside the receipts folder becomes the name of
// a managed copy; anything else (or a failed copy) stays as it is.
QCoro::Task<std::optional<QString>> managedImageName(std::optional<QString> storedName) {
    // The disk is asked last, so a null, empty or already managed name costs no file access. A
    // path that no longer leads to a file is kept as it is.
    if (!storedName || storedName->isEmpty() || ExpenseImagePathHelper::isManaged(*storedName) || !QFileInfo(*storedName).isFile())
        co_return storedName;
    // A copy can fail by an unsuccessful Result or by an exception. Both fall through to the old
    // name, so a failed copy does not stop the expense from being saved.
    try {
        const Result<QString> copy = co_await ImageStorageService::copyImage(*storedName);
        if (copy.isSuccess()) co_return ExpenseImagePathHelper::toRelative(copy.value());
    } catch (const std::exception& error) {
        log::warning(QStringLiteral("ExpenseImage"), QStringLiteral("관리 사본 생성 실패: ") + QString::fromUtf8(error.what()));
    }
    co_return storedName;
}

}  // namespace

// Works on the caller's row through a reference held across the co_await, so the row must live
// until this task is awaited to its end. The column is written only when the name changed, which
// leaves a row without a picture as it was.
QCoro::Task<void> ExpenseDataSource::ensureManagedImage(Row& row) {
    const std::optional<QString> path = textOf(row.value(kImagePath));
    const std::optional<QString> managed = co_await managedImageName(path);
    if (managed != path) row.set(kImagePath, nullable(managed));
}

// Starts the upload without waiting for it; with no image service configured this does nothing.
void ExpenseDataSource::kickImageUpload() {
    if (const auto images = _dependencies.images()) fireAndForget(images->kick(), QStringLiteral("ExpenseImage"));
}

// The row must already carry its new local id, as insertRow leaves it.
void ExpenseDataSource::publishRow(const Row& row) {
    if (RowPushTarget* target = _dependencies.push()) target->pushRow(kExpenseDataSourceWritesTable, row);
    if (!row.isNull(kImagePath)) kickImageUpload();
}

// Reads the rows back instead of pushing what the caller had in hand, so the push carries the
// columns as stored. Ids deleted in the meantime drop out. The query has no ORDER BY, so rows need
// not arrive in the order of `ids`.
void ExpenseDataSource::pushStoredRows(Database& database, const QList<qint64>& ids) {
    RowPushTarget* target = _dependencies.push();
    if (!target || ids.isEmpty()) return;
    // 1,200 ids go out as statements of 500, 500 and 200, since mid() stops at the end of the
    // list.
    for (int from = 0; from < ids.size(); from += kIdsPerStatement) {
        const QList<qint64> chunk = ids.mid(from, kIdsPerStatement);
        QVariantList values;
        for (qint64 id : chunk) values << id;
        for (const Row& row : database.query(QStringLiteral("SELECT * FROM expenses WHERE id IN (") + placeholders(int(chunk.size())) +
                                                 QStringLiteral(") AND deleted_at IS NULL"),
                                             values))
            target->pushRow(kExpenseDataSourceWritesTable, row);
    }
}

// Builds the row without storing it. The id is dropped so that the database assigns one, and the
// picture is copied before the row is stamped and handed back.
QCoro::Task<Row> ExpenseDataSource::newRow(Expense expense, QString now) {
    Row row = expense.toMap();
    row.remove(QStringLiteral("id"));
    co_await ensureManagedImage(row);
    stampNew(row, now);
    co_return row;
}

// Stores the row but pushes nothing; insert() does that with the returned row. The connection is
// fetched after the await, so it is not held while a picture is being copied.
QCoro::Task<Row> ExpenseDataSource::insertRow(Expense expense) {
    Row row = co_await newRow(std::move(expense), nowInstant().toIso8601());
    const std::shared_ptr<Database> db = database();
    const qint64 id = db->insert(kExpenseDataSourceWritesTable, row);
    row.set(QStringLiteral("id"), id);
    co_return row;
}

QCoro::Task<qint64> ExpenseDataSource::insert(Expense expense) {
    const Row row = co_await insertRow(std::move(expense));
    publishRow(row);
    co_return row.value(QStringLiteral("id")).toLongLong();
}

// Answers the number of rows changed, with 0 for an expense without an id, an unknown one or a
// deleted one. The stored picture and cloud id are read first, because they decide whether a copy
// is made and which cloud picture is touched afterwards.
QCoro::Task<int> ExpenseDataSource::update(Expense expense) {
    if (!expense.id) co_return 0;
    const qint64 id = *expense.id;
    std::shared_ptr<Database> db = database();
    const std::optional<Row> stored =
        db->queryFirst(QStringLiteral("SELECT cloud_id, imagePath FROM expenses WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {id});
    // A deleted expense stays deleted and unchanged: an edit made on a stale
    // screen must not rewrite what the deletion left.
    if (!stored) co_return 0;
    // Brought to the relative form so that it can be compared with the incoming name.
    const std::optional<QString> oldImage = ExpenseImagePathHelper::toRelative(textOf(stored->value(kImagePath)));

    Row row = expense.toMap();
    // The stored creation time stays (an Expense built on a screen may have none).
    row.remove(QStringLiteral("created_at"));
    // Only a newly chosen picture is copied in: a path the row already holds
    // is never read from outside the receipts folder.
    if (textOf(row.value(kImagePath)) != oldImage) co_await ensureManagedImage(row);
    const std::optional<QString> newImage = textOf(row.value(kImagePath));
    const bool imageChanged = newImage != oldImage;

    // The await above may have let other work run, so the connection is asked for again instead of
    // reusing the earlier one.
    db = database();
    // The stored cloud id wins over the one in the given expense. A row that had none gets one
    // here, and the same text serves the UPDATE and the cloud picture calls below.
    const QString cloudId = keptCloudId(stored->value(kCloudId));
    row.set(QStringLiteral("updated_at"), nowInstant().toIso8601());
    row.set(kCloudId, cloudId);
    row.set(QStringLiteral("is_dirty"), 1);
    // Both times describe the previous picture; left in place they would be taken as the state of
    // the new one.
    if (imageChanged) {
        row.set(QStringLiteral("image_uploaded_at"), QVariant());
        row.set(QStringLiteral("image_purged_at"), QVariant());
    }
    // The deletion check is repeated because the expense may have been deleted while the picture
    // was being copied. In that case nothing is changed, pushed or cleaned up.
    const int changed = db->update(kExpenseDataSourceWritesTable, row, QStringLiteral("id = ? AND deleted_at IS NULL"), {id});
    if (changed == 0) co_return 0;

    // The written row is read back because `row` lacks columns such as created_at, which was
    // removed above.
    if (const std::optional<Row> written = db->queryFirst(QStringLiteral("SELECT * FROM expenses WHERE id = ? AND deleted_at IS NULL"), {id}))
        if (RowPushTarget* target = _dependencies.push()) target->pushRow(kExpenseDataSourceWritesTable, *written);
    if (imageChanged) {
        // Runs after the UPDATE, when this row no longer names the old picture.
        ExpenseImageCleanup::deleteIfOrphaned(*db, oldImage);
        const bool hadImage = oldImage && !oldImage->isEmpty();
        // From a.jpg to b.jpg the cloud picture is replaced, from none to b.jpg the normal upload
        // is started, and from a.jpg to none the cloud picture is removed.
        if (const auto images = _dependencies.images()) {
            if (newImage) {
                if (hadImage) fireAndForget(images->replaceCloudImage(cloudId), QStringLiteral("ExpenseImage"));
                else fireAndForget(images->kick(), QStringLiteral("ExpenseImage"));
            } else if (hadImage) {
                fireAndForget(images->removeCloudImage(cloudId), QStringLiteral("ExpenseImage"));
            }
        }
    }
    co_return changed;
}

// A soft delete: the row stays with deleted_at set. The lookup does not filter on deleted_at, so a
// second call for the same id still records the tombstone and pushes the delete, but answers 0
// because the UPDATE matches no row.
int ExpenseDataSource::remove(qint64 id) {
    const std::shared_ptr<Database> db = database();
    const QString now = nowInstant().toIso8601();
    const std::optional<Row> stored = db->queryFirst(QStringLiteral("SELECT cloud_id, imagePath FROM expenses WHERE id = ? LIMIT 1"), {id});
    if (!stored) return 0;
    // The row, the tombstone, the push and the attachments must all name the same cloud id, so it
    // is settled once here and written back by the UPDATE.
    const QString cloudId = keptCloudId(stored->value(kCloudId));
    const std::optional<QString> image = textOf(stored->value(kImagePath));
    int changed = 0;
    db->transaction([&] {
        changed = db->execute(QStringLiteral("UPDATE expenses SET deleted_at = ?, cloud_id = ?, updated_at = ? "
                                             "WHERE id = ? AND deleted_at IS NULL"),
                              {now, cloudId, now, id});
        // The tombstone lands with the deletion; the push clears it once the
        // backend took it, and the next synchronisation retries it otherwise.
        ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
        SyncPushService::recordPendingDeleteRow(*db, kExpenseDataSourceWritesCloudTable, cloudId);
    });
    // Comes after the transaction, so the push finds the deletion and its tombstone already
    // stored.
    if (RowPushTarget* target = _dependencies.push()) target->pushDelete(kExpenseDataSourceWritesTable, QString::number(id), cloudId);
    ExpenseImageCleanup::deleteIfOrphaned(*db, image);
    const auto images = _dependencies.images();
    if (images && image && !image->isEmpty()) fireAndForget(images->deleteCloudImage(cloudId), QStringLiteral("ExpenseImage"));
    // Attachments are found by the expense's cloud id. The expense itself is already deleted at
    // this point, so a failure here is logged and the count is still returned.
    try {
        ExpenseAttachmentDataSource(_dependencies).softDeleteAllOf(cloudId);
    } catch (const std::exception& error) {
        log::warning(QStringLiteral("ExpenseAttachment"), QStringLiteral("삭제 캐스케이드 실패: ") + QString::fromUtf8(error.what()));
    }
    return changed;
}

// Works in three stages: pictures are copied and cloud ids chosen, then one transaction stores the
// records, then the rows are pushed. storedImages, cloudIds and ids run parallel to `expenses`, so
// index i means the same record in each of them.
QCoro::Task<QList<qint64>> ExpenseDataSource::insertAll(QList<Expense> expenses, InsertAllOptions options) {
    if (expenses.isEmpty()) co_return {};
    // One time for the whole batch, used for the stored rows and again for the pushed ones so that
    // the two agree.
    const QString now = nowInstant().toIso8601();
    QVariantList returningCloudIds;
    // Per record, what the row-map insert would have set: the receipt's
    // stored name (copied in first) and the cloud id (kept, or a new one).
    QList<std::optional<QString>> storedImages;
    QStringList cloudIds;
    storedImages.reserve(expenses.size());
    cloudIds.reserve(expenses.size());
    for (const Expense& expense : std::as_const(expenses)) {
        // Records that arrive with a cloud id may have been deleted earlier; these ids are
        // collected to clear their tombstones.
        if (expense.cloudId && !expense.cloudId->isEmpty()) returningCloudIds << *expense.cloudId;
        std::optional<QString> image = ExpenseImagePathHelper::toRelative(expense.imagePath);
        if (image) image = co_await managedImageName(std::move(image));
        storedImages.append(std::move(image));
        // A missing cloud id gets a new one, while an empty text is kept as given, the same rule
        // stampNew follows.
        cloudIds.append(expense.cloudId ? *expense.cloudId : newCloudId());
    }
    // Copies are made before the transaction, so it holds only the inserts.
    const std::shared_ptr<Database> db = database();
    QList<qint64> ids;
    // Touches nothing but the lists above and the connection it is given.
    std::function<void(Database&)> store = [&](Database& connection) {
        connection.transaction(
            [&] {
                // A tombstone left waiting for one of these ids would let a later synchronisation
                // delete the expense just stored again. Removing it in the same transaction ties
                // it to the insert.
                if (!returningCloudIds.isEmpty()) {
                    ExpenseSchema::create(connection, ExpenseSchema::pendingDeletes());
                    for (int from = 0; from < returningCloudIds.size(); from += kIdsPerStatement) {
                        const QVariantList chunk = returningCloudIds.mid(from, kIdsPerStatement);
                        connection.execute(
                            QStringLiteral("DELETE FROM pending_deletes WHERE cloud_table = 'sync_expenses' AND cloud_id IN (") +
                                placeholders(int(chunk.size())) + QLatin1Char(')'),
                            chunk);
                    }
                }
                ids = ExpenseInsertStatement(connection, now).insertAll(expenses, storedImages, cloudIds);
            });
    };
    // The lambda refers to locals of this coroutine. Awaiting the worker keeps them alive while it
    // runs, and `ids` is read only after it has finished.
    if (options.offTheWindow)
        co_await WorkerConnection::run(db, store, WorkerConnection::PageCache::standard);
    else
        store(*db);
    // Leaves before the upload kick too, so a caller that skips the push has to see to the
    // pictures as well.
    if (options.skipPush) co_return ids;
    const bool anyImage = std::any_of(storedImages.cbegin(), storedImages.cend(),
                                      [](const std::optional<QString>& image) { return image.has_value(); });
    RowPushTarget* target = _dependencies.push();
    std::vector<QCoro::Task<void>> awaited;
    if (target) {
        for (qsizetype i = 0; i < expenses.size(); ++i) {
            // The pushed row is the row-map insert's, as the backend has always had it.
            Row row = expenses[i].toMap();
            row.remove(QStringLiteral("id"));
            // Differs only where a managed copy was made; the pushed row must name that copy, as
            // the stored one does.
            if (storedImages[i] != ExpenseImagePathHelper::toRelative(expenses[i].imagePath))
                row.set(kImagePath, nullable(storedImages[i]));
            // Must come before stampNew, which would otherwise make up a second cloud id and leave
            // the backend with another identity than the local row.
            if (!expenses[i].cloudId) row.set(kCloudId, cloudIds[i]);
            stampNew(row, now);
            row.append(QStringLiteral("id"), ids[i]);
            if (options.awaitSyncPush) awaited.push_back(target->pushRowAwaited(kExpenseDataSourceWritesTable, row));
            else target->pushRow(kExpenseDataSourceWritesTable, row);
        }
    }
    // The pushes started together above; waiting in turn only collects them.
    for (QCoro::Task<void>& push : awaited) co_await std::move(push);
    if (anyImage) kickImageUpload();
    co_return ids;
}

// Changes one expense and adds others in a single transaction, then pushes them together. Answers
// the ids of the added ones in the order of `created`; the updated id is not among them.
QList<qint64> ExpenseDataSource::updateAndInsertAll(const Expense& updated, const QList<Expense>& created) {
    if (!updated.id) throw Error(QStringLiteral("updateAndInsertAll: 업데이트 대상 지출에 id가 없습니다"));
    const qint64 id = *updated.id;
    const std::shared_ptr<Database> db = database();
    const QString now = nowInstant().toIso8601();
    QList<qint64> ids;
    db->transaction([&] {
        Row row = updated.toMap();
        row.remove(QStringLiteral("created_at"));
        row.set(QStringLiteral("updated_at"), now);
        // Overwrites whatever cloud id `updated` carries with the stored one, or a new one if the
        // row has none.
        row.set(kCloudId, keptCloudId(db->queryValue(QStringLiteral("SELECT cloud_id FROM expenses WHERE id = ? LIMIT 1"), {id})));
        row.set(QStringLiteral("is_dirty"), 1);
        // A missing or deleted target throws before the loop below, so no new expense is added
        // without its update.
        if (db->update(kExpenseDataSourceWritesTable, row, QStringLiteral("id = ? AND deleted_at IS NULL"), {id}) == 0)
            throw Error(QStringLiteral("updateAndInsertAll: 대상 행 없음 (id=") + QString::number(id) + QLatin1Char(')'));
        for (const Expense& expense : created) {
            Row added = expense.toMap();
            added.remove(QStringLiteral("id"));
            stampNew(added, now);
            ids.append(db->insert(kExpenseDataSourceWritesTable, added));
        }
    });
    // With id 7 updated and 8 and 9 added, the rows 7, 8 and 9 are read back and pushed.
    pushStoredRows(*db, QList<qint64>{id} + ids);
    return ids;
}

// Answers 0 without writing when the expense is missing or deleted, or has a null or empty picture
// name.
int ExpenseDataSource::removeImage(qint64 id) {
    const std::shared_ptr<Database> db = database();
    const std::optional<Row> stored =
        db->queryFirst(QStringLiteral("SELECT cloud_id, imagePath FROM expenses WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {id});
    const std::optional<QString> image = stored ? textOf(stored->value(kImagePath)) : std::nullopt;
    if (!image || image->isEmpty()) return 0;
    const QString cloudId = keptCloudId(stored->value(kCloudId));
    // The upload and purge times go with the picture they describe. The cloud id is written too,
    // so a row that had none keeps the id used for the cloud removal below.
    const int changed = db->execute(
        QStringLiteral("UPDATE expenses SET imagePath = NULL, image_uploaded_at = NULL, image_purged_at = NULL, cloud_id = ?, "
                       "is_dirty = 1, updated_at = ? WHERE id = ? AND deleted_at IS NULL"),
        {cloudId, nowInstant().toIso8601(), id});
    if (changed == 0) return 0;
    pushStoredRows(*db, {id});
    // The name was read before the UPDATE cleared it, which is why the cleanup still knows which
    // file to look at.
    ExpenseImageCleanup::deleteIfOrphaned(*db, image);
    if (const auto images = _dependencies.images()) fireAndForget(images->removeCloudImage(cloudId), QStringLiteral("ExpenseImage"));
    return changed;
}

}  // namespace quillet
