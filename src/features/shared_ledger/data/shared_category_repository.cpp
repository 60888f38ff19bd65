/*
 * Keeps a group's expense categories in a local mirror of the backend table and serves them as
 * lists. Reads come from the mirror when it has live rows, unless a refresh is asked for; a
 * refresh loads the backend rows, writes them to the mirror and hides the clean ones that are
 * gone. When no live category turns up, control passes to the seeding step, which writes the
 * defaults to the backend and then to the mirror if the user may manage the group. The providers
 * at the end wrap these reads and turn a failed Result into a thrown Error.
 */
#include "features/shared_ledger/data/shared_category_repository.h"

#include "base/error.h"
#include "base/json.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/local_shared_category_expense_counter.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kCategoryGroupRequired = QStringLiteral("Shared group id is required");
const QString kLoadCategoriesPrefix = QStringLiteral("Failed to load shared categories: ");
const QString kSeedCategoriesAction = QStringLiteral("Failed to seed shared categories");
const QString kRemoteCategoryColumns = QStringLiteral(
    "cloud_id, group_id, name, emoji, sort_order, is_default, budget_amount, deleted_at, created_at, updated_at");

// "?, ?, ?" for a NOT IN list.
QString categoryKeyMarks(int count) {
    QStringList marks;
    for (int i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

}  // namespace

// A null counter is replaced by one that counts in the same local database. A null client is
// accepted as well: reads of a filled mirror still work, while the backend calls throw.
SharedCategoryRepository::SharedCategoryRepository(ExpenseDatabase& database, std::shared_ptr<BackendClient> client,
                                                   std::shared_ptr<SharedCategoryExpenseCounter> counter)
    : _database(database), _client(std::move(client)), _counter(std::move(counter)) {
    if (!_counter) _counter = std::make_shared<LocalSharedCategoryExpenseCounter>(_database);
}

// Deleted rows are returned too, as the query has no deleted_at condition, so a caller that wants
// live categories has to check deletedAt itself.
QCoro::Task<std::vector<SharedCategory>> SharedCategoryRepository::loadRemoteCategories(QString groupId) {
    if (!_client) throw Error(QStringLiteral("No backend client"));
    TableQuery query = _client->from(QStringLiteral("sync_shared_categories"));
    query.select(kRemoteCategoryColumns).eq(QStringLiteral("group_id"), toStd(groupId)).order(QStringLiteral("sort_order"));
    const std::vector<Json> rows = co_await query.rows();
    std::vector<SharedCategory> categories;
    categories.reserve(rows.size());
    for (const Json& row : rows) categories.push_back(SharedCategory::fromRemoteMap(row));
    co_return categories;
}

// Defaults come before the group's own categories whatever their sort order: a default with
// sortOrder 9 precedes a custom one with sortOrder 0. The created time only settles ties.
QList<SharedCategory> SharedCategoryRepository::localCategories(Database& db, const QString& groupId) const {
    QList<SharedCategory> categories;
    for (const Row& row : db.query(QStringLiteral("SELECT * FROM shared_categories WHERE group_id = ? AND deleted_at IS NULL "
                                                  "ORDER BY isDefault DESC, sortOrder ASC, created_at ASC"),
                                   {groupId}))
        categories.append(SharedCategory::fromLocalMap(row));
    return categories;
}

// Marks rows deleted instead of removing them. Rows with unsent changes (is_dirty 1) and rows
// without a cloud id are left alone, since their absence from the snapshot does not show that the
// backend dropped them.
void SharedCategoryRepository::hideLocalCategoriesMissingFromRemoteSnapshot(
    Database& db, const QString& groupId, const std::vector<SharedCategory>& snapshot) const {
    QStringList keys;
    for (const SharedCategory& category : snapshot) {
        const QString key = category.key();
        // A repeated key would only add another bound parameter to the NOT IN list.
        if (!key.isEmpty() && !keys.contains(key)) keys << key;
    }
    const QString stamp = nowInstant().toIso8601();
    QStringList conditions{QStringLiteral("group_id = ?"), QStringLiteral("deleted_at IS NULL"), QStringLiteral("is_dirty = 0"),
                           QStringLiteral("cloud_id IS NOT NULL")};
    // The order follows the placeholders: two stamps for the SET clause, then the group, then the
    // keys. A new condition with a parameter has to keep the two lists in step.
    QVariantList values{stamp, stamp, groupId};
    // With no keys the NOT IN condition is dropped, so an empty snapshot hides every clean, keyed,
    // live row of the group.
    if (!keys.isEmpty()) {
        conditions << QStringLiteral("cloud_id NOT IN (") + categoryKeyMarks(int(keys.size())) + QLatin1Char(')');
        for (const QString& key : keys) values << key;
    }
    db.execute(QStringLiteral("UPDATE shared_categories SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                              "source_device = 'desktop' WHERE ") +
                   conditions.join(QStringLiteral(" AND ")),
               values);
}

// The backend is read before the mirror is touched, so a failed load throws and leaves the mirror
// as it was. If the backend has a and b while the mirror has clean rows a and c, then a and b are
// written and c is hidden.
QCoro::Task<void> SharedCategoryRepository::refreshRemoteCategoriesIntoLocal(QString groupId) {
    const std::vector<SharedCategory> remote = co_await loadRemoteCategories(groupId);
    const std::shared_ptr<Database> db = co_await _database.database();
    for (const SharedCategory& category : remote) upsertLocal(*db, category);
    hideLocalCategoriesMissingFromRemoteSnapshot(*db, groupId, remote);
}

// Conflicts are resolved on group and cloud id together, so the same seed id can exist in several
// groups, and sending a row again updates it instead of adding a second one.
QCoro::Task<void> SharedCategoryRepository::upsertRemote(Json row) {
    if (!_client) throw Error(QStringLiteral("No backend client"));
    UpsertOptions options;
    options.onConflict = {QStringLiteral("group_id"), QStringLiteral("cloud_id")};
    co_await _client->from(QStringLiteral("sync_shared_categories")).upsert(std::move(row), options).execute();
}

// SQLite's REPLACE deletes the conflicting row and inserts a new one, so a column that
// toLocalMap() leaves out falls back to its default rather than keeping its old value.
void SharedCategoryRepository::upsertLocal(Database& db, const SharedCategory& category) const {
    db.insert(QStringLiteral("shared_categories"), category.toLocalMap(), Database::ConflictAction::Replace);
}

QCoro::Task<QList<SharedCategory>> SharedCategoryRepository::refreshedLiveCategories(QString groupId) {
    co_await refreshRemoteCategoriesIntoLocal(groupId);
    const std::shared_ptr<Database> db = co_await _database.database();
    co_return localCategories(*db, groupId);
}

// An exception while reading the user counts as signed out. canManage then refuses, so the
// categories still load and only the seeding is skipped.
std::optional<QString> SharedCategoryRepository::currentUserIdSafe() const {
    try {
        if (!_client) return std::nullopt;
        const std::optional<AuthUser> user = _client->auth().currentUser();
        if (!user || user->id.isEmpty()) return std::nullopt;
        return user->id;
    } catch (...) {
        return std::nullopt;
    }
}

// Exceptions do not leave this method as such: the handler below turns them into a Failure with
// the load prefix. A blank group id is refused before any database or backend access.
QCoro::Task<Result<QList<SharedCategory>>> SharedCategoryRepository::getCategories(QString groupId, bool refreshRemote) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kCategoryGroupRequired);
    try {
        if (refreshRemote) {
            QList<SharedCategory> live = co_await refreshedLiveCategories(group);
            if (live.isEmpty()) co_return co_await seedDefaultsIfNeverSeeded(group);
            co_return Success<QList<SharedCategory>>{std::move(live)};
        }
        const std::shared_ptr<Database> db = co_await _database.database();
        QList<SharedCategory> mirrored = localCategories(*db, group);
        // A mirror with any live row answers without the backend, so changes made elsewhere show
        // up only after a call with refreshRemote set.
        if (!mirrored.isEmpty()) co_return Success<QList<SharedCategory>>{std::move(mirrored)};
        const std::vector<SharedCategory> remote = co_await loadRemoteCategories(group);
        if (remote.empty()) co_return co_await seedDefaultsIfNeverSeeded(group);
        // Rows deleted on the backend are not mirrored here; the backend's order is kept.
        QList<SharedCategory> live;
        for (const SharedCategory& category : remote) {
            if (category.deletedAt) continue;
            upsertLocal(*db, category);
            live.append(category);
        }
        if (live.isEmpty()) co_return co_await seedDefaultsIfNeverSeeded(group);
        co_return Success<QList<SharedCategory>>{std::move(live)};
    } catch (...) {
        co_return failureFromCurrent(kLoadCategoriesPrefix);
    }
}

