/*
 * Moves one group's payment methods between a backend table and a local table that mirrors it. A
 * list read pulls the backend rows into the mirror, logs and drops an error of that pull, and then
 * answers from the mirror alone. Create, update and reorder send a whole row to the backend and,
 * once that await has returned, store the same JSON form locally, so both sides share one
 * conversion. Removal instead patches a few columns on each side. Errors thrown by either store
 * are caught in the coroutines here and reach the caller as a Failure.
 */
#include "features/payment_method/data/shared_payment_method_repository.h"

#include "base/log.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/payment_method/data/payment_method_repository.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/backend_client.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr char16_t kTag[] = u"SharedPaymentMethods";
const QString kGroupRequired = QStringLiteral("Shared group id is required");
const QString kCloudTableName = QString::fromLatin1(SharedPaymentMethodRepository::kCloudTable);

// Sends the instant in UTC, so 09:00 at +09:00 goes out as 00:00 of the same day. A missing time
// becomes JSON null, which upsertRemote looks for when it decides which keys to send.
Json utcText(const std::optional<Instant>& time) {
    if (!time) return nullptr;
    return toStd(time->toUtc().toIso8601());
}

// A backend time as local text without a zone; none for anything unreadable.
QVariant localIsoOf(const Json& value) {
    // A null QVariant ends up as NULL in the column. For deleted_at that means the row counts as
    // live in readMirror.
    if (!value.is_string()) return QVariant();
    const QString text = jsonString(value);
    if (text.isEmpty()) return QVariant();
    const std::optional<Instant> parsed = Instant::parse(text);
    return parsed ? QVariant(parsed->toLocal().toIso8601()) : QVariant();
}

// Numbers and other non-text values are not converted; they become null just like a missing key.
QVariant textOrNull(const Json& value) { return value.is_string() ? QVariant(jsonString(value)) : QVariant(); }

// Call this only inside a catch block: it takes the exception being handled, both for the message
// text and as the cause kept in the Failure. Outside of one, std::current_exception() is null.
Failure writeFailure(const char* prefix) {
    return Failure(sharedLedgerWriteFailureMessage(QString::fromUtf8(prefix), std::current_exception()),
                   std::current_exception());
}

}  // namespace

// The database is held by reference and must outlive this object. The group id is stored as given;
// the methods trim it at each use, so rows are written and looked up under the same trimmed id.
SharedPaymentMethodRepository::SharedPaymentMethodRepository(std::shared_ptr<BackendClient> client,
                                                             ExpenseDatabase& database, QString groupId)
    : _client(std::move(client)), _database(database), _groupId(std::move(groupId)) {}

// Builds the one row form that both upsertRemote and upsertLocal take. For a live method
// deleted_at is present as null rather than absent, so an upsert also clears a deletion time
// stored earlier.
Json SharedPaymentMethodRepository::toRemoteRow(const QString& groupId, const PaymentMethodEntity& method) {
    Json row = Json::object();
    row["cloud_id"] = toStd(method.id);
    row["group_id"] = toStd(groupId);
    row["name"] = toStd(method.name);
    row["type"] = toStd(paymentMethodTypeName(method.type));
    const QVariant aliases = encodePaymentMethodAliases(method.aliases);
    // The encoded aliases travel as one text value; a null encoding stays null instead of turning
    // into an empty string.
    row["aliases"] = aliases.isNull() ? Json(nullptr) : Json(toStd(aliases.toString()));
    row["sort_order"] = method.sortOrder;
    row["deleted_at"] = utcText(method.deletedAt);
    row["created_at"] = utcText(method.createdAt);
    row["updated_at"] = utcText(method.updatedAt);
    return row;
}

