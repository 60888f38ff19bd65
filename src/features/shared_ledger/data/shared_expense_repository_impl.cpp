/*
 * Answers reads of shared expenses from the local mirror, after bringing the mirror up to date
 * from the backend when asked. A refresh downloads the whole snapshot of a window, upserts it in
 * chunks, then hides mirror rows the snapshot lacks; only after that does the read query the
 * mirror. Since other work can run at each co_await, the refresh keeps a journal of cloud ids
 * written by this device meanwhile and leaves those rows alone. Single-row lookups ask the backend
 * directly, and exceptions become failures or an empty answer at the public methods.
 */
#include "features/shared_ledger/data/shared_expense_repository_impl.h"

#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/rounding.h"
#include "core/time/now_instant.h"
#include "core/utils/event_loop_turn.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/mirror_refresh_journal.h"
#include "features/shared_ledger/data/mirror_row_hider.h"
#include "features/shared_ledger/data/remote_page_reader.h"
#include "features/shared_ledger/data/shared_expense_mirror.h"
#include "models/row_values.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/table_query.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace quillet {

namespace {

// Rows that come newest first: each run of one moment put in id order,
// newest id first.
void orderSameMomentByIdDesc(QList<SharedExpense>& expenses) {
    // Needs equal dates to be adjacent. Dates 900, 900, 700 with ids 3, 8, 5 give the runs [3, 8]
    // and [5], and the result 8, 3, 5. A run holds at least its own first element, so `end` moves
    // forward and the loop ends. A record without an id counts as 0.
    for (auto run = expenses.begin(); run != expenses.end();) {
        auto end = std::find_if(run, expenses.end(), [&](const SharedExpense& e) { return e.date != run->date; });
        if (end - run > 1)
            std::sort(run, end, [](const SharedExpense& a, const SharedExpense& b) { return a.id.value_or(0) > b.id.value_or(0); });
        run = end;
    }
}

const QString kSharedExpenseReadTag = QStringLiteral("SharedExpense");
const QString kSharedExpensesRemoteTable = QStringLiteral("sync_shared_expenses");
const QString kSharedExpenseGroupRequired = QStringLiteral("Shared group id is required");

}  // namespace

SharedExpenseRepositoryImpl::SharedExpenseRepositoryImpl(Dependencies dependencies)
    : _dependencies(std::move(dependencies)) {
    if (!_dependencies.database) _dependencies.database = &ExpenseDatabase::instance();
}

qint64 SharedExpenseRepositoryImpl::startBoundOf(const QDate& start) { return start.startOfDay().toMSecsSinceEpoch(); }

// An exclusive bound, meant for a `<` comparison: an expense in the last millisecond of `end` is
// inside the window, one at the following midnight is outside. Stepping by calendar day lets Qt
// find the next day's real start when clocks change.
qint64 SharedExpenseRepositoryImpl::endBoundOf(const QDate& end) { return end.addDays(1).startOfDay().toMSecsSinceEpoch(); }

RemotePageReader::QueryOfPage SharedExpenseRepositoryImpl::windowQuery(BackendClient* client, QString groupId,
                                                                      std::optional<qint64> startMs, std::optional<qint64> endMs) {
    // The lambda builds a fresh query on each call and holds copies of the bounds and group. The
    // client is a plain pointer, so it has to outlive the paged read.
    return [client, groupId, startMs, endMs] {
        TableQuery query = client->from(kSharedExpensesRemoteTable);
        // Deleted rows are not filtered out, because the upsert of such a row is how a deletion
        // made elsewhere reaches the mirror.
        query.select(SharedExpense::remoteReadColumns()).eq(QStringLiteral("group_id"), toStd(groupId));
        if (startMs) query.gte(QStringLiteral("date"), *startMs);
        if (endMs) query.lt(QStringLiteral("date"), *endMs);
        OrderOptions newestFirst;
        newestFirst.ascending = false;
        // Many rows can share a date. The cloud id as second key gives them a fixed order, so that
        // one page continues where the previous one stopped.
        query.order(QStringLiteral("date"), newestFirst).order(QStringLiteral("cloud_id"));
        return query;
    };
}

