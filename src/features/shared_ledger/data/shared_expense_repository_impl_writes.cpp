// The writing half of the shared expense repository: backend first, then
// the mirror, then the activity log.
#include "features/shared_ledger/data/shared_expense_repository_impl.h"

#include "base/error.h"
#include "base/fire_and_forget.h"
#include "base/json.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/expense_image/data/expense_image_cleanup.h"
#include "features/receipt/data/receipt_image_files.h"
#include "features/shared_ledger/data/shared_activity_repository.h"
#include "features/shared_ledger/data/shared_expense_attachment_repository.h"
#include "features/shared_ledger/data/shared_expense_mirror.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "models/row_values.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/table_query.h"

#include <QFile>
#include <QUuid>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kSharedExpenseWriteTag = QStringLiteral("SharedExpense");
const QString kSharedExpensesWriteTable = QStringLiteral("sync_shared_expenses");
const QString kSharedWriteGroupRequired = QStringLiteral("Shared group id is required");
const QString kSharedExpenseNotFound = QStringLiteral("Shared expense not found");
const QString kSharedExpenseCloudIdMissing = QStringLiteral("Shared expense cloud id is missing");
const QString kSharedCategoryNotFound = QStringLiteral("Shared category not found");

// Runs before validation, so a store name of blanks alone counts as empty. The cloud id is left as
// it is here; completedSharedExpense trims that one.
SharedExpense trimmedSharedExpense(SharedExpense expense) {
    expense.groupId = expense.groupId.trimmed();
    expense.sharedCategoryId = expense.sharedCategoryId.trimmed();
    expense.createdByUserId = expense.createdByUserId.trimmed();
    expense.store = expense.store.trimmed();
    return expense;
}

// The first rule a trimmed record breaks, in the order the texts are given.
std::optional<QString> sharedExpenseValidationFailure(const SharedExpense& expense) {
    if (expense.groupId.isEmpty()) return kSharedWriteGroupRequired;
    if (expense.sharedCategoryId.isEmpty()) return QStringLiteral("Shared category id is required");
    if (expense.createdByUserId.isEmpty()) return QStringLiteral("Shared expense creator is required");
    if (expense.store.isEmpty()) return QStringLiteral("Shared expense store is required");
    // Written as a negated comparison so that NaN is refused too: `amount <= 0` is false for NaN
    // and would let it through.
    if (!(expense.amount > 0)) return QStringLiteral("Shared expense amount must be positive");
    return std::nullopt;
}

// A missing id and one made of blanks both become an empty string, so callers have a single case
// to test.
QString trimmedCloudIdOf(const SharedExpense& expense) { return expense.cloudId ? expense.cloudId->trimmed() : QString(); }

// A kept cloud id, else a new random one; created kept or now; updated now.
SharedExpense completedSharedExpense(SharedExpense expense, const Instant& now) {
    // An id of "  " trims to nothing and is replaced by a new UUID, while " c1 " is kept as "c1".
    // The id has to be settled before the remote upsert, which matches rows by it.
    const QString cloudId = trimmedCloudIdOf(expense);
    expense.cloudId = cloudId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : cloudId;
    if (!expense.createdAt) expense.createdAt = now;
    expense.updatedAt = now;
    return expense;
}

// No deleted_at key, a JSON null and an empty string all mean the row is live; any other value
// counts as deleted.
bool isSoftDeletedRemoteRow(const Json& row) {
    const auto it = row.find("deleted_at");
    if (it == row.end() || it->is_null()) return false;
    return !(it->is_string() && it->get<std::string>().empty());
}

// Rows are matched by both columns, so sending a record again updates the group's row instead of
// adding a second one.
UpsertOptions onGroupAndCloudId() {
    UpsertOptions options;
    options.onConflict = {QStringLiteral("group_id"), QStringLiteral("cloud_id")};
    return options;
}

// Turns the mirror's refusal into an exception, which ends the caller's remaining steps and
// reaches its catch block as a failure.
qint64 storedLocalId(const std::optional<qint64>& id) {
    if (!id) throw Error(QStringLiteral("the expense's cloud id belongs to another group here"));
    return *id;
}

