/*
 * Simulates the shared-ledger side of moving an expense, keeping expenses and each group's
 * attachments in plain containers that tests can fill, inspect and make fail. Deleted entries stay
 * in place and are marked, so a lookup has to filter them out. Deleting an expense marks its row,
 * then passes its cloud id to the group's attachment store, which also deletes image files. Ledger
 * failures come back as Failure results, while attachment failures are thrown.
 */
#pragma once

#include "features/expense_image/data/expense_image_cleanup.h"
#include "features/expense_image/domain/expense_attachment_store.h"
#include "features/expense/domain/shared_ledger_move_port.h"

#include <QUuid>

#include <qcoro/qcorotimer.h>

#include <chrono>

#include <map>
#include <memory>

namespace quillet::test {

// A shared ledger's photo memos held in memory, as the shared attachment
// repository keeps them; a soft delete removes the local file as it does.
class InMemorySharedAttachments : public ExpenseAttachmentStore {
public:
    // Affects getByExpense alone; softDeleteByExpense walks the rows itself and still works.
    bool failList = false;
    // The counter starts at 0, so -1 matches no insert. With 1, the first insert succeeds, the
    // second throws and the third succeeds again.
    int failInsertAt = -1;  // the n-th insert (0-based) fails
    QList<ExpenseAttachment> rows;
    // Soft deletion records the id here and leaves the entry in rows, so an attachment is live
    // when it is in rows and its id is absent from this set.
    QSet<QString> deletedIds;

    // Can be called directly to set up attachments, which leaves the insert counter, and so the
    // meaning of failInsertAt, unchanged.
    ExpenseAttachment add(const QString& expenseCloudId, const QString& fileName) {
        ExpenseAttachment attachment;
        attachment.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        attachment.expenseCloudId = expenseCloudId;
        attachment.fileName = fileName;
        rows.append(attachment);
        return attachment;
    }
    int liveCount(const QString& expenseCloudId) const {
        int count = 0;
        for (const ExpenseAttachment& row : rows) count += row.expenseCloudId == expenseCloudId && !deletedIds.contains(row.id) ? 1 : 0;
        return count;
    }

    // Being a coroutine, it delivers the exception to whoever awaits the task. Arguments are taken
    // by value so that they outlive a suspended call.
    QCoro::Task<QList<ExpenseAttachment>> getByExpense(QString expenseCloudId) override {
        if (failList) throw std::runtime_error("attachments offline");
        QList<ExpenseAttachment> live;
        for (const ExpenseAttachment& row : rows)
            if (row.expenseCloudId == expenseCloudId && !deletedIds.contains(row.id)) live.append(row);
        co_return live;
    }
    QCoro::Task<Grouped> getAllActiveGrouped() override { co_return Grouped{}; }
    QCoro::Task<ExpenseAttachment> insert(QString expenseCloudId, QString fileName) override {
        // The counter moves on for failed inserts as well, so a retry after the failure gets
        // through.
        if (_inserts++ == failInsertAt) throw std::runtime_error("Failed to save shared attachment: offline");
        co_return add(expenseCloudId, fileName);
    }
    QCoro::Task<void> softDelete(ExpenseAttachment attachment) override {
        deletedIds.insert(attachment.id);
        // The file name is optional; an attachment without one is just marked as deleted.
        if (attachment.fileName) ExpenseImageCleanup::deleteFiles(*attachment.fileName);
        co_return;
    }
    QCoro::Task<void> softDeleteByExpense(QString expenseCloudId) override {
        // softDelete changes deletedIds and not rows, so the loop's references stay valid across
        // the await. Rows must not be appended while it runs.
        for (const ExpenseAttachment& row : rows)
            if (row.expenseCloudId == expenseCloudId && !deletedIds.contains(row.id)) co_await softDelete(row);
    }

private:
    int _inserts = 0;
};

// The shared ledgers as the move sees them through its port, held in
// memory until the shared-ledger data exists: every call can be made to
// fail, and a row can be gone.
class InMemorySharedLedger : public SharedLedgerMovePort {
public:
    bool failSave = false;
    // The two delete flags are separate so that a test can fail the delete that ends a move while
    // one with activity none still works, or the reverse.
    bool failDeleteMovedOut = false;
    bool failDeleteNone = false;
    bool failGetById = false;
    bool failGetByCloudId = false;
    bool slowSave = false;  // the save waits a moment, as the network would
    // Keyed by local id. Deleted rows remain with deletedAt set, so the map's size is not the
    // number of live expenses.
    std::map<qint64, SharedExpense> rows;
    // Logs the moves in the order they happened, as "moved_in" and "moved_out".
    QStringList activities;
    std::map<QString, std::shared_ptr<InMemorySharedAttachments>> attachments;  // by group id