// The shared pointer keeps the connection alive while a caller uses it. Callers ask again after a
// suspension instead of going on with the handle they had before.
QCoro::Task<std::shared_ptr<Database>> SharedExpenseRepositoryImpl::database() {
    std::shared_ptr<Database> db = co_await _dependencies.database->database();
    co_return db;
}

// Throws rather than returning null. The calls are made under the try blocks of the public
// methods, which turn the exception into a failure.
BackendClient& SharedExpenseRepositoryImpl::client() const {
    if (!_dependencies.client) throw Error(QStringLiteral("Backend client is not ready"));
    return *_dependencies.client;
}

// No client, nobody signed in, an empty user id and an exception all give none, so a caller can't
// tell these cases apart.
std::optional<QString> SharedExpenseRepositoryImpl::currentUserId() const {
    try {
        const std::optional<AuthUser> user = _dependencies.client ? _dependencies.client->auth().currentUser() : std::nullopt;
        if (!user || user->id.isEmpty()) return std::nullopt;
        return user->id;
    } catch (...) {
        return std::nullopt;
    }
}

// Finds soft-deleted rows as well as live ones. Callers have to look at the deletion mark
// themselves before treating the row as existing.
QCoro::Task<std::optional<Json>> SharedExpenseRepositoryImpl::remoteRowByCloudId(QString groupId, QString cloudId) {
    TableQuery query = client().from(kSharedExpensesRemoteTable);
    query.select(SharedExpense::remoteReadColumns())
        .eq(QStringLiteral("group_id"), toStd(groupId.trimmed()))
        .eq(QStringLiteral("cloud_id"), toStd(cloudId.trimmed()));
    std::optional<Json> row = co_await query.maybeSingle();
    co_return row;
}