// Deletes the receipt file a peer's row names only when it is a bare name of
// a file inside the receipts folder; anything else is logged and kept.
void deleteSharedReceiptFile(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty()) return;
    // The name comes from a row that other members can write, so it is checked before any path is
    // looked up. After that a file that doesn't exist counts as already removed and is not logged.
    if (!ExpenseImageCleanup::bareName(stored)) {
        log::warning(kSharedExpenseWriteTag, QStringLiteral("로컬 이미지 삭제 건너뜀 (영수증 폴더 밖): ") + *stored);
        return;
    }
    const std::optional<QString> file = ReceiptImageFiles::existingFile(*stored);
    if (!file) return;
    QFile target(*file);
    if (!target.remove()) log::warning(kSharedExpenseWriteTag, QStringLiteral("로컬 이미지 삭제 실패: ") + target.errorString());
}

}  // namespace

// One row is enough to prove existence. A deleted category or one of another group gives false.
QCoro::Task<bool> SharedExpenseRepositoryImpl::isCategoryActive(QString groupId, QString categoryId) {
    TableQuery query = client().from(QStringLiteral("sync_shared_categories"));
    query.select(QStringLiteral("cloud_id"))
        .eq(QStringLiteral("group_id"), toStd(groupId))
        .eq(QStringLiteral("cloud_id"), toStd(categoryId))
        .is(QStringLiteral("deleted_at"), IsValue::null)
        .limit(1);
    const std::vector<Json> rows = co_await query.rows();
    co_return !rows.empty();
}

// The upsert inserts when it finds no match, so an edit of an expense the backend no longer has
// would bring it back as a new row. Looking first turns that into "not found".
QCoro::Task<std::optional<QString>> SharedExpenseRepositoryImpl::remoteEditFailure(SharedExpense expense) {
    const QString cloudId = trimmedCloudIdOf(expense);
    if (cloudId.isEmpty()) co_return kSharedExpenseCloudIdMissing;
    const std::optional<Json> remote = co_await remoteRowByCloudId(expense.groupId, cloudId);
    if (!remote || isSoftDeletedRemoteRow(*remote)) co_return kSharedExpenseNotFound;
    co_return std::nullopt;
}

// Hands back save's own task without being a coroutine. save takes the expense by value, so its
// frame owns the record after this function returns.
QCoro::Task<Result<qint64>> SharedExpenseRepositoryImpl::saveExpense(SharedExpense expense) {
    return save(std::move(expense), false);
}

// A local id would make the mirror update an existing row, so a moved record must come without
// one. It may carry a cloud id: the move flag skips the check that an edit needs.
QCoro::Task<Result<qint64>> SharedExpenseRepositoryImpl::saveMovedExpense(SharedExpense expense) {
    if (expense.id) co_return Failure(QStringLiteral("Moved expense must be a new record"));
    co_return co_await save(std::move(expense), true);
}

QCoro::Task<Result<qint64>> SharedExpenseRepositoryImpl::save(SharedExpense expense, bool move) {
    SharedExpense record = trimmedSharedExpense(std::move(expense));
    // Invalid input is refused before any request is sent.
    if (const std::optional<QString> invalid = sharedExpenseValidationFailure(record)) co_return Failure(*invalid);
    try {
        if (!co_await isCategoryActive(record.groupId, record.sharedCategoryId)) co_return Failure(kSharedCategoryNotFound);
        const bool wasNew = !record.id;
        // Must be worked out before the next step, which gives the record a cloud id and would
        // make a new expense look like an edit. A record with a cloud id but no local id is an
        // edit for the backend check, while `wasNew` looks at the local id alone.
        const bool isEdit = !move && (record.id || !trimmedCloudIdOf(record).isEmpty());
        record = completedSharedExpense(std::move(record), nowInstant());
        if (isEdit) {
            if (const std::optional<QString> refused = co_await remoteEditFailure(record)) co_return Failure(*refused);
        }
        TableQuery upsert = client().from(kSharedExpensesWriteTable);
        upsert.upsert(record.toRemoteMap(currentUserId()), onGroupAndCloudId());
        co_await upsert.execute();
        // Reached after the backend has accepted the record; an exception up to this point leaves
        // the mirror as it was.
        std::shared_ptr<Database> db = co_await database();
        const qint64 localId = storedLocalId(SharedExpenseMirror::upsert(*db, record));
        // No co_await lies between the upsert and this note, so a refresh can't write its older
        // copy in between.
        noteMirrorWrite(record.cloudId);
        if (_dependencies.activity) {
            const SharedActivityAction action =
                move ? SharedActivityAction::movedIn : wasNew ? SharedActivityAction::added : SharedActivityAction::edited;
            // The entry carries the date of the expense, not the time of the save.
            co_await _dependencies.activity->record(action, Instant::fromMillisecondsSinceEpoch(record.date), record.groupId,
                                                    record.store, record.cloudId, record.amount);
        }
        co_return Success<qint64>{localId};
    } catch (...) {
        co_return Failure(sharedLedgerWriteFailureMessage(QStringLiteral("Failed to save shared expense"), std::current_exception()));
    }
}