// Takes rows read from the backend as well as rows from toRemoteRow. The group id comes from the
// parameter, not from the row. Both id and cloud_id get the remote cloud_id, which is why remove
// can use one id for both tables.
void SharedPaymentMethodRepository::upsertLocal(Database& database, const QString& groupId, const Json& remoteRow) {
    const Json& sortOrder = remoteRow.value("sort_order", Json());
    // Only a missing or non-text type falls back to card; other text is stored unchecked. The sort
    // order is read as a double, so 3 and 3.0 both give 3, and anything that is not a number gives
    // 0.
    const QVariant type = textOrNull(remoteRow.value("type", Json()));
    // Replace lets the same row arrive again and again, as it does on each refresh. is_dirty is 0
    // because callers have just read the row from the backend or just written it there.
    database.insert(QStringLiteral("shared_payment_methods"),
                    Row{{QStringLiteral("id"), textOrNull(remoteRow.value("cloud_id", Json()))},
                        {QStringLiteral("group_id"), groupId},
                        {QStringLiteral("name"), textOrNull(remoteRow.value("name", Json()))},
                        {QStringLiteral("type"), type.isNull() ? QVariant(QStringLiteral("card")) : type},
                        {QStringLiteral("aliases"), textOrNull(remoteRow.value("aliases", Json()))},
                        {QStringLiteral("sort_order"), sortOrder.is_number() ? qint64(sortOrder.get<double>()) : 0},
                        {QStringLiteral("cloud_id"), textOrNull(remoteRow.value("cloud_id", Json()))},
                        {QStringLiteral("is_dirty"), 0},
                        {QStringLiteral("deleted_at"), localIsoOf(remoteRow.value("deleted_at", Json()))},
                        {QStringLiteral("created_at"), localIsoOf(remoteRow.value("created_at", Json()))},
                        {QStringLiteral("updated_at"), localIsoOf(remoteRow.value("updated_at", Json()))},
                        {QStringLiteral("source_device"), QStringLiteral("desktop")}},
                    Database::ConflictAction::Replace);
}

// The arguments are taken by value because the coroutine can suspend, and a reference to a
// caller's temporary could be dead when it resumes.
QCoro::Task<void> SharedPaymentMethodRepository::upsertRemote(QString groupId, PaymentMethodEntity method) {
    Json row = toRemoteRow(groupId, method);
    row["source_device"] = "desktop";
    // Leaving the key out keeps null from being written over a time the backend may already hold.
    // deleted_at is not treated this way, since null has a meaning there. Only this request's copy
    // loses the keys.
    if (row["created_at"].is_null()) row.erase("created_at");
    if (row["updated_at"].is_null()) row.erase("updated_at");
    // Built before the await: GCC 12 cannot keep a QStringLiteral inside a co_await expression.
    UpsertOptions options;
    // The pair decides whether the row is inserted or updated, so the same cloud_id under another
    // group is a different row. toRemoteRow sets both columns.
    options.onConflict = QStringList{QStringLiteral("group_id"), QStringLiteral("cloud_id")};
    TableQuery query = _client->from(kCloudTableName);
    query.upsert(std::move(row), options);
    co_await query.execute();
}

// Only adds or replaces mirror rows and never removes one. A deletion arrives as a row with
// deleted_at set, so the query must not filter deleted rows out.
QCoro::Task<void> SharedPaymentMethodRepository::refreshMirror(QString groupId) {
    try {
        TableQuery query = _client->from(kCloudTableName);
        // Has to name each key that upsertLocal reads from the row. One left out would be stored
        // as null or as its default, over the value the mirror held.
        query.select(QStringLiteral("cloud_id,group_id,name,type,aliases,sort_order,deleted_at,created_at,updated_at"))
            .eq(QStringLiteral("group_id"), toStd(groupId))
            .order(QStringLiteral("sort_order"));
        // The whole answer is awaited before the mirror is opened, so a failed request leaves it
        // untouched. The rows are then stored one by one.
        const std::vector<Json> rows = co_await query.rows();
        const std::shared_ptr<Database> db = co_await _database.database();
        for (const Json& row : rows) upsertLocal(*db, groupId, row);
    } catch (...) {
        // Offline or refused: the mirror answers as it stands.
        log::info(kTag, QStringLiteral("remote refresh skipped: ") + describeException(std::current_exception()));
    }
}

// Does not contact the backend. create and reorder call it directly and therefore work from what
// the last refresh or write left in the mirror.
QCoro::Task<QList<PaymentMethodEntity>> SharedPaymentMethodRepository::readMirror(QString groupId, bool includeDeleted) {
    const std::shared_ptr<Database> db = co_await _database.database();
    // created_at settles equal sort orders, which can occur because create numbers a new method by
    // count.
    Statement statement = db->prepare(
        includeDeleted ? QStringLiteral("SELECT * FROM shared_payment_methods WHERE group_id = ? "
                                        "ORDER BY sort_order ASC, created_at ASC")
                       : QStringLiteral("SELECT * FROM shared_payment_methods WHERE group_id = ? AND deleted_at IS NULL "
                                        "ORDER BY sort_order ASC, created_at ASC"));
    statement.bindAll({groupId});
    QList<PaymentMethodEntity> methods;
    while (statement.step()) methods.append(PaymentMethodEntity::fromMap(statement.row()));
    co_return methods;
}