// Moves 'other' to the front and keeps the rest in their order: food, other, fun becomes other,
// food, fun. The seeding loop writes in this order and may stop early, so 'other' is the first to
// be stored. The sortOrder values do not change, so the displayed order is unaffected.
QList<DefaultCategory> SharedCategoryRepository::seedOrder(QList<DefaultCategory> seeds) {
    QList<DefaultCategory> ordered;
    for (const DefaultCategory& seed : seeds)
        if (seed.id == QLatin1String("other")) ordered.append(seed);
    for (const DefaultCategory& seed : seeds)
        if (seed.id != QLatin1String("other")) ordered.append(seed);
    return ordered;
}

// The language decides which default names are written; if the app's locale cannot be resolved,
// the detected language is used. No refresh is asked for, because getCategories has already read
// the backend on each path that leads here.
QCoro::Task<Result<QList<SharedCategory>>> SharedCategoryRepository::seedDefaultsIfNeverSeeded(QString groupId) {
    QString language;
    try {
        language = QLocale::languageToCode(resolveAppLocaleFromPrefs().language());
    } catch (...) {
        language = DefaultCategories::detectLanguageCode();
    }
    co_return co_await ensureSeedCategories(currentUserIdSafe(), groupId,
                                            seedOrder(DefaultCategories::expenseCategories(language)), false);
}