QCoro::Task<Result<qint64>> SharedExpenseRepositoryImpl::saveInstallmentSeries(QList<SharedExpense> expenses) {
    if (expenses.isEmpty()) co_return Failure(QStringLiteral("Shared installment series is empty"));
    QList<SharedExpense> records;
    records.reserve(expenses.size());
    // All records are trimmed and checked before the first request, so one bad instalment refuses
    // the whole series. The loop moves the records out of `expenses`, which is not used again.
    for (SharedExpense& expense : expenses) {
        SharedExpense record = trimmedSharedExpense(std::move(expense));
        if (const std::optional<QString> invalid = sharedExpenseValidationFailure(record)) co_return Failure(*invalid);
        records.append(std::move(record));
    }
    // first() needs a non-empty list; the check at the top guarantees one.
    const QString groupId = records.first().groupId;
    for (const SharedExpense& record : records)
        if (record.groupId != groupId) co_return Failure(QStringLiteral("Shared installment series must target a single group"));
    try {
        // Asks once per distinct category: twelve instalments in one category cost one request,
        // not twelve.
        QStringList checked;
        for (const SharedExpense& record : records) {
            if (checked.contains(record.sharedCategoryId)) continue;
            checked << record.sharedCategoryId;
            if (!co_await isCategoryActive(groupId, record.sharedCategoryId)) co_return Failure(kSharedCategoryNotFound);
        }
        // Taken once, so the whole series shares the same updatedAt, and new records the same
        // createdAt.
        const Instant now = nowInstant();
        for (SharedExpense& record : records) {
            // Read before the record is completed and based on the local id alone; new instalments
            // skip the backend lookup.
            const bool edited = record.id.has_value();
            record = completedSharedExpense(std::move(record), now);
            if (!edited) continue;
            if (const std::optional<QString> refused = co_await remoteEditFailure(record)) co_return Failure(*refused);
        }
        const std::optional<QString> userId = currentUserId();
        std::vector<Json> remoteRows;
        remoteRows.reserve(size_t(records.size()));
        // The rows go out in one upsert request, sent after the edited records have passed their
        // checks.
        for (const SharedExpense& record : records) remoteRows.push_back(record.toRemoteMap(userId));
        TableQuery upsert = client().from(kSharedExpensesWriteTable);
        upsert.upsert(std::move(remoteRows), onGroupAndCloudId());
        co_await upsert.execute();
        std::shared_ptr<Database> db = co_await database();
        // One transaction holds all mirror rows of the series. The result is the local id of the
        // first record in the given order; `first` is set by then because the list isn't empty.
        const qint64 firstId = db->transaction([&] {
            std::optional<qint64> first;
            for (const SharedExpense& record : records) {
                const qint64 id = storedLocalId(SharedExpenseMirror::upsert(*db, record));
                if (!first) first = id;
            }
            return *first;
        });
        // Follows the transaction without a suspension, so a refresh under way sees the notes
        // before it can write again.
        for (const SharedExpense& record : records) noteMirrorWrite(record.cloudId);
        co_return Success<qint64>{firstId};
    } catch (...) {
        co_return Failure(
            sharedLedgerWriteFailureMessage(QStringLiteral("Failed to save shared installment series"), std::current_exception()));
    }
}