QCoro::Task<void> SharedExpenseRepositoryImpl::refreshWindow(QString groupId, std::optional<qint64> startMs,
                                                            std::optional<qint64> endMs) {
    // Open before the first page: a save of this device that lands while the
    // pages or the chunks are under way is newer than the snapshot.
    const MirrorRefreshJournal::Written writtenMeanwhile = MirrorRefreshJournal::of(SharedExpenseMirror::table()).open();
    // Named before the co_await: g++ 12 destroys a temporary lambda of a
    // co_await expression twice.
    RemotePageReader::QueryOfPage pageQuery = windowQuery(&client(), groupId, startMs, endMs);
    // The snapshot is complete before the first mirror write, so a page that fails to load throws
    // while the mirror is still unchanged.
    std::vector<Json> rows = co_await RemotePageReader::readAll(std::move(pageQuery));
    std::shared_ptr<Database> db = co_await database();
    // Chunks of their own transaction with an event-loop turn between them,
    // so the window keeps painting through a large group. A failure (a row
    // that cannot be read, a database error) ends the refresh there: the
    // chunks written hold correct backend rows and stay, the next refresh
    // completes the rest, and no hide step runs on a partial snapshot.
    QSet<QString> kept;
    kept.reserve(qsizetype(rows.size()));
    QList<SharedExpense> chunk;
    // With 1,200 rows and 500 per chunk the ranges are 0-499, 500-999 and 1000-1199, with a pause
    // after the first and the second but none after the last.
    for (size_t from = 0; from < rows.size(); from += kRefreshRowsPerChunk) {
        const size_t to = std::min(rows.size(), from + size_t(kRefreshRowsPerChunk));
        chunk.clear();
        for (size_t i = from; i < to; ++i) {
            SharedExpense record = SharedExpense::fromRemoteMap(rows[i]);
            // Releases the JSON as soon as its record exists, so a large snapshot is not held in
            // both forms until the end.
            rows[i] = Json();
            // Collected even for rows the write below skips: the backend still has them, so the
            // hide step must not take them for vanished.
            if (record.cloudId && !record.cloudId->isEmpty()) kept.insert(*record.cloudId);
            chunk.append(std::move(record));
        }
        // A row another group holds the cloud id of is skipped by the upsert.
        db->transaction([&] {
            // The journal is consulted at the moment of writing, not when the snapshot was read,
            // since a save may have landed during any earlier pause. A record without a cloud id
            // can't be in the journal and is written.
            for (const SharedExpense& record : chunk)
                if (!record.cloudId || !writtenMeanwhile->contains(*record.cloudId)) SharedExpenseMirror::upsert(*db, record);
        });
        if (to < rows.size()) {
            co_await betweenChunks();
            db = co_await database();
        }
    }
    // The window's rows are read in slices with a turn between them; the
    // hide runs right after the last slice. Rows this device wrote meanwhile
    // are newer than the snapshot and are kept.
    QList<qint64> vanished;
    // `after` carries the position from one slice to the next, and the loop goes on until the
    // slice call sets `done`.
    std::optional<MirrorRowHider::SliceCursor> after;
    for (bool done = false; !done;) {
        // Repeated for each slice because the journal can grow during the pause before it. An id
        // added too late for an earlier slice is dealt with after the loop.
        kept.unite(*writtenMeanwhile);
        vanished += MirrorRowHider::vanishedRowsSlice(*db, SharedExpenseMirror::table(), groupId, startMs, endMs, kept, after, done);
        if (!done) {
            co_await betweenChunks();
            db = co_await database();
        }
    }
    // Takes back rows that an earlier slice listed before this device wrote them. Say slice 1
    // lists local id 7 and a save of that expense lands in the pause: its cloud id is now in the
    // journal, the lookup gives 7, and 7 leaves the list. No co_await follows before the hide, so
    // no further save can slip in. The const view keeps Qt from detaching the shared set while
    // iterating.
    for (const QString& cloudId : std::as_const(*writtenMeanwhile)) {
        const QVariant id = db->queryValue(QStringLiteral("SELECT id FROM shared_expenses WHERE cloud_id = ?"), {cloudId});
        if (id.isValid()) vanished.removeAll(id.toLongLong());
    }
    const QString stamp = nowInstant().toIso8601();
    MirrorRowHider::hide(*db, SharedExpenseMirror::table(), vanished, stamp);
}

// The point where saves and other pending work get their turn. Anything read from the journal or
// the database before it may be out of date afterwards.
QCoro::Task<void> SharedExpenseRepositoryImpl::betweenChunks() {
    if (_dependencies.betweenChunks) co_await _dependencies.betweenChunks();
    else co_await nextEventLoopTurn();
}

// The id is trimmed before it is noted, and a missing one is ignored. Call it with no co_await
// between the note and the mirror write, or a refresh could run between the two.
void SharedExpenseRepositoryImpl::noteMirrorWrite(const std::optional<QString>& cloudId) {
    if (cloudId) MirrorRefreshJournal::of(SharedExpenseMirror::table()).noteWrite(cloudId->trimmed());
}

