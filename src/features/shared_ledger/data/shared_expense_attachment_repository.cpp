/*
 * Keeps one group's photo memos in step between a backend table and a local SQLite mirror. Reads
 * pull the backend rows, write them into the mirror in chunks, remove what has vanished, and then
 * answer from the mirror even if the pull failed. Writes change the backend first, then note the
 * cloud id in a refresh journal and change the mirror, so a refresh running meanwhile neither
 * overwrites nor removes the newer row. Long loops give turns to the event loop, and a refresh
 * asks for the database again after each of them.
 */
#include "features/shared_ledger/data/shared_expense_attachment_repository.h"

#include "base/error.h"
#include "base/fire_and_forget.h"
#include "base/json.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "core/utils/event_loop_turn.h"
#include "data/expense_database.h"
#include "features/expense_image/data/expense_image_cleanup.h"
#include "features/shared_ledger/data/mirror_refresh_journal.h"
#include "features/shared_ledger/data/remote_page_reader.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "features/sync/data/sync_merge_sql.h"
#include "models/row_values.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/table_query.h"

#include <QUuid>

#include <array>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kSharedAttachmentTag = QStringLiteral("SharedAttachment");
const QString kSharedAttachmentTable = QStringLiteral("sync_shared_expense_attachments");
const QString kSharedAttachmentMirrorTable = QStringLiteral("shared_expense_attachments");
// Names the same twelve columns as the mirror list below. A column missing here would look absent
// in each row and be mirrored as empty or with its default.
const QString kSharedAttachmentReadColumns = QStringLiteral(
    "cloud_id, group_id, expense_cloud_id, created_by_user_id, type, file_name, image_uploaded_at, image_purged_at, "
    "deleted_at, source_device, created_at, updated_at");
// The order of this list fixes both the column names in the replace statement and the values of a
// mirror row, so the two match by position.
const QStringList kSharedAttachmentMirrorColumns{
    QStringLiteral("cloud_id"),          QStringLiteral("group_id"),          QStringLiteral("expense_cloud_id"),
    QStringLiteral("created_by_user_id"), QStringLiteral("type"),             QStringLiteral("file_name"),
    QStringLiteral("image_uploaded_at"), QStringLiteral("image_purged_at"),   QStringLiteral("deleted_at"),
    QStringLiteral("source_device"),     QStringLiteral("created_at"),        QStringLiteral("updated_at")};

// An absent key and an explicit null both give an invalid QVariant, which lets the caller put in a
// default. Booleans, arrays and objects are kept as their JSON text, so true becomes the text
// "true".
QVariant attachmentValue(const Json& row, const QString& column) {
    const auto it = row.find(toStd(column));
    if (it == row.end() || it->is_null()) return {};
    if (it->is_string()) return jsonString(*it);
    // The integer test must come first: is_number() is also true for integers, which would then be
    // stored as doubles.
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_number()) return it->get<double>();
    return QString::fromStdString(it->dump());
}

// The mirror row of a backend row, with the store's group and the defaults
// of the columns a row may lack.
Row attachmentMirrorRow(const QString& groupId, const Json& remote) {
    Row row;
    row.reserve(int(kSharedAttachmentMirrorColumns.size()));
    for (const QString& column : kSharedAttachmentMirrorColumns) {
        QVariant value = attachmentValue(remote, column);
        if (!value.isValid()) {
            // Only these three columns have a default. A row with "type": null gets "memo", while
            // an empty string is a valid QVariant and stays.
            if (column == QLatin1String("group_id")) value = groupId;
            else if (column == QLatin1String("type")) value = QStringLiteral("memo");
            else if (column == QLatin1String("source_device")) value = QStringLiteral("desktop");
        }
        row.append(column, value);
    }
    return row;
}

ExpenseAttachment attachmentOfRow(const Row& row) { return ExpenseAttachment::fromMap(row); }