    // Indexing the map creates an empty pointer for an unknown group, which is then filled. Later
    // calls for that group return the same store, so flags set on it by a test apply to the
    // ledger's own deletes.
    std::shared_ptr<InMemorySharedAttachments> attachmentsOf(const QString& groupId) {
        auto& store = attachments[groupId];
        if (!store) store = std::make_shared<InMemorySharedAttachments>();
        return store;
    }
    // Overwrites any id the row came with, and hands out 100, 101 and so on.
    qint64 add(SharedExpense row) {
        row.id = _nextId++;
        rows[*row.id] = row;
        return *row.id;
    }
    // The pointer leads into the map itself, so it shows later changes to the row, including its
    // deletion.
    const SharedExpense* live(const QString& groupId, const QString& cloudId) const {
        for (const auto& [id, row] : rows)
            if (row.groupId == groupId && row.cloudId == cloudId && !row.deletedAt) return &row;
        return nullptr;
    }
    int liveCount() const {
        int count = 0;
        for (const auto& [id, row] : rows) count += row.deletedAt ? 0 : 1;
        return count;
    }

    // Saves by group and cloud id, not by local id. A match is overwritten in place even if it was
    // deleted, so an expense that left as row 100 and comes back keeps id 100 instead of taking a
    // new one. Its deletedAt is then whatever the incoming record holds.
    QCoro::Task<Result<qint64>> saveMovedExpense(SharedExpense expense) override {
        if (slowSave) co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        if (failSave) co_return Failure(QStringLiteral("Failed to save shared expense: offline"));
        if (expense.id) co_return Failure(QStringLiteral("Moved expense must be a new record"));
        activities << QStringLiteral("moved_in");
        for (auto& [id, row] : rows) {
            if (row.groupId != expense.groupId || row.cloudId != expense.cloudId) continue;
            expense.id = id;
            row = expense;
            co_return Success<qint64>{id};
        }
        co_return Success<qint64>{add(expense)};
    }
    // An unknown id, a row of another group and an already deleted row all give the same "not
    // found" failure, so a second delete of one expense fails.
    QCoro::Task<Result<void>> deleteExpense(QString groupId, qint64 localId, SharedDeleteActivity activity) override {
        if ((activity == SharedDeleteActivity::movedOut && failDeleteMovedOut) || (activity == SharedDeleteActivity::none && failDeleteNone))
            co_return Failure(QStringLiteral("Failed to delete shared expense: offline"));
        auto found = rows.find(localId);
        if (found == rows.end() || found->second.groupId != groupId || found->second.deletedAt)
            co_return Failure(QStringLiteral("Shared expense not found"));
        // The instant itself does not matter here, since the checks in this class ask just whether
        // deletedAt is set.
        found->second.deletedAt = Instant::fromMillisecondsSinceEpoch(1);
        if (activity == SharedDeleteActivity::movedOut) activities << QStringLiteral("moved_out");
        // The row must have a cloud id, because attachments are tied to it and it is dereferenced
        // without a check.
        co_await attachmentsOf(groupId)->softDeleteByExpense(*found->second.cloudId);
        co_return ok();
    }
    // A row that is gone is a success with an empty optional; a Failure means the lookup itself
    // did not work. Callers can therefore tell a missing expense from an offline ledger.
    QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString groupId, qint64 localId) override {
        if (failGetById) co_return Failure(QStringLiteral("Failed to load shared expense: offline"));
        auto found = rows.find(localId);
        if (found == rows.end() || found->second.groupId != groupId || found->second.deletedAt)
            co_return Success<std::optional<SharedExpense>>{std::nullopt};
        co_return Success<std::optional<SharedExpense>>{found->second};
    }
    QCoro::Task<Result<std::optional<SharedExpense>>> getByCloudId(QString cloudId, QString groupId) override {
        if (failGetByCloudId) co_return Failure(QStringLiteral("Failed to load shared expense by cloud id: offline"));
        const SharedExpense* row = live(groupId, cloudId);
        // Copies the row out of the map, so changes the caller makes do not reach the ledger.
        co_return Success<std::optional<SharedExpense>>{row ? std::optional<SharedExpense>(*row) : std::nullopt};
    }

private:
    qint64 _nextId = 100;
};

}  // namespace quillet::test