QCoro::Task<Result<QList<PaymentMethodEntity>>> SharedPaymentMethodRepository::load(bool includeDeleted) {
    const QString groupId = _groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kGroupRequired);
    // Stands outside the try because refreshMirror handles its own exceptions. Whether it worked
    // is not reported, so only an error of the local read below becomes a Failure.
    co_await refreshMirror(groupId);
    try {
        QList<PaymentMethodEntity> methods = co_await readMirror(groupId, includeDeleted);
        co_return Success<QList<PaymentMethodEntity>>{std::move(methods)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("별도 가계부 지출수단 조회 실패: "));
    }
}

QCoro::Task<Result<QList<PaymentMethodEntity>>> SharedPaymentMethodRepository::getActive() { return load(false); }

QCoro::Task<Result<QList<PaymentMethodEntity>>> SharedPaymentMethodRepository::getAllIncludingDeleted() {
    return load(true);
}

// A blank name is refused before either store is touched.
QCoro::Task<Result<PaymentMethodEntity>> SharedPaymentMethodRepository::create(QString name, PaymentMethodType type,
                                                                               QStringList aliases,
                                                                               std::optional<qint64>, int) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return Failure(QString::fromUtf8(PaymentMethodRepository::kBlankNameMessage));
    const QString groupId = _groupId.trimmed();
    try {
        // The count of live methods is the new position: with live methods at 0, 1 and 2 the new
        // one gets 3. If the one at 1 was deleted, the count is 2 and the new method shares
        // position 2 with an older one; readMirror then puts the older one first by created_at.
        const QList<PaymentMethodEntity> active = co_await readMirror(groupId, false);
        const Instant now = nowInstant();
        PaymentMethodEntity method;
        // The id is made here, so the mirror row and the returned entity need no answer from the
        // backend to know it.
        method.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        method.name = trimmed;
        method.type = type;
        method.aliases = aliases;
        method.sortOrder = int(active.size());
        method.createdAt = now;
        method.updatedAt = now;
        // Must come before the mirror write: an exception here jumps to the catch, and the mirror
        // never shows a method that the backend did not accept.
        co_await upsertRemote(groupId, method);
        const std::shared_ptr<Database> db = co_await _database.database();
        upsertLocal(*db, groupId, toRemoteRow(groupId, method));
        co_return Success<PaymentMethodEntity>{std::move(method)};
    } catch (...) {
        co_return writeFailure("별도 가계부 지출수단 저장 실패");
    }
}

// The whole entity is written, so each field must hold its wanted value. A method passed without
// deletedAt is stored as live, even if it was deleted before. As the write is an upsert, an id the
// group does not have yet creates a row.
QCoro::Task<Result<PaymentMethodEntity>> SharedPaymentMethodRepository::update(PaymentMethodEntity method, bool) {
    const QString trimmed = method.name.trimmed();
    if (trimmed.isEmpty()) co_return Failure(QString::fromUtf8(PaymentMethodRepository::kBlankNameMessage));
    const QString groupId = _groupId.trimmed();
    try {
        PaymentMethodEntity stored = method;
        stored.name = trimmed;
        stored.updatedAt = nowInstant();
        co_await upsertRemote(groupId, stored);
        const std::shared_ptr<Database> db = co_await _database.database();
        upsertLocal(*db, groupId, toRemoteRow(groupId, stored));
        co_return Success<PaymentMethodEntity>{std::move(stored)};
    } catch (...) {
        co_return writeFailure("별도 가계부 지출수단 수정 실패");
    }
}