// The mirror's memos a query selects, by type off the connection's cached
// statement with the rules of ExpenseAttachment::fromMap (a group reads
// tens of thousands here, right after its refresh).
const QString kSharedAttachmentReadSql = QStringLiteral(
    "SELECT cloud_id, expense_cloud_id, type, file_name, group_id, image_uploaded_at, image_purged_at, created_at, updated_at "
    "FROM shared_expense_attachments WHERE ");

// A NULL, a number or a blob gives none; only a column that really holds text is read.
std::optional<QString> textAt(const Statement& read, int index) {
    if (read.columnType(index) != Statement::ColumnType::Text) return std::nullopt;
    return read.columnText(index);
}

// The texts of one row of kSharedAttachmentReadSql, none where the column
// holds no text.
using AttachmentTexts = std::array<std::optional<QString>, 9>;

// Runs the shared SELECT with the condition appended as SQL, so the condition must be fixed text
// with placeholders and the data must come through the values. It may also carry the ORDER BY.
// Columns are read by index, so the SELECT list and the nine array slots must change together.
// Each row is handed over while the statement is still open.
template <typename Use>
void readAttachmentTexts(Database& db, const QString& condition, const QVariantList& values, Use use) {
    CachedStatement read = db.cached(kSharedAttachmentReadSql + condition);
    read->bindAll(values);
    while (read->step()) {
        AttachmentTexts texts;
        for (int i = 0; i < int(texts.size()); ++i) texts[size_t(i)] = textAt(*read, i);
        use(std::move(texts));
    }
    read->reset();
}

// Moves the texts out of the array, so one array can be turned into an attachment only once.
ExpenseAttachment attachmentOfTexts(AttachmentTexts& texts) {
    // The id is the one required text. A single row without it throws and ends the whole read.
    if (!texts[0]) throw RecordFormatError(QStringLiteral("expense attachment without id"));
    const auto timeOf = [](const std::optional<QString>& text) {
        return text ? Instant::parse(*text) : std::nullopt;
    };
    ExpenseAttachment attachment;
    attachment.id = std::move(*texts[0]);
    // A missing expense id becomes an empty string and a missing type "memo", whereas the file
    // name and group id stay unset.
    attachment.expenseCloudId = std::move(texts[1]).value_or(QString());
    attachment.type = std::move(texts[2]).value_or(QStringLiteral("memo"));
    attachment.fileName = std::move(texts[3]);
    attachment.groupId = std::move(texts[4]);
    attachment.imageUploadedAt = timeOf(texts[5]);
    attachment.imagePurgedAt = timeOf(texts[6]);
    attachment.createdAt = timeOf(texts[7]);
    attachment.updatedAt = timeOf(texts[8]);
    return attachment;
}

template <typename Use>
void readAttachments(Database& db, const QString& condition, const QVariantList& values, Use use) {
    // The lambda takes its own copy of the row's texts because building the attachment empties
    // them.
    readAttachmentTexts(db, condition, values, [&](AttachmentTexts texts) { use(attachmentOfTexts(texts)); });
}