// Decided from the local tables alone. The group's recorded owner passes even without a member
// row; anyone else needs an active membership with the role owner or admin. A missing or blank
// user id never passes.
bool SharedCategoryRepository::canManage(Database& db, const std::optional<QString>& userId, const QString& groupId) const {
    const QString user = userId.value_or(QString()).trimmed();
    if (user.isEmpty()) return false;
    if (db.queryValue(QStringLiteral("SELECT 1 FROM shared_groups WHERE id = ? AND owner_user_id = ? LIMIT 1"), {groupId, user})
            .isValid())
        return true;
    const QVariant role = db.queryValue(
        QStringLiteral("SELECT role FROM shared_members WHERE group_id = ? AND user_id = ? AND status = 'active' LIMIT 1"),
        {groupId, user});
    return role.isValid() && (role.toString() == QLatin1String("owner") || role.toString() == QLatin1String("admin"));
}

// Seeds only if the mirror has no row at all for the group, the seed list is not empty and the
// user may manage the group. If one of these does not hold, the result is a Success with the live
// categories found, possibly none.
QCoro::Task<Result<QList<SharedCategory>>> SharedCategoryRepository::ensureSeedCategories(std::optional<QString> userId,
                                                                                          QString groupId,
                                                                                          QList<DefaultCategory> seeds,
                                                                                          bool refreshRemoteFirst) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kCategoryGroupRequired);
    std::exception_ptr refused;
    QList<SharedCategory> live;
    try {
        if (refreshRemoteFirst) co_await refreshRemoteCategoriesIntoLocal(group);
        const std::shared_ptr<Database> db = co_await _database.database();
        live = localCategories(*db, group);
        if (!live.isEmpty() || seeds.isEmpty()) co_return Success<QList<SharedCategory>>{std::move(live)};
        // A group that ever had a category, deleted ones included, is never seeded again.
        if (db->queryValue(QStringLiteral("SELECT id FROM shared_categories WHERE group_id = ? LIMIT 1"), {group}).isValid())
            co_return Success<QList<SharedCategory>>{std::move(live)};
        if (!canManage(*db, userId, group)) co_return Success<QList<SharedCategory>>{std::move(live)};

        // One instant serves all seeds, so their created times tie and their sort order is what
        // tells them apart in the list.
        const Instant now = nowInstant();
        for (const DefaultCategory& seed : seeds) {
            SharedCategory category;
            category.id = seed.id;
            // The fixed seed id doubles as the cloud id, so two devices seeding the same group
            // write to the same backend rows instead of making duplicates.
            category.cloudId = seed.id;
            category.groupId = group;
            category.name = seed.name;
            category.emoji = seed.iconName;
            category.sortOrder = seed.sortOrder;
            category.isDefault = seed.isDefault;
            category.createdAt = now;
            category.updatedAt = now;
            try {
                co_await upsertRemote(category.toRemoteMap());
            } catch (...) {
                // Only a refusal for lack of rights is absorbed here; any other error goes on to
                // the outer handler and becomes a Failure.
                if (!isSharedLedgerNotAuthorized(sharedLedgerWriteFailureMessage(QStringLiteral("seed"), std::current_exception())))
                    throw;
                refused = std::current_exception();
            }
            // The remaining seeds would be written to the same group by the same user, so the
            // first refusal ends the loop.
            if (refused) break;
            // Written only after the backend accepted the row, so the mirror gains no seed that
            // the backend lacks.
            upsertLocal(*db, category);
        }
        // A refusal is not reported as an error: the caller gets the list read before seeding,
        // which is empty at this point.
        if (refused) co_return Success<QList<SharedCategory>>{std::move(live)};
        // Read back from the mirror so that the caller gets the usual display order, not the write
        // order with 'other' first.
        co_return Success<QList<SharedCategory>>{localCategories(*db, group)};
    } catch (...) {
        co_return Failure(sharedLedgerWriteFailureMessage(kSeedCategoriesAction, std::current_exception()),
                          std::current_exception());
    }
}