namespace {

// Whole mirror rows of the window, newest first, by type off the cached
// statement: statistics and month lists read thousands of rows here.
QList<SharedExpense> readFullWindow(Database& db, const QString& group, std::optional<qint64> startMs, qint64 endMs) {
    QString sql = QStringLiteral("SELECT * FROM shared_expenses WHERE group_id = ? AND deleted_at IS NULL");
    QVariantList values{group};
    // Without a start the clause is left out, so two different texts end up in the statement
    // cache. The values are appended in marker order: group, start if there is one, end.
    if (startMs) {
        sql += QStringLiteral(" AND date >= ?");
        values << *startMs;
    }
    // The (group_id, date DESC) index gives the date order; ids of one
    // moment are ordered here, so SQLite sorts no whole rows.
    sql += QStringLiteral(" AND date < ? ORDER BY date DESC");
    values << endMs;
    CachedStatement statement = db.cached(sql);
    statement->bindAll(values);
    QList<SharedExpense> expenses = SharedExpense::readLocalRows(*statement);
    orderSameMomentByIdDesc(expenses);
    return expenses;
}

// The group and the window's bounds of the budget reads (no start: none).
void bindBudgetWindow(Statement& read, const QString& group, std::optional<qint64> startMs, qint64 endMs) {
    read.clearBindings();
    read.bind(1, group);
    // The smallest 64-bit value stands for "no start". Each integer date passes `date >= ?` then,
    // so one SQL text serves both cases.
    read.bind(2, startMs.value_or(std::numeric_limits<qint64>::min()));
    read.bind(3, endMs);
}

// The same rows in no set order (sums need none) with only the fields
// budget sums read, by type from a kept statement; held small first so that
// the large records are built once, in a list of the right size.
QList<SharedExpense> readBudgetWindow(Database& db, const QString& group, std::optional<qint64> startMs, qint64 endMs) {
    struct BudgetRow {
        qint64 id;
        QString categoryId;
        double amount;
        qint64 date;
        bool excluded;
        std::optional<QString> paymentMethodId;
    };
    std::vector<BudgetRow> rows;
    {
        // The inner block gives the statement back before the large records are built; by then
        // `rows` holds all that is needed.
        CachedStatement read = db.cached(QStringLiteral(
            "SELECT id, shared_category_id, amount, date, is_excluded_from_budget, payment_method_id FROM shared_expenses "
            "WHERE group_id = ? AND deleted_at IS NULL AND date >= ? AND date < ?"));
        bindBudgetWindow(*read, group, startMs, endMs);
        while (read->step())
            rows.push_back({read->columnInt64(0), read->columnText(1), read->columnDouble(2), read->columnInt64(3),
                            SharedExpense::_intFlag(read->column(4)),
                            read->columnIsNull(5) ? std::nullopt : std::optional<QString>(read->columnText(5))});
        read->reset();
    }
    // Creates default records at the final size, and the loop fills in seven fields. The others,
    // such as the store or the cloud id, keep their defaults, so these records must not be shown
    // as full expenses or saved.
    QList<SharedExpense> expenses(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SharedExpense& expense = expenses[qsizetype(i)];
        expense.id = rows[i].id;
        expense.groupId = group;
        expense.sharedCategoryId = std::move(rows[i].categoryId);
        expense.amount = rows[i].amount;
        expense.date = rows[i].date;
        expense.isExcludedFromBudget = rows[i].excluded;
        expense.paymentMethodId = std::move(rows[i].paymentMethodId);
    }
    return expenses;
}

// The spending custom budgets sum, oldest first: the (group_id, date DESC)
// index read backwards, so the timeline has nothing to sort.
QList<BudgetSpendingEntry> readBudgetSpendingWindow(Database& db, const QString& group, std::optional<qint64> startMs,
                                                    qint64 endMs) {
    CachedStatement read = db.cached(QStringLiteral(
        "SELECT date, amount, shared_category_id, is_excluded_from_budget FROM shared_expenses "
        "WHERE group_id = ? AND deleted_at IS NULL AND date >= ? AND date < ? ORDER BY date ASC"));
    bindBudgetWindow(*read, group, startMs, endMs);
    QList<BudgetSpendingEntry> entries;
    while (read->step()) {
        // Excluded expenses are dropped here, whereas readBudgetWindow passes them on with their
        // flag set.
        if (SharedExpense::_intFlag(read->column(3))) continue;
        // Rounding happens entry by entry, so a total made from these entries is a sum of rounded
        // amounts, not a rounded sum.
        entries.append({read->columnInt64(0), roundHalfAwayFromZero(read->columnDouble(1)), read->columnText(2)});
    }
    read->reset();
    return entries;
}

}  // namespace

// The three window reads share readWindow and differ in the function they hand it, which decides
// the columns read, the order and the row type.
QCoro::Task<Result<QList<SharedExpense>>> SharedExpenseRepositoryImpl::getExpenses(QString groupId, QDate start, QDate end,
                                                                                  bool refreshRemote) {
    co_return co_await readWindow(std::move(groupId), start, end, refreshRemote, &readFullWindow);
}

