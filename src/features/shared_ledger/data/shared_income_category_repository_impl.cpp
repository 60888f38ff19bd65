/*
 * Keeps a group's shared income categories in a backend table and in a local mirror table. Lists
 * are answered from the mirror, which a refresh first brings in line with the backend when asked.
 * Adding, renaming, deleting and seeding run in a fixed order: refresh, check against the live
 * mirror rows, write to the backend, and only then write the mirror, so a refused or failed
 * backend write leaves its change out of the mirror. These calls turn exceptions into Failure
 * results, whereas the name lookup lets them through. The providers at the end build the
 * repository and offer a refreshed list per group.
 */
#include "features/shared_ledger/data/shared_income_category_repository_impl.h"

#include "base/error.h"
#include "base/json.h"
#include "core/database/database.h"
#include "core/database/sql_placeholders.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_backend_client.h"
#include "features/shared_ledger/data/shared_remote_soft_delete.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/table_query.h"
#include "platform/state/provider_container.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

const QString kIncomeCategoriesRemote = QStringLiteral("sync_shared_income_categories");
// The SQL statements below spell this table name out, so a new name has to be changed there as
// well as here.
const QString kIncomeCategoriesLocal = QStringLiteral("shared_income_categories");
const QString kIncomeCategoryGroupRequired = QStringLiteral("Shared group id is required");
const QString kIncomeCategoryIdRequired = QStringLiteral("Shared income category id is required");
const QString kIncomeCategoryNameInvalid = QStringLiteral("Invalid shared income category name");
const QString kIncomeCategoryDuplicate = QStringLiteral("Duplicate shared income category name");
const QString kIncomeCategoryMissing = QStringLiteral("Shared income category not found");

// Expects a name that is already trimmed, otherwise blanks would pass as a name. The limit is
// inclusive and counts UTF-16 units, so an emoji outside the basic plane takes two.
bool isValidIncomeCategoryName(const QString& trimmedName) {
    return !trimmedName.isEmpty() && trimmedName.size() <= SharedIncomeCategoryRepositoryImpl::kMaxNameLength;
}

// Another live category already carries the name (trimmed, in any case).
bool incomeCategoryNameTaken(const QList<SharedIncomeCategory>& live, const QString& name, const QString& exceptId = {}) {
    // Only the stored names are trimmed here; the callers trim the wanted one. A stored " Salary "
    // therefore clashes with a new "salary".
    const QString wanted = name.toLower();
    return std::any_of(live.begin(), live.end(), [&](const SharedIncomeCategory& category) {
        return category.id != exceptId && category.name.trimmed().toLower() == wanted;
    });
}

// The result points into the given list, so it holds only while that list lives unchanged. Null
// means the id is deleted, unknown or from another group than the one the list was read for.
const SharedIncomeCategory* liveIncomeCategory(const QList<SharedIncomeCategory>& live, const QString& id) {
    for (const SharedIncomeCategory& category : live)
        if (category.id == id) return &category;
    return nullptr;
}

// Must be called inside a catch block: both the message and the kept cause come from the exception
// being handled.
Failure incomeCategoryWriteFailure(const QString& action) {
    return Failure(sharedLedgerWriteFailureMessage(action, std::current_exception()), std::current_exception());
}

}  // namespace

SharedIncomeCategoryRepositoryImpl::SharedIncomeCategoryRepositoryImpl(ExpenseDatabase& database, std::shared_ptr<BackendClient> client)
    : _database(database), _client(std::move(client)) {}

// A missing client is reported on first use, not at construction, so reads that skip the refresh
// still work without a backend.
BackendClient& SharedIncomeCategoryRepositoryImpl::remote() const {
    if (!_client) throw Error(QStringLiteral("No backend connection"));
    return *_client;
}