// Replaces the row of the same group and cloud id.
QString attachmentReplaceSql() {
    // Builds one question mark per mirror column. OR REPLACE removes the conflicting row and
    // inserts a new one, so a table column left out of the list would fall back to its default at
    // each refresh.
    QStringList marks;
    for (qsizetype i = 0; i < kSharedAttachmentMirrorColumns.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT OR REPLACE INTO shared_expense_attachments (") + kSharedAttachmentMirrorColumns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

}  // namespace

SharedExpenseAttachmentRepository::SharedExpenseAttachmentRepository(QString groupId, ExpenseDatabase& database,
                                                                     std::shared_ptr<BackendClient> client, Images images)
    : _groupId(std::move(groupId)), _database(database), _client(std::move(client)), _images(std::move(images)) {}

// No client, nobody signed in, an empty id and an exception all answer none. An insert then still
// goes ahead, with a null creator.
std::optional<QString> SharedExpenseAttachmentRepository::currentUserId() const {
    try {
        const std::optional<AuthUser> user = _client ? _client->auth().currentUser() : std::nullopt;
        if (!user || user->id.isEmpty()) return std::nullopt;
        return user->id;
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<void> SharedExpenseAttachmentRepository::refresh(std::optional<QString> expenseCloudId) {
    // Both reading methods catch this, log it and answer from the mirror.
    if (!_client) throw Error(QStringLiteral("Backend client is not ready"));
    // Open before the first page: a memo this device adds or deletes meanwhile
    // is newer than the snapshot.
    const MirrorRefreshJournal::Written writtenMeanwhile = MirrorRefreshJournal::of(kSharedAttachmentMirrorTable).open();
    // The raw pointer lives only as long as the repository holds its client, and the group id
    // member is read after suspensions too, so the repository must outlive a running refresh.
    BackendClient* client = _client.get();
    const QString groupId = _groupId;
    // Named before the co_await: g++ 12 destroys a temporary lambda of a
    // co_await expression twice.
    RemotePageReader::QueryOfPage pageQuery = [client, groupId, expenseCloudId] {
        TableQuery query = client->from(kSharedAttachmentTable);
        // There is no filter on deleted_at: rows deleted on another device must arrive with their
        // stamp, so that the mirror hides them as well.
        query.select(kSharedAttachmentReadColumns).eq(QStringLiteral("group_id"), toStd(groupId));
        if (expenseCloudId) query.eq(QStringLiteral("expense_cloud_id"), toStd(*expenseCloudId));
        // Several memos can share one created_at. The cloud id breaks the tie and gives a fixed
        // order; otherwise such rows could change places between pages and be skipped or read
        // twice.
        query.order(QStringLiteral("created_at")).order(QStringLiteral("cloud_id"));
        return query;
    };
    // The whole scope is in memory before the mirror is touched, so a failed download changes
    // nothing locally.
    const std::vector<Json> remote = co_await RemotePageReader::readAll(std::move(pageQuery));
    std::shared_ptr<Database> db = co_await _database.database();
    // The scope becomes a copy of the backend: its rows written (replaced on
    // group and cloud id) in chunks of their own transaction with a turn
    // between them, then, right after the last chunk, the scope's rows the
    // backend no longer has removed. A failure midway leaves the written
    // chunks (correct backend rows) and removes nothing; the next refresh
    // completes the rest.
    QSet<QString> kept;
    kept.reserve(qsizetype(remote.size()));
    const QString insert = attachmentReplaceSql();
    // With 1200 rows and chunks of 500 this writes rows 0 to 499, 500 to 999 and 1000 to 1199,
    // each range in its own transaction.
    for (size_t from = 0; from < remote.size(); from += kRefreshRowsPerChunk) {
        const size_t to = std::min(remote.size(), from + size_t(kRefreshRowsPerChunk));
        db->transaction([&] {
            for (size_t i = from; i < to; ++i) {
                const Row row = attachmentMirrorRow(_groupId, remote[i]);
                const QString cloudId = row.value(QStringLiteral("cloud_id")).toString();
                // Recorded before the journal test, because a row the backend listed counts as
                // present even when its write is skipped.
                kept.insert(cloudId);
                // The journal is asked again for each row, so a write made during a turn between
                // chunks counts too. Without the skip, a memo deleted here after its page was
                // downloaded would come back to life from the older copy.
                if (writtenMeanwhile->contains(cloudId)) continue;
                CachedStatement statement = db->cached(insert);
                statement->bindAll(row.values());
                statement->execute();
            }
        });
        // Not done after the last chunk, where the turn below the loop takes its place.
        if (to < remote.size()) {
            co_await nextEventLoopTurn();
            db = co_await _database.database();
        }
    }
    // A turn between the last chunk and the removal; memos written during it
    // are in the journal, united after the turn.
    if (!remote.empty()) {
        co_await nextEventLoopTurn();
        db = co_await _database.database();
    }
    // When the backend lists no rows, the kept set holds just the journal's ids, and every other
    // mirrored row of the scope is removed.
    kept.unite(*writtenMeanwhile);
    removeVanished(*db, expenseCloudId, kept);
}

// Compares ids in memory instead of sending the kept ones as NOT IN, since their number is
// unbounded and SQLite limits the bound values of a statement.
void SharedExpenseAttachmentRepository::removeVanished(Database& db, const std::optional<QString>& expenseCloudId,
                                                       const QSet<QString>& kept) {
    QString sql = QStringLiteral("SELECT cloud_id FROM shared_expense_attachments WHERE group_id = ?");
    QVariantList scope{_groupId};
    if (expenseCloudId) {
        sql += QStringLiteral(" AND expense_cloud_id = ?");
        scope << *expenseCloudId;
    }
    QStringList vanished;
    {
        // This block lets go of the cached read before the deletes below change the same table.
        CachedStatement read = db.cached(sql);
        read->bindAll(scope);
        while (read->step()) {
            QString cloudId = read->columnText(0);
            if (!kept.contains(cloudId)) vanished << std::move(cloudId);
        }
        read->reset();
    }
    if (vanished.isEmpty()) return;
    db.transaction([&] {
        // With 1200 vanished ids this runs three deletes of 500, 500 and 200 ids, each with the
        // group id as one more bound value. The transaction around the loop makes them take effect
        // together or not at all.
        for (qsizetype from = 0; from < vanished.size(); from += kRefreshRowsPerChunk) {
            const qsizetype count = std::min<qsizetype>(kRefreshRowsPerChunk, vanished.size() - from);
            QVariantList values{_groupId};
            for (qsizetype i = 0; i < count; ++i) values << vanished[from + i];
            db.execute(QStringLiteral("DELETE FROM shared_expense_attachments WHERE group_id = ? AND cloud_id IN (") +
                           SyncMergeSql::placeholders(count) + QStringLiteral(")"),
                       values);
        }
    });
}

QCoro::Task<QList<ExpenseAttachment>> SharedExpenseAttachmentRepository::getByExpense(QString expenseCloudId) {
    const QString expense = expenseCloudId.trimmed();
    // A blank id answers an empty list without asking the backend or the mirror.
    if (expense.isEmpty()) co_return QList<ExpenseAttachment>();
    try {
        // The try covers the mirror writes of the refresh as well as the download. The read
        // further down stands outside it, so a failure there reaches the caller.
        co_await refresh(expense);
    } catch (...) {
        log::warning(kSharedAttachmentTag, QStringLiteral("remote load failed: ") + describeException(std::current_exception()));
    }
    std::shared_ptr<Database> db = co_await _database.database();
    QList<ExpenseAttachment> attachments;
    // Deleted memos remain in the mirror as rows with a stamp, so each read that shows memos has
    // to leave them out itself.
    readAttachments(*db, QStringLiteral("group_id = ? AND expense_cloud_id = ? AND deleted_at IS NULL ORDER BY created_at ASC"),
                    {_groupId, expense}, [&](ExpenseAttachment attachment) { attachments.append(std::move(attachment)); });
    co_return attachments;
}

QCoro::Task<ExpenseAttachmentStore::Grouped> SharedExpenseAttachmentRepository::getAllActiveGrouped() {
    try {
        co_await refresh(std::nullopt);
    } catch (...) {
        log::warning(kSharedAttachmentTag, QStringLiteral("group load failed: ") + describeException(std::current_exception()));
    }
    // A turn between the refresh's last write and the read.
    co_await nextEventLoopTurn();
    std::shared_ptr<Database> db = co_await _database.database();
    Grouped grouped;
    // A database without the mirror table answers an empty result instead of an SQL error.
    if (!db->queryFirst(QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type='table' AND name='shared_expense_attachments' LIMIT 1")))
        co_return grouped;
    // One statement takes the texts (one snapshot, one order); the memos are
    // built from them in slices with a turn between, since the time parsing
    // is most of the cost of a large group.
    std::vector<AttachmentTexts> rows;
    readAttachmentTexts(*db, QStringLiteral("group_id = ? AND deleted_at IS NULL ORDER BY created_at ASC"), {_groupId},
                        [&](AttachmentTexts texts) { rows.push_back(std::move(texts)); });
    // Maps an expense id to its index in the result. Indexes stay right while the result grows,
    // which references to its elements might not. Groups stand in the order of their oldest live
    // memo: memos of expenses B, A, B give B with two memos, then A with one.
    QHash<QString, size_t> positions;
    for (size_t from = 0; from < rows.size(); from += kReadRowsPerSlice) {
        // With 9000 memos the slices are 4000, 4000 and 1000, with a turn before the second and
        // the third.
        if (from > 0) co_await nextEventLoopTurn();
        const size_t to = std::min(rows.size(), from + size_t(kReadRowsPerSlice));
        for (size_t i = from; i < to; ++i) {
            ExpenseAttachment attachment = attachmentOfTexts(rows[i]);
            const auto found = positions.constFind(attachment.expenseCloudId);
            if (found == positions.constEnd()) {
                // The size before the append is the index the new group is about to get.
                positions.insert(attachment.expenseCloudId, grouped.size());
                // Copied first because the next line moves the attachment away.
                const QString expense = attachment.expenseCloudId;
                grouped.emplace_back(expense, QList<ExpenseAttachment>{std::move(attachment)});
            } else {
                grouped[*found].second.append(std::move(attachment));
            }
        }
    }
    co_return grouped;
}

QCoro::Task<ExpenseAttachment> SharedExpenseAttachmentRepository::insert(QString expenseCloudId, QString fileName) {
    const std::optional<QString> userId = currentUserId();
    const QString now = nowInstant(true).toIso8601();
    // Built once, so that the backend and the mirror get the same cloud id and the same stamps.
    const Json remote = newRemoteRow(_groupId, expenseCloudId, fileName, userId, now);
    try {
        if (!_client) throw Error(QStringLiteral("Backend client is not ready"));
        TableQuery query = _client->from(kSharedAttachmentTable);
        // Names the pair that identifies a memo, so sending the same row again updates it instead
        // of adding a second one.
        UpsertOptions onKey;
        onKey.onConflict = {QStringLiteral("group_id"), QStringLiteral("cloud_id")};
        query.upsert(remote, onKey);
        co_await query.execute();
    } catch (...) {
        // A missing client and a refused request both end here, before the mirror is touched, so a
        // memo that was not saved never shows up locally.
        throw Error(sharedLedgerWriteFailureMessage(QStringLiteral("Failed to save shared attachment"), std::current_exception()));
    }
    const Row row = attachmentMirrorRow(_groupId, remote);
    std::shared_ptr<Database> db = co_await _database.database();
    // Noted after the last suspension and before the mirror write. No refresh can run between the
    // two, and one already under way will neither replace nor remove this row.
    MirrorRefreshJournal::of(kSharedAttachmentMirrorTable).noteWrite(row.value(QStringLiteral("cloud_id")).toString());
    // The row may be there already: a refresh can have fetched it after the backend took it and
    // before this point. So an update is tried first, without the two key columns, and only when
    // it changes no row is the memo inserted.
    Row changes = row;
    changes.remove(QStringLiteral("group_id"));
    changes.remove(QStringLiteral("cloud_id"));
    if (db->update(QStringLiteral("shared_expense_attachments"), changes, QStringLiteral("group_id = ? AND cloud_id = ?"),
                   {row.value(QStringLiteral("group_id")), row.value(QStringLiteral("cloud_id"))}) == 0)
        db->insert(QStringLiteral("shared_expense_attachments"), row);
    // Both the function and the service it returns may be empty. The service's work is started
    // without waiting, so its outcome does not change the answer of the insert.
    if (_images) {
        if (std::shared_ptr<ExpenseImageSyncService> images = _images()) fireAndForget(images->kick(), kSharedAttachmentTag);
    }
    co_return attachmentOfRow(row);
}

QCoro::Task<void> SharedExpenseAttachmentRepository::softDelete(ExpenseAttachment attachment) {
    const QString now = nowInstant(true).toIso8601();
    try {
        if (!_client) throw Error(QStringLiteral("Backend client is not ready"));
        TableQuery query = _client->from(kSharedAttachmentTable);
        query.update(Json{{"deleted_at", toStd(now)}, {"source_device", "desktop"}})
            .eq(QStringLiteral("group_id"), toStd(_groupId))
            .eq(QStringLiteral("cloud_id"), toStd(attachment.id))
            .select(QStringLiteral("cloud_id"));
        // The select on the query makes the update answer with the rows it touched. Without it, an
        // update that matched nothing would look like a success.
        const std::vector<Json> changed = co_await query.rows();
        Json rows = Json::array();
        for (const Json& row : changed) rows.push_back(row);
        // Stands inside the try so that an error raised here gets the delete message too and stops
        // the method before the mirror and the files are touched.
        ensureSharedRemoteRowsAffected(rows, kSharedAttachmentTable + QStringLiteral(" soft delete"));
    } catch (...) {
        throw Error(sharedLedgerWriteFailureMessage(QStringLiteral("Failed to delete shared attachment"), std::current_exception()));
    }
    std::shared_ptr<Database> db = co_await _database.database();
    // Noted before the mirror changes, so that a refresh holding an older copy of this row does
    // not write it back as live.
    MirrorRefreshJournal::of(kSharedAttachmentMirrorTable).noteWrite(attachment.id);
    db->execute(QStringLiteral("UPDATE shared_expense_attachments SET deleted_at = ?, updated_at = ? WHERE group_id = ? AND "
                               "cloud_id = ?"),
                {now, now, _groupId, attachment.id});
    // Comes after both sides have marked the memo deleted; a delete the backend refuses leaves the
    // photo in place.
    deleteLocalFiles(attachment.fileName);
    if (_images) {
        if (std::shared_ptr<ExpenseImageSyncService> images = _images())
            fireAndForget(images->deleteCloudImage(attachment.id, _groupId), kSharedAttachmentTag);
    }
}

QCoro::Task<void> SharedExpenseAttachmentRepository::softDeleteByExpense(QString expenseCloudId) {
    // Goes through the refreshing read, so memos other members added are included when the backend
    // can be reached.
    const QList<ExpenseAttachment> attachments = co_await getByExpense(std::move(expenseCloudId));
    // Deletes one memo after another and stops at the first failure. If the second of three fails,
    // the first stays deleted and the other two stay live.
    for (const ExpenseAttachment& attachment : attachments) co_await softDelete(attachment);
}

Json SharedExpenseAttachmentRepository::newRemoteRow(const QString& groupId, const QString& expenseCloudId, const QString& fileName,
                                                     const std::optional<QString>& userId, const QString& nowUtc) {
    Json remote = Json::object();
    remote["cloud_id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
    remote["group_id"] = toStd(groupId);
    // Trimmed like the id in getByExpense; with spaces left on, the memo would not match that
    // lookup.
    remote["expense_cloud_id"] = toStd(expenseCloudId.trimmed());
    // The key is always sent, as an explicit null when there is no user.
    remote["created_by_user_id"] = userId ? Json(toStd(*userId)) : Json(nullptr);
    remote["type"] = "memo";
    remote["file_name"] = toStd(fileName);
    remote["deleted_at"] = nullptr;
    remote["source_device"] = "desktop";
    remote["created_at"] = toStd(nowUtc);
    remote["updated_at"] = toStd(nowUtc);
    return remote;
}

void SharedExpenseAttachmentRepository::deleteLocalFiles(const std::optional<QString>& fileName) {
    // A memo without a file name has nothing to remove, which is no reason for a log line.
    if (!fileName || fileName->isEmpty()) return;
    // Another member's row may name any path; only our receipts folder's
    // own files by their bare name are ever deleted.
    if (!ExpenseImageCleanup::bareName(fileName)) {
        log::warning(kSharedAttachmentTag, QStringLiteral("local file delete skipped (not a file of the receipts folder): ") + *fileName);
        return;
    }
    try {
        ExpenseImageCleanup::deleteFiles(*fileName);
    } catch (...) {
        // Only logged: softDelete has marked the memo on both sides by now, and a file that cannot
        // be removed must not make that delete fail.
        log::warning(kSharedAttachmentTag, QStringLiteral("local file delete failed: ") + describeException(std::current_exception()));
    }
}

}  // namespace quillet