QCoro::Task<Result<QList<SharedExpense>>> SharedExpenseRepositoryImpl::getBudgetExpenses(QString groupId, QDate start,
                                                                                        QDate end, bool refreshRemote) {
    co_return co_await readWindow(std::move(groupId), start, end, refreshRemote, &readBudgetWindow);
}

QCoro::Task<Result<QList<BudgetSpendingEntry>>> SharedExpenseRepositoryImpl::getBudgetSpending(QString groupId, QDate start,
                                                                                              QDate end, bool refreshRemote) {
    co_return co_await readWindow(std::move(groupId), start, end, refreshRemote, &readBudgetSpendingWindow);
}

// Defined in a source file, so it can be instantiated from here alone. `read` runs after the
// refresh and on a freshly fetched connection, so it sees what the refresh wrote. If the refresh
// fails, the read fails too: older mirror rows are not returned in its place.
template <typename Rows>
QCoro::Task<Result<Rows>> SharedExpenseRepositoryImpl::readWindow(QString groupId, QDate start, QDate end, bool refreshRemote,
                                                                  Rows (*read)(Database&, const QString&, std::optional<qint64>,
                                                                               qint64)) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kSharedExpenseGroupRequired);
    try {
        // An invalid start date means the window is open towards the past, for the refresh as well
        // as for the mirror read.
        const std::optional<qint64> startMs = start.isValid() ? std::optional<qint64>(startBoundOf(start)) : std::nullopt;
        const qint64 endMs = endBoundOf(end);
        if (refreshRemote) co_await refreshWindow(group, startMs, endMs);
        std::shared_ptr<Database> db = co_await database();
        co_return Success<Rows>{read(*db, group, startMs, endMs)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared expenses: "));
    }
}

// Starts from the live mirror row to learn the cloud id, fetches the backend's version, stores it
// and returns it. The mirror's own values are not returned, even when the backend can't be
// reached; that is a failure.
QCoro::Task<Result<std::optional<SharedExpense>>> SharedExpenseRepositoryImpl::getById(QString groupId, qint64 localId) {
    using Answer = Success<std::optional<SharedExpense>>;
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kSharedExpenseGroupRequired);
    try {
        std::shared_ptr<Database> db = co_await database();
        const std::optional<Row> local = SharedExpenseMirror::liveRow(*db, group, localId);
        if (!local) co_return Answer{std::nullopt};
        const QString cloudId = RowValues::optionalText(*local, QStringLiteral("cloud_id")).value_or(QString()).trimmed();
        if (cloudId.isEmpty()) co_return Failure(QStringLiteral("Shared expense cloud id is missing"));
        const std::optional<Json> remote = co_await remoteRowByCloudId(group, cloudId);
        db = co_await database();
        // Noted after the fetch, with no suspension before the mirror write. A refresh under way
        // with an older snapshot will then neither overwrite nor hide this row.
        noteMirrorWrite(cloudId);
        if (!remote) {
            SharedExpenseMirror::hideRow(*db, group, localId, nowInstant().toIso8601());
            co_return Answer{std::nullopt};
        }
        SharedExpense record = SharedExpense::fromRemoteMap(*remote);
        // The local id isn't part of the backend's data. Setting it makes the upsert update the
        // row just looked up.
        record.id = localId;
        const std::optional<qint64> stored = SharedExpenseMirror::upsert(*db, record);
        if (!stored) throw Error(QStringLiteral("the expense's cloud id belongs to another group here"));
        // Checked after the upsert, so the deletion is already in the mirror when the caller is
        // told there is no such expense.
        if (record.deletedAt) co_return Answer{std::nullopt};
        record.id = stored;
        co_return Answer{std::move(record)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared expense: "));
    }
}