// Pulls the group's rows into the mirror, then marks as deleted the mirror rows the backend no
// longer returns. The group id is a reference that is read again after suspensions, so the caller
// has to keep it alive until the task ends; the callers here await at once with their own copy.
QCoro::Task<void> SharedIncomeCategoryRepositoryImpl::refresh(const QString& groupId) {
    TableQuery query = remote().from(kIncomeCategoriesRemote);
    query.select(SharedIncomeCategory::remoteColumns())
        .eq(QStringLiteral("group_id"), Json(toStd(groupId)))
        .order(QStringLiteral("sort_order"));
    // The download finishes and is parsed before the first local write, so a failed request leaves
    // the mirror as it was.
    const std::vector<Json> rows = co_await query.rows();
    QList<SharedIncomeCategory> pulled;
    pulled.reserve(qsizetype(rows.size()));
    for (const Json& row : rows) pulled.append(SharedIncomeCategory::fromRemoteMap(row));

    const std::shared_ptr<Database> database = co_await _database.database();
    QVariantList keep;
    for (const SharedIncomeCategory& category : pulled) {
        database->insert(kIncomeCategoriesLocal, category.toLocalMap(), Database::ConflictAction::Replace);
        if (!category.id.isEmpty()) keep.append(category.id);
    }
    // Only live, clean rows with a cloud id are swept. A dirty row, or one without a cloud id, may
    // not have reached the backend, so its absence there proves nothing. For example, with a, b
    // and c clean in the mirror and a and c pulled, b is marked deleted.
    const QString now = nowInstant().toIso8601();
    QVariantList values{now, now, groupId};
    QString sql = QStringLiteral("UPDATE shared_income_categories SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                                 "source_device = 'desktop' WHERE group_id = ? AND deleted_at IS NULL AND is_dirty = 0 AND "
                                 "cloud_id IS NOT NULL");
    // With nothing to keep, the clause is left out and the sweep takes all clean, live cloud rows
    // of the group. Otherwise the ids are bound after the three leading values, in the order of
    // the placeholders: two ids make five values.
    if (!keep.isEmpty()) {
        sql += QStringLiteral(" AND cloud_id NOT IN (") + sqlPlaceholders(int(keep.size())) + QLatin1Char(')');
        values.append(keep);
    }
    database->execute(sql, values);
}

QList<SharedIncomeCategory> SharedIncomeCategoryRepositoryImpl::liveCategories(Database& database, const QString& groupId) {
    QList<SharedIncomeCategory> categories;
    for (const Row& row : database.query(QStringLiteral("SELECT * FROM shared_income_categories WHERE group_id = ? AND "
                                                        "deleted_at IS NULL ORDER BY sort_order ASC, created_at ASC"),
                                         {groupId}))
        categories.append(SharedIncomeCategory::fromLocalMap(row));
    return categories;
}

// Conflicts are resolved on group and cloud id, so sending a known category again updates its row
// instead of adding a second one. Adding, renaming and seeding all rely on this.
QCoro::Task<void> SharedIncomeCategoryRepositoryImpl::upsertRemote(std::vector<Json> rows) {
    TableQuery query = remote().from(kIncomeCategoriesRemote);
    query.upsert(std::move(rows), UpsertOptions{{QStringLiteral("group_id"), QStringLiteral("cloud_id")}});
    co_await query.execute();
}

// Judges by the local group and member tables alone. It spares a pointless request, but the
// backend still has the last word, which is why seeding also handles a refusal.
bool SharedIncomeCategoryRepositoryImpl::mayManage(Database& database, const std::optional<QString>& userId, const QString& groupId) {
    const QString user = userId.value_or(QString()).trimmed();
    // Without this check an empty user would equal the empty text read for a group that has no
    // local row, and would pass as its owner.
    if (user.isEmpty()) return false;
    if (database.queryValue(QStringLiteral("SELECT owner_user_id FROM shared_groups WHERE id = ?"), {groupId}).toString() == user)
        return true;
    const QString role = database
                             .queryValue(QStringLiteral("SELECT role FROM shared_members WHERE group_id = ? AND user_id = ? AND "
                                                        "status = 'active' LIMIT 1"),
                                         {groupId, user})
                             .toString();
    // No active membership gives an empty role, which counts as no permission.
    return role == QLatin1String("owner") || role == QLatin1String("admin");
}

// With a refresh requested, a backend error fails the whole call even if the mirror holds rows;
// pass false to get those.
QCoro::Task<Result<QList<SharedIncomeCategory>>> SharedIncomeCategoryRepositoryImpl::getCategories(QString groupId, bool refreshRemote) {
    groupId = groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kIncomeCategoryGroupRequired);
    try {
        if (refreshRemote) co_await refresh(groupId);
        const std::shared_ptr<Database> database = co_await _database.database();
        co_return Success<QList<SharedIncomeCategory>>{liveCategories(*database, groupId)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared income categories: "));
    }
}

