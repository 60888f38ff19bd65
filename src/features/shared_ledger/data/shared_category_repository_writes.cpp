/*
 * Adds, edits, reorders and deletes the categories of a shared group. Each write trims and checks
 * its input, fetches the live categories afresh, tests its rules against that list, then changes
 * the backend and only afterwards the local mirror. An exception from the backend step therefore
 * leaves the mirror without the change. Deleting has two paths: a plain soft delete that demands
 * zero linked expenses, and a backend procedure that moves the expenses to another category.
 * Broken rules come back as a Failure with a fixed message, and caught exceptions as one built by
 * writeFailure.
 */
#include "features/shared_ledger/data/shared_category_repository.h"

#include "base/error.h"
#include "base/json.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/backend_client.h"

#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

const QString kWriteGroupRequired = QStringLiteral("Shared group id is required");
const QString kWriteCategoryRequired = QStringLiteral("Shared category id is required");
const QString kDuplicateCategoryName = QStringLiteral("Duplicate shared category name");
const QString kCategoryNotFound = QStringLiteral("Shared category not found");
const QString kDefaultUndeletable = QStringLiteral("Default shared category cannot be deleted");
const QString kDeleteCategoryAction = QStringLiteral("Failed to delete shared category");

// Gives the message of the first broken rule, or nothing when both ids are present. It expects
// trimmed ids, since an id of blanks would pass isEmpty.
std::optional<QString> validateCategoryTarget(const QString& categoryId, const QString& groupId) {
    if (groupId.isEmpty()) return kWriteGroupRequired;
    if (categoryId.isEmpty()) return kWriteCategoryRequired;
    return std::nullopt;
}

// The name must arrive trimmed, as its length is measured as given: 20 UTF-16 units pass and 21
// fail, and a character outside the basic plane uses two. The emoji is trimmed only for the test,
// so callers store it as it was entered.
std::optional<QString> validateCategoryInput(const QString& emoji, const QString& groupId, const QString& name) {
    if (groupId.isEmpty()) return kWriteGroupRequired;
    if (name.isEmpty() || name.size() > SharedCategoryRepository::kMaxNameLength)
        return QStringLiteral("Invalid shared category name");
    if (emoji.trimmed().isEmpty()) return QStringLiteral("Invalid shared category emoji");
    return std::nullopt;
}

// Compares without case or outer blanks, so " Food" clashes with "food".
bool hasDuplicateName(const QList<SharedCategory>& categories, const QString& name,
                      const std::optional<QString>& excludingId = std::nullopt) {
    const QString wanted = name.trimmed().toLower();
    return std::any_of(categories.begin(), categories.end(), [&](const SharedCategory& category) {
        // An empty excludingId is unequal to any id, so without an exclusion every category is
        // compared. updateCategory passes its own id, which lets a category keep its name while
        // its emoji changes.
        return category.id != excludingId && category.name.trimmed().toLower() == wanted;
    });
}

// Puts a new category behind the largest order in use: 0, 4 and 2 give 5, and gaps are not filled.
// Starting from the first element instead of 0 keeps this right for negative orders too.
int nextSortOrder(const QList<SharedCategory>& categories) {
    if (categories.isEmpty()) return 0;
    int largest = categories.front().sortOrder;
    for (const SharedCategory& category : categories) largest = std::max(largest, category.sortOrder);
    return largest + 1;
}

// The pointer refers to an element of the given list, so it must not outlive that list. Null means
// the id is not among the live categories.
const SharedCategory* liveCategoryWithId(const QList<SharedCategory>& categories, const QString& id) {
    for (const SharedCategory& category : categories)
        if (category.id == id) return &category;
    return nullptr;
}

// Must be called from inside a catch block; elsewhere current_exception is null and the cause
// would be lost.
Failure writeFailure(const QString& action) {
    return Failure(sharedLedgerWriteFailureMessage(action, std::current_exception()), std::current_exception());
}

}  // namespace

QCoro::Task<Result<SharedCategory>> SharedCategoryRepository::addCategory(QString emoji, QString groupId, QString name) {
    const QString group = groupId.trimmed();
    const QString trimmedName = name.trimmed();
    if (const std::optional<QString> message = validateCategoryInput(emoji, group, trimmedName)) co_return Failure(*message);
    try {
        const QList<SharedCategory> live = co_await refreshedLiveCategories(group);
        // The check runs on the freshly fetched list, so names added by other members up to that
        // fetch count as well.
        if (hasDuplicateName(live, trimmedName)) co_return Failure(kDuplicateCategoryName);
        SharedCategory category;
        // The id is made here, so the same complete row can go to the backend and to the mirror
        // without reading anything back.
        category.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        category.groupId = group;
        category.name = trimmedName;
        category.emoji = emoji;
        category.sortOrder = nextSortOrder(live);
        const Instant now = nowInstant();
        category.createdAt = now;
        category.updatedAt = now;
        co_await upsertRemote(category.toRemoteMap());
        const std::shared_ptr<Database> db = co_await _database.database();
        upsertLocal(*db, category);
        co_return Success<SharedCategory>{std::move(category)};
    } catch (...) {
        co_return writeFailure(QStringLiteral("Failed to add shared category"));
    }
}