// Asks the backend only; the mirror is neither read nor written. A row that is missing and one
// that is soft-deleted both give an empty success.
QCoro::Task<Result<std::optional<SharedExpense>>> SharedExpenseRepositoryImpl::getByCloudId(QString cloudId, QString groupId) {
    using Answer = Success<std::optional<SharedExpense>>;
    const QString cloud = cloudId.trimmed();
    const QString group = groupId.trimmed();
    if (cloud.isEmpty() || group.isEmpty()) co_return Failure(kSharedExpenseGroupRequired);
    try {
        const std::optional<Json> remote = co_await remoteRowByCloudId(group, cloud);
        if (!remote) co_return Answer{std::nullopt};
        SharedExpense record = SharedExpense::fromRemoteMap(*remote);
        if (record.deletedAt) co_return Answer{std::nullopt};
        co_return Answer{std::move(record)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared expense by cloud id: "));
    }
}

// Looks by local id alone, so rows of any group and soft-deleted rows answer too. A missing row, a
// non-text value, an empty id and a database error all give none, the error with a log line.
QCoro::Task<std::optional<QString>> SharedExpenseRepositoryImpl::cloudIdForLocalId(qint64 localId) {
    try {
        std::shared_ptr<Database> db = co_await database();
        const QVariant value = db->queryValue(QStringLiteral("SELECT cloud_id FROM shared_expenses WHERE id = ? LIMIT 1"), {localId});
        if (!RowValues::isText(value) || value.toString().isEmpty()) co_return std::nullopt;
        co_return value.toString();
    } catch (...) {
        log::warning(kSharedExpenseReadTag, QStringLiteral("cloudIdForLocalId failed: ") + describeException(std::current_exception()));
        co_return std::nullopt;
    }
}

QCoro::Task<Result<int>> SharedExpenseRepositoryImpl::countByCategoryId(QString groupId, QString categoryId) {
    const QString group = groupId.trimmed();
    const QString category = categoryId.trimmed();
    if (group.isEmpty()) co_return Failure(kSharedExpenseGroupRequired);
    if (category.isEmpty()) co_return Failure(QStringLiteral("Shared category id is required"));
    try {
        // Without bounds the refresh covers the group's whole history, as an expense of any age
        // can still use the category.
        co_await refreshWindow(group, std::nullopt, std::nullopt);
        // A turn between the refresh's hide step and the count.
        co_await betweenChunks();
        std::shared_ptr<Database> db = co_await database();
        const QVariant count = db->queryValue(QStringLiteral("SELECT COUNT(*) AS count FROM shared_expenses WHERE group_id = ? "
                                                             "AND shared_category_id = ? AND deleted_at IS NULL"),
                                              {group, category});
        co_return Success<int>{count.isValid() ? count.toInt() : 0};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to count shared expenses: "));
    }
}

// Asks the backend for one row and leaves the mirror alone, which may not hold the group's older
// windows. Deleted expenses are filtered out, so they can't set the earliest date.
QCoro::Task<Result<std::optional<QDateTime>>> SharedExpenseRepositoryImpl::getEarliestExpenseDate(QString groupId) {
    using Answer = Success<std::optional<QDateTime>>;
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(kSharedExpenseGroupRequired);
    try {
        TableQuery query = client().from(kSharedExpensesRemoteTable);
        query.select(QStringLiteral("date"))
            .eq(QStringLiteral("group_id"), toStd(group))
            .is(QStringLiteral("deleted_at"), IsValue::null)
            .order(QStringLiteral("date"))
            .limit(1);
        const std::vector<Json> rows = co_await query.rows();
        if (rows.empty()) co_return Answer{std::nullopt};
        const Json date = rows.front().value("date", Json());
        // A missing or non-integer date is answered as "no date" instead of raising a conversion
        // error. The milliseconds become a QDateTime in local time.
        if (!date.is_number_integer()) co_return Answer{std::nullopt};
        co_return Answer{QDateTime::fromMSecsSinceEpoch(date.get<qint64>())};
    } catch (...) {
        co_return failureFromCurrent(QString());
    }
}

}  // namespace quillet