// Creates the starting categories for a group that never had any. Where seeding does not apply or
// is refused, the result is a Success with the live list, not a Failure.
QCoro::Task<Result<QList<SharedIncomeCategory>>> SharedIncomeCategoryRepositoryImpl::ensureSeedCategories(std::optional<QString> userId,
                                                                                                         QString groupId,
                                                                                                         QList<DefaultCategory> seeds) {
    groupId = groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kIncomeCategoryGroupRequired);
    try {
        // Without this pull, an unfilled mirror would look like a group that has no categories.
        co_await refresh(groupId);
        std::shared_ptr<Database> database = co_await _database.database();
        const QList<SharedIncomeCategory> live = liveCategories(*database, groupId);
        if (!live.isEmpty() || seeds.isEmpty()) co_return Success<QList<SharedIncomeCategory>>{live};
        // A group that had categories once (all deleted since) is not seeded again.
        if (database->queryValue(QStringLiteral("SELECT 1 FROM shared_income_categories WHERE group_id = ? LIMIT 1"), {groupId}).isValid())
            co_return Success<QList<SharedIncomeCategory>>{live};
        if (!mayManage(*database, userId, groupId)) co_return Success<QList<SharedIncomeCategory>>{live};

        const Instant now = nowInstant();
        QList<SharedIncomeCategory> seeded;
        std::vector<Json> rows;
        for (const DefaultCategory& seed : seeds) {
            SharedIncomeCategory category;
            // The seed's fixed id, not a random one, lets two devices seeding the same group meet
            // on the same backend rows rather than double them.
            category.id = seed.id;
            category.groupId = groupId;
            category.name = seed.name;
            // Read before the append, so the seeds are numbered 0, 1, 2 in their given order.
            category.sortOrder = int(seeded.size());
            category.isSeed = true;
            category.createdAt = now;
            category.updatedAt = now;
            rows.push_back(category.toRemoteMap());
            seeded.append(category);
        }
        bool refused = false;
        try {
            co_await upsertRemote(std::move(rows));
        } catch (...) {
            // A member the backend does not let seed simply sees no categories yet.
            if (!isSharedLedgerNotAuthorized(sharedLedgerWriteFailureMessage(QStringLiteral("seed"), std::current_exception())))
                throw;
            refused = true;
        }
        // Leaves before the inserts, so the mirror never shows seeds the backend turned down.
        // Other errors were rethrown and end as a Failure below.
        if (refused) co_return Success<QList<SharedIncomeCategory>>{live};

        database = co_await _database.database();
        for (const SharedIncomeCategory& category : seeded)
            database->insert(kIncomeCategoriesLocal, category.toLocalMap(), Database::ConflictAction::Replace);
        // Read back from the mirror so that the caller gets the same ordering as from a plain
        // load.
        co_return Success<QList<SharedIncomeCategory>>{liveCategories(*database, groupId)};
    } catch (...) {
        co_return incomeCategoryWriteFailure(QStringLiteral("Failed to seed shared income categories"));
    }
}

QCoro::Task<Result<SharedIncomeCategory>> SharedIncomeCategoryRepositoryImpl::addCategory(QString groupId, QString name) {
    groupId = groupId.trimmed();
    name = name.trimmed();
    if (groupId.isEmpty()) co_return Failure(kIncomeCategoryGroupRequired);
    if (!isValidIncomeCategoryName(name)) co_return Failure(kIncomeCategoryNameInvalid);
    try {
        // Pulled first so that the duplicate check and the next sort position take in categories
        // added on other devices.
        co_await refresh(groupId);
        std::shared_ptr<Database> database = co_await _database.database();
        const QList<SharedIncomeCategory> live = liveCategories(*database, groupId);
        if (incomeCategoryNameTaken(live, name)) co_return Failure(kIncomeCategoryDuplicate);

        SharedIncomeCategory category;
        category.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        category.groupId = groupId;
        category.name = name;
        // The new category goes after the highest live position, and gaps are not filled: 0, 1 and
        // 4 give 5. Deleted rows do not count, so their positions can be used again.
        int highest = -1;
        for (const SharedIncomeCategory& other : live) highest = std::max(highest, other.sortOrder);
        category.sortOrder = live.isEmpty() ? 0 : highest + 1;
        category.createdAt = nowInstant();
        category.updatedAt = category.createdAt;

        std::vector<Json> batch;
        batch.push_back(category.toRemoteMap());
        co_await upsertRemote(std::move(batch));
        database = co_await _database.database();
        database->insert(kIncomeCategoriesLocal, category.toLocalMap(), Database::ConflictAction::Replace);
        co_return Success<SharedIncomeCategory>{category};
    } catch (...) {
        co_return incomeCategoryWriteFailure(QStringLiteral("Failed to add shared income category"));
    }
}

QCoro::Task<Result<SharedIncomeCategory>> SharedIncomeCategoryRepositoryImpl::renameCategory(QString categoryId, QString groupId,
                                                                                            QString newName) {
    categoryId = categoryId.trimmed();
    groupId = groupId.trimmed();
    newName = newName.trimmed();
    if (groupId.isEmpty()) co_return Failure(kIncomeCategoryGroupRequired);
    if (categoryId.isEmpty()) co_return Failure(kIncomeCategoryIdRequired);
    if (!isValidIncomeCategoryName(newName)) co_return Failure(kIncomeCategoryNameInvalid);
    try {
        co_await refresh(groupId);
        std::shared_ptr<Database> database = co_await _database.database();
        const QList<SharedIncomeCategory> live = liveCategories(*database, groupId);
        const SharedIncomeCategory* current = liveIncomeCategory(live, categoryId);
        if (!current) co_return Failure(kIncomeCategoryMissing);
        // Its own name in another case is no clash.
        if (incomeCategoryNameTaken(live, newName, categoryId)) co_return Failure(kIncomeCategoryDuplicate);

        // A copy with the same id, so the upsert changes the existing row. Giving the current name
        // again is accepted and still writes a new update time.
        const SharedIncomeCategory renamed = current->copyWith(newName, nowInstant());
        std::vector<Json> batch;
        batch.push_back(renamed.toRemoteMap());
        co_await upsertRemote(std::move(batch));
        database = co_await _database.database();
        database->insert(kIncomeCategoriesLocal, renamed.toLocalMap(), Database::ConflictAction::Replace);
        co_return Success<SharedIncomeCategory>{renamed};
    } catch (...) {
        co_return incomeCategoryWriteFailure(QStringLiteral("Failed to rename shared income category"));
    }
}