const Provider<SharedCategoryRepository> sharedCategoryRepositoryProvider{
    [](Ref& ref) -> std::shared_ptr<SharedCategoryRepository> {
        // The deletes count a category's expenses through the expense repository,
        // which refreshes the group first.
        return std::make_shared<SharedCategoryRepository>(ExpenseDatabase::instance(), ref.watch(backendClientProvider),
                                                          ref.watch(sharedExpenseRepositoryProvider));
    },
    QStringLiteral("sharedCategoryRepositoryProvider")};

namespace {

// Holds the repository by shared pointer and the id by value, so both stay alive while the load is
// suspended, even if the provider lets go of its own copy.
QCoro::Task<QList<SharedCategory>> loadSharedCategoryList(std::shared_ptr<SharedCategoryRepository> repository,
                                                          QString groupId, bool refresh) {
    Result<QList<SharedCategory>> result = co_await repository->getCategories(groupId, refresh);
    if (result.isFailure()) throw Error(result.message());
    co_return std::move(result).value();
}

}  // namespace

const FutureFamilyProvider<QList<SharedCategory>, QString> sharedCategoriesProvider{
    [](Ref& ref, const QString& groupId) {
        return loadSharedCategoryList(ref.watch(sharedCategoryRepositoryProvider), groupId, false);
    },
    QStringLiteral("sharedCategoriesProvider"), true};

// Not a coroutine itself: `ref` is watched and the id copied before the call returns, so neither
// reference is used once the load is suspended.
QCoro::Task<QList<SharedCategory>> loadSharedCategoriesRefreshed(Ref& ref, const QString& groupId) {
    return loadSharedCategoryList(ref.watch(sharedCategoryRepositoryProvider), groupId, true);
}

const FutureFamilyProvider<QList<SharedCategory>, QString> sharedCategoriesRemoteProvider{
    [](Ref& ref, const QString& groupId) { return loadSharedCategoriesRefreshed(ref, groupId); },
    QStringLiteral("sharedCategoriesRemoteProvider"), true};

}  // namespace quillet