QCoro::Task<Result<void>> SharedExpenseRepositoryImpl::deleteExpense(QString groupId, qint64 localId,
                                                                    SharedDeleteActivity activity) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kSharedWriteGroupRequired);
    try {
        std::shared_ptr<Database> db = co_await database();
        // A row that is already deleted in the mirror isn't found here, so deleting the same
        // expense twice ends in "not found".
        const std::optional<Row> local = SharedExpenseMirror::liveRow(*db, group, localId);
        if (!local) co_return Failure(kSharedExpenseNotFound);
        const QString cloudId = RowValues::optionalText(*local, QStringLiteral("cloud_id")).value_or(QString()).trimmed();
        if (cloudId.isEmpty()) co_return Failure(kSharedExpenseCloudIdMissing);
        const std::optional<Json> remote = co_await remoteRowByCloudId(group, cloudId);
        db = co_await database();
        noteMirrorWrite(cloudId);
        // The backend has no such row, so hiding the local one is all that is left to do. This
        // counts as success, with no activity entry and no clean-up.
        if (!remote) {
            SharedExpenseMirror::hideRow(*db, group, localId, nowInstant().toIso8601());
            co_return ok();
        }
        // Parsed before the update because the activity entry further down needs the expense's
        // date, store and amount.
        SharedExpense removed = SharedExpense::fromRemoteMap(*remote);
        // Someone else deleted it first. The backend's row, with its own deletion stamp, is copied
        // to the mirror, and no second stamp is sent.
        if (isSoftDeletedRemoteRow(*remote)) {
            removed.id = localId;
            // The returned id isn't needed, but the wrapper still throws if the upsert was
            // refused.
            storedLocalId(SharedExpenseMirror::upsert(*db, removed));
            co_return ok();
        }
        const QString now = nowInstant(true).toIso8601();
        TableQuery update = client().from(kSharedExpensesWriteTable);
        // The update marks the row instead of removing it, so other devices can learn of the
        // deletion on their next refresh. Selecting cloud_id makes the request return the rows it
        // changed, which the check below needs to notice an update that matched nothing.
        update.update(Json{{"deleted_at", toStd(now)}, {"source_device", "desktop"}})
            .eq(QStringLiteral("group_id"), toStd(group))
            .eq(QStringLiteral("cloud_id"), toStd(cloudId))
            .select(QStringLiteral("cloud_id"));
        const std::vector<Json> changed = co_await update.rows();
        ensureSharedRemoteRowsAffected(Json(changed), kSharedExpensesWriteTable + QStringLiteral(" soft delete"));
        db = co_await database();
        // Noted a second time on purpose: a refresh that started during the update opened its
        // journal after the first note and would not know of this row.
        noteMirrorWrite(cloudId);
        db->execute(QStringLiteral("UPDATE shared_expenses SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                                   "source_device = 'desktop' WHERE group_id = ? AND id = ?"),
                    {now, now, group, localId});
        if (activity != SharedDeleteActivity::none && _dependencies.activity) {
            const SharedActivityAction action =
                activity == SharedDeleteActivity::movedOut ? SharedActivityAction::movedOut : SharedActivityAction::deleted;
            co_await _dependencies.activity->record(action, Instant::fromMillisecondsSinceEpoch(removed.date), group,
                                                    removed.store, cloudId, removed.amount);
        }
        // Taken from the row fetched before the update. A path that isn't a string counts as no
        // image.
        const Json storedImage = remote->value("image_path", Json());
        // The caller gets its answer without waiting for the clean-up, and a failure there doesn't
        // change the result. The arguments are passed by value because the task can outlive this
        // coroutine's locals.
        fireAndForget(cleanUpAfterDelete(group, cloudId,
                                         storedImage.is_string() ? std::optional<QString>(jsonString(storedImage)) : std::nullopt),
                      kSharedExpenseWriteTag);
        co_return ok();
    } catch (...) {
        co_return Failure(sharedLedgerWriteFailureMessage(QStringLiteral("Failed to delete shared expense"), std::current_exception()));
    }
}