// A soft delete: the row stays with its deletion time, which keeps its name available to the
// lookup below and stops the group from being seeded again.
QCoro::Task<Result<void>> SharedIncomeCategoryRepositoryImpl::deleteCategory(QString categoryId, QString groupId) {
    categoryId = categoryId.trimmed();
    groupId = groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kIncomeCategoryGroupRequired);
    if (categoryId.isEmpty()) co_return Failure(kIncomeCategoryIdRequired);
    try {
        co_await refresh(groupId);
        std::shared_ptr<Database> database = co_await _database.database();
        // The list is a temporary that dies with this condition, so the pointer may be tested here
        // but not kept.
        if (!liveIncomeCategory(liveCategories(*database, groupId), categoryId)) co_return Failure(kIncomeCategoryMissing);

        // One text serves the backend and both mirror columns, so the two sides agree on the time.
        const QString deletedAt = nowInstant(true).toIso8601();
        co_await softDeleteSharedRemoteRow(remote(), kIncomeCategoriesRemote, groupId, categoryId, deletedAt,
                                           QStringLiteral("sync_shared_income_categories soft delete"));

        database = co_await _database.database();
        // Marked clean because the backend already has the deletion.
        database->execute(QStringLiteral("UPDATE shared_income_categories SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                                         "source_device = 'desktop' WHERE group_id = ? AND id = ?"),
                          {deletedAt, deletedAt, groupId, categoryId});
        co_return ok();
    } catch (...) {
        co_return incomeCategoryWriteFailure(QStringLiteral("Failed to delete shared income category"));
    }
}

// Reads the mirror without a refresh, and leaves out the deleted filter so that ids of removed
// categories still resolve to a name. A blank group id is not refused, only looked up, and
// database errors reach the caller as exceptions.
QCoro::Task<QHash<QString, QString>> SharedIncomeCategoryRepositoryImpl::getCategoryNamesIncludingDeleted(QString groupId) {
    groupId = groupId.trimmed();
    const std::shared_ptr<Database> database = co_await _database.database();
    QHash<QString, QString> names;
    for (const Row& row : database->query(QStringLiteral("SELECT id, name FROM shared_income_categories WHERE group_id = ?"), {groupId}))
        names.insert(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("name")).toString());
    co_return names;
}

const Provider<SharedIncomeCategoryRepository> sharedIncomeCategoryRepositoryProvider{
    [](Ref& ref) -> std::shared_ptr<SharedIncomeCategoryRepository> {
        // The client may be none; the repository is still built, and only calls that need the
        // backend fail.
        return std::make_shared<SharedIncomeCategoryRepositoryImpl>(ExpenseDatabase::instance(), sharedBackendClientOrNone(ref));
    },
    QStringLiteral("sharedIncomeCategoryRepositoryProvider")};

const FutureFamilyProvider<QList<SharedIncomeCategory>, QString> sharedIncomeCategoriesRemoteProvider{
    [](Ref& ref, const QString& groupId) -> QCoro::Task<QList<SharedIncomeCategory>> {
        const std::shared_ptr<SharedIncomeCategoryRepository> repository = ref.watch(sharedIncomeCategoryRepositoryProvider);
        // The inner coroutine takes its values as parameters, which are copied into its frame.
        // Captures would belong to the temporary lambda and be gone after the first suspension, as
        // could the referenced group id.
        return [](std::shared_ptr<SharedIncomeCategoryRepository> repository, QString groupId) -> QCoro::Task<QList<SharedIncomeCategory>> {
            const Result<QList<SharedIncomeCategory>> categories = co_await repository->getCategories(groupId, true);
            // The task can carry only a list, so a Failure has to leave it as an exception.
            if (categories.isFailure()) throw Error(categories.message());
            co_return categories.value();
        }(repository, groupId);
    },
    QStringLiteral("sharedIncomeCategoriesRemoteProvider"), /*autoDispose=*/true};

}  // namespace quillet