// The default category may be renamed here; the deletes refuse it and reordering skips it. Only
// name, emoji and the time of change are handed to copyWith.
QCoro::Task<Result<SharedCategory>> SharedCategoryRepository::updateCategory(QString categoryId, QString emoji,
                                                                             QString groupId, QString name) {
    const QString group = groupId.trimmed();
    const QString id = categoryId.trimmed();
    const QString trimmedName = name.trimmed();
    if (const std::optional<QString> message = validateCategoryTarget(id, group)) co_return Failure(*message);
    if (const std::optional<QString> message = validateCategoryInput(emoji, group, trimmedName)) co_return Failure(*message);
    try {
        const QList<SharedCategory> live = co_await refreshedLiveCategories(group);
        const SharedCategory* current = liveCategoryWithId(live, id);
        if (!current) throw Error(QStringLiteral("Shared category ") + id + QStringLiteral(" is not among the live categories"));
        if (hasDuplicateName(live, trimmedName, id)) co_return Failure(kDuplicateCategoryName);
        SharedCategory::Changes changes;
        changes.name = trimmedName;
        changes.emoji = emoji;
        SharedCategory changed = current->copyWith(nowInstant(), changes);
        co_await upsertRemote(changed.toRemoteMap());
        const std::shared_ptr<Database> db = co_await _database.database();
        upsertLocal(*db, changed);
        co_return Success<SharedCategory>{std::move(changed)};
    } catch (...) {
        co_return writeFailure(QStringLiteral("Failed to update shared category"));
    }
}

// Gives the listed categories the positions 0, 1, 2 and so on in the order given. Live categories
// that are not listed keep their old order value.
QCoro::Task<Result<QList<SharedCategory>>> SharedCategoryRepository::reorderCategories(QString groupId,
                                                                                       QStringList categoryIds) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kWriteGroupRequired);
    try {
        const QList<SharedCategory> live = co_await refreshedLiveCategories(group);
        const Instant now = nowInstant();
        QSet<QString> seen;
        QList<SharedCategory> moved;
        int position = 0;
        for (const QString& given : categoryIds) {
            const QString id = given.trimmed();
            if (id.isEmpty() || seen.contains(id)) continue;
            seen.insert(id);
            const SharedCategory* category = liveCategoryWithId(live, id);
            // Skipped entries use up no position. For the ids B, default, B, A the result is B at
            // 0 and A at 1, because the second B is already in `seen` and the default category is
            // never moved.
            if (!category || category->isDefault) continue;
            SharedCategory::Changes changes;
            changes.sortOrder = position++;
            moved.append(category->copyWith(now, changes));
        }
        for (const SharedCategory& category : moved) co_await upsertRemote(category.toRemoteMap());
        const std::shared_ptr<Database> db = co_await _database.database();
        // The backend has accepted every moved row by now. The transaction applies the new
        // positions to the mirror together, so a failing statement does not leave half an order
        // behind.
        db->transaction([&] {
            for (const SharedCategory& category : moved)
                db->execute(QStringLiteral("UPDATE shared_categories SET sortOrder = ?, updated_at = ?, is_dirty = 0, "
                                           "source_device = 'desktop' WHERE group_id = ? AND id = ?"),
                            {category.sortOrder, category.updatedAt->toIso8601(), group, category.id});
        });
        // Read back from the mirror so that the answer also holds the categories that were not
        // moved.
        co_return Success<QList<SharedCategory>>{localCategories(*db, group)};
    } catch (...) {
        co_return writeFailure(QStringLiteral("Failed to reorder shared categories"));
    }
}