// Three independent steps, each with its own try block: when the attachments can't be removed, the
// cloud image and the local file still get their turn. Failures are logged and go no further.
QCoro::Task<void> SharedExpenseRepositoryImpl::cleanUpAfterDelete(QString groupId, QString cloudId,
                                                                 std::optional<QString> storedImagePath) {
    try {
        std::shared_ptr<ExpenseAttachmentStore> attachments =
            _dependencies.attachments ? _dependencies.attachments(groupId)
                                      : std::make_shared<SharedExpenseAttachmentRepository>(groupId, *_dependencies.database,
                                                                                            _dependencies.client, _dependencies.images);
        co_await attachments->softDeleteByExpense(cloudId);
    } catch (...) {
        log::warning(kSharedExpenseWriteTag, QStringLiteral("첨부 정리 실패: ") + describeException(std::current_exception()));
    }
    try {
        if (_dependencies.images) {
            // The factory may be set and still return null; the cloud image is left alone then.
            if (std::shared_ptr<ExpenseImageSyncService> images = _dependencies.images())
                co_await images->deleteCloudImage(cloudId, groupId);
        }
    } catch (...) {
        log::warning(kSharedExpenseWriteTag, QStringLiteral("클라우드 이미지 정리 실패: ") + describeException(std::current_exception()));
    }
    try {
        deleteSharedReceiptFile(storedImagePath);
    } catch (...) {
        log::warning(kSharedExpenseWriteTag, QStringLiteral("로컬 이미지 삭제 실패: ") + describeException(std::current_exception()));
    }
}

// Deletes the series with one backend update instead of one per instalment. Rows already deleted
// are filtered out, so they keep their earlier stamp and aren't counted: with 3 of 12 deleted
// before, the result is 9.
QCoro::Task<Result<int>> SharedExpenseRepositoryImpl::deleteInstallmentSeries(QString groupId, QString installmentGroupId) {
    const QString group = groupId.trimmed();
    const QString series = installmentGroupId.trimmed();
    if (group.isEmpty()) co_return Failure(kSharedWriteGroupRequired);
    if (series.isEmpty()) co_return Failure(QStringLiteral("Installment group id is required"));
    const QString now = nowInstant(true).toIso8601();
    try {
        TableQuery update = client().from(kSharedExpensesWriteTable);
        update.update(Json{{"deleted_at", toStd(now)}, {"source_device", "desktop"}})
            .eq(QStringLiteral("group_id"), toStd(group))
            .eq(QStringLiteral("installment_group_id"), toStd(series))
            .is(QStringLiteral("deleted_at"), IsValue::null)
            .select(QStringLiteral("cloud_id"));
        const std::vector<Json> changed = co_await update.rows();
        const int count = int(changed.size());
        if (count == 0) {
            // Nothing changed: refused when live rows are still there, else already gone.
            TableQuery probe = client().from(kSharedExpensesWriteTable);
            probe.select(QStringLiteral("cloud_id"))
                .eq(QStringLiteral("group_id"), toStd(group))
                .eq(QStringLiteral("installment_group_id"), toStd(series))
                .is(QStringLiteral("deleted_at"), IsValue::null)
                .limit(1);
            const std::vector<Json> live = co_await probe.rows();
            // Live rows after an update that changed none mean the backend didn't apply it, which
            // must not be reported as success. With no live row left the method goes on and
            // returns 0.
            if (!live.empty())
                throw SharedLedgerRemoteNoRowsAffected(kSharedExpensesWriteTable + QStringLiteral(" installment series soft delete"));
        }
        std::shared_ptr<Database> db = co_await database();
        // Notes the rows the backend reported as changed. No suspension follows before the mirror
        // update, so a refresh can't act between the two.
        for (const Json& row : changed) noteMirrorWrite(jsonString(row.value("cloud_id", Json())));
        // Matches by series, not by the returned ids, and runs for a count of 0 too. Mirror rows
        // still shown as live are hidden even when the backend had deleted them earlier.
        db->execute(QStringLiteral("UPDATE shared_expenses SET deleted_at = ?, updated_at = ?, is_dirty = 0, source_device = "
                                   "'desktop' WHERE group_id = ? AND installment_group_id = ? AND deleted_at IS NULL"),
                    {now, now, group, series});
        co_return Success<int>{count};
    } catch (...) {
        co_return Failure(
            sharedLedgerWriteFailureMessage(QStringLiteral("Failed to delete shared installment series"), std::current_exception()));
    }
}

}  // namespace quillet