QCoro::Task<Result<void>> SharedPaymentMethodRepository::remove(QString id) {
    const QString groupId = _groupId.trimmed();
    try {
        // One text serves both tables, so the deletion time is the same moment in each.
        const QString deletedAt = nowInstant(true).toIso8601();
        Json values = Json::object();
        values["deleted_at"] = toStd(deletedAt);
        values["source_device"] = "desktop";
        TableQuery query = _client->from(kCloudTableName);
        // An update of named columns leaves name, type and aliases as the backend holds them and
        // needs no local copy. Selecting cloud_id makes the request answer with the rows it
        // changed.
        query.update(std::move(values))
            .eq(QStringLiteral("group_id"), toStd(groupId))
            .eq(QStringLiteral("cloud_id"), toStd(id))
            .select(QStringLiteral("cloud_id"));
        const std::vector<Json> changed = co_await query.rows();
        // An update that matches no row can come back as an empty list instead of an error. The
        // check therefore stands before the local UPDATE, so that a refusal leaves the mirror row
        // live.
        ensureSharedRemoteRowsAffected(Json(changed), kCloudTableName + QStringLiteral(" soft delete"));
        const std::shared_ptr<Database> db = co_await _database.database();
        db->execute(QStringLiteral("UPDATE shared_payment_methods SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                                   "source_device = 'desktop' WHERE group_id = ? AND id = ?"),
                    {deletedAt, deletedAt, groupId, id});
        co_return Success<void>{};
    } catch (...) {
        co_return writeFailure("별도 가계부 지출수단 삭제 실패");
    }
}

// A method's index in the list becomes its sort order. Live methods that are not listed keep their
// old one.
QCoro::Task<Result<void>> SharedPaymentMethodRepository::reorder(QStringList ids) {
    const QString groupId = _groupId.trimmed();
    try {
        const QList<PaymentMethodEntity> active = co_await readMirror(groupId, false);
        QHash<QString, PaymentMethodEntity> byId;
        for (const PaymentMethodEntity& method : active) byId.insert(method.id, method);
        for (int i = 0; i < ids.size(); ++i) {
            const auto found = byId.constFind(ids[i]);
            // An unknown or deleted id is skipped but still uses up its index: for A, X, B with X
            // unknown, A gets 0 and B gets 2, which keeps the order right.
            if (found == byId.constEnd()) continue;
            PaymentMethodEntity moved = *found;
            moved.sortOrder = i;
            moved.updatedAt = nowInstant();
            // The upsert carries the full row, so the name, type and aliases go out as the mirror
            // holds them.
            co_await upsertRemote(groupId, moved);
            const std::shared_ptr<Database> db = co_await _database.database();
            upsertLocal(*db, groupId, toRemoteRow(groupId, moved));
        }
        co_return Success<void>{};
    } catch (...) {
        co_return writeFailure("순서 변경 실패");
    }
}

QCoro::Task<Result<int>> SharedPaymentMethodRepository::countReferencingExpenses(QString id) {
    try {
        const std::shared_ptr<Database> db = co_await _database.database();
        // Until the group's expenses are mirrored there is nothing to count.
        if (!db->tableExists(QStringLiteral("shared_expenses"))) co_return Success<int>{0};
        Statement statement = db->prepare(QStringLiteral(
            "SELECT COUNT(*) AS c FROM shared_expenses WHERE group_id = ? AND payment_method_id = ? AND deleted_at IS NULL"));
        statement.bindAll({_groupId.trimmed(), id});
        const int count = statement.step() && !statement.columnIsNull(0) ? int(statement.columnInt64(0)) : 0;
        co_return Success<int>{count};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("지출 건수 조회 실패: "));
    }
}

// The bounds are compared as epoch milliseconds. An end at midnight on the 31st therefore includes
// only that first millisecond of the day; to cover the whole day, pass its last moment.
QCoro::Task<Result<double>> SharedPaymentMethodRepository::sumForMethod(QString id, QDateTime start, QDateTime end) {
    try {
        const std::shared_ptr<Database> db = co_await _database.database();
        if (!db->tableExists(QStringLiteral("shared_expenses"))) co_return Success<double>{0.0};
        Statement statement = db->prepare(QStringLiteral(
            "SELECT SUM(amount) AS total FROM shared_expenses WHERE group_id = ? AND payment_method_id = ? "
            "AND deleted_at IS NULL AND date >= ? AND date <= ?"));
        statement.bindAll({_groupId.trimmed(), id, start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()});
        // SUM over no matching rows yields one row holding NULL, hence the null test that turns it
        // into 0.0.
        const double total = statement.step() && !statement.columnIsNull(0) ? statement.columnDouble(0) : 0.0;
        co_return Success<double>{total};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("수단 합계 조회 실패: "));
    }
}

}  // namespace quillet