// Marks the category as deleted on the backend and then in the mirror, with the same stamp. It
// checks no rules itself: deleteCategory has to rule out the default category and linked expenses
// first.
QCoro::Task<Result<void>> SharedCategoryRepository::softDelete(SharedCategory category, QString groupId) {
    try {
        const QString stamp = nowInstant(true).toIso8601();
        Json values = Json::object();
        values["deleted_at"] = toStd(stamp);
        values["source_device"] = "desktop";
        TableQuery query = _client->from(QStringLiteral("sync_shared_categories"));
        // An update that matches no row is not an error in itself, so the touched ids are
        // requested and handed to the check below. The backend row is found by key(), the mirror
        // row by id.
        query.update(std::move(values))
            .eq(QStringLiteral("group_id"), toStd(groupId))
            .eq(QStringLiteral("cloud_id"), toStd(category.key()))
            .select(QStringLiteral("cloud_id"));
        const std::vector<Json> changed = co_await query.rows();
        ensureSharedRemoteRowsAffected(Json(changed), QStringLiteral("sync_shared_categories soft delete"));
        const std::shared_ptr<Database> db = co_await _database.database();
        db->execute(QStringLiteral("UPDATE shared_categories SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                                   "source_device = 'desktop' WHERE group_id = ? AND id = ?"),
                    {stamp, stamp, groupId, category.id});
        co_return Success<void>{};
    } catch (...) {
        co_return writeFailure(kDeleteCategoryAction);
    }
}

// Deletes only when the count of linked expenses succeeds and is zero.
QCoro::Task<Result<void>> SharedCategoryRepository::deleteCategory(QString categoryId, QString groupId) {
    const QString group = groupId.trimmed();
    const QString id = categoryId.trimmed();
    if (const std::optional<QString> message = validateCategoryTarget(id, group)) co_return Failure(*message);
    SharedCategory target;
    try {
        const QList<SharedCategory> live = co_await refreshedLiveCategories(group);
        const SharedCategory* category = liveCategoryWithId(live, id);
        if (!category) co_return Failure(kCategoryNotFound);
        if (category->isDefault) co_return Failure(kDefaultUndeletable);
        // Copied because `live`, and the pointer into it, end with the try block.
        target = *category;
    } catch (...) {
        co_return writeFailure(kDeleteCategoryAction);
    }
    const Result<int> count = co_await countLinkedExpenses(id, group);
    // Without a count nobody knows whether expenses would lose their category, so the delete stops
    // here.
    if (count.isFailure()) co_return Failure(QStringLiteral("Failed to verify linked shared expenses"));
    if (count.value() > 0) co_return Failure(QStringLiteral("Shared category has linked expenses"));
    co_return co_await softDelete(std::move(target), group);
}

// The receiver must be another live category of the same group; the default one is allowed as
// receiver but not as the category to delete.
QCoro::Task<Result<void>> SharedCategoryRepository::deleteCategoryMovingExpenses(QString categoryId, QString groupId,
                                                                                 QString moveToCategoryId) {
    const QString group = groupId.trimmed();
    const QString id = categoryId.trimmed();
    const QString moveTo = moveToCategoryId.trimmed();
    if (const std::optional<QString> message = validateCategoryTarget(id, group)) co_return Failure(*message);
    if (moveTo.isEmpty() || moveTo == id) co_return Failure(QStringLiteral("Move target shared category is invalid"));
    SharedCategory deleted;
    SharedCategory receiver;
    try {
        const QList<SharedCategory> live = co_await refreshedLiveCategories(group);
        const SharedCategory* category = liveCategoryWithId(live, id);
        if (!category) co_return Failure(kCategoryNotFound);
        if (category->isDefault) co_return Failure(kDefaultUndeletable);
        const SharedCategory* target = liveCategoryWithId(live, moveTo);
        if (!target) co_return Failure(QStringLiteral("Move target shared category not found"));
        deleted = *category;
        receiver = *target;
    } catch (...) {
        co_return writeFailure(kDeleteCategoryAction);
    }
    // A failed count moves all the same: the procedure moves whatever there is.
    const Result<int> count = co_await countLinkedExpenses(id, group);
    // With nothing to move the plain delete is enough. It fetches the categories and counts again,
    // so an expense linked in the meantime makes it fail instead of leaving that expense behind.
    if (count.isSuccess() && count.value() == 0) co_return co_await deleteCategory(id, group);
    try {
        Json args = Json::object();
        args["p_group_id"] = toStd(group);
        args["p_category_id"] = toStd(deleted.key());
        args["p_move_to_category_id"] = toStd(receiver.key());
        // A single backend call covers both the move and the delete, so no separate soft delete
        // follows. It is given the categories' keys, while the mirror statements below use their
        // local ids.
        co_await _client->rpc(QStringLiteral("delete_shared_category_moving_expenses_v1"), std::move(args));
        const QString stamp = nowInstant(true).toIso8601();
        const std::shared_ptr<Database> db = co_await _database.database();
        // Repeats the backend's change in the mirror as one unit, so a failing statement cannot
        // leave expenses moved with the old category still live. Expenses already deleted keep
        // their old category id.
        db->transaction([&] {
            db->execute(QStringLiteral("UPDATE shared_expenses SET shared_category_id = ?, updated_at = ? "
                                       "WHERE group_id = ? AND shared_category_id = ? AND deleted_at IS NULL"),
                        {receiver.id, stamp, group, deleted.id});
            db->execute(QStringLiteral("UPDATE shared_categories SET deleted_at = ?, updated_at = ? WHERE group_id = ? AND id = ?"),
                        {stamp, stamp, group, deleted.id});
        });
        co_return Success<void>{};
    } catch (...) {
        co_return writeFailure(kDeleteCategoryAction);
    }
}

QCoro::Task<Result<int>> SharedCategoryRepository::countLinkedExpenses(QString categoryId, QString groupId) {
    // The counter takes the group first and the category second, the reverse of this method's
    // parameters; both are strings, so a swap would compile.
    co_return co_await _counter->countByCategoryId(groupId.trimmed(), categoryId.trimmed());
}

}  // namespace quillet
