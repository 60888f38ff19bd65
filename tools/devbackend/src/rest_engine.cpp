/*
 * Answers table requests in the manner of PostgREST, on top of RowStore. handle() looks up the
 * registered table, sends reads to select() and runs each write inside one RowStore::together
 * call; the replies are shaped by answer(). Inserts and updates go in two phases: every row is
 * merged, checked and stamped first, and only then is the store changed. Access is decided row by
 * row, by the table's accessRule or else its owner column. allRows(), writeRow() and deleteRow()
 * are direct entries that ask no access rule.
 */
#include "rest_engine.h"

#include "column_check.h"
#include "request_rows.h"
#include "rest_filter.h"
#include "row_store.h"

#include <QUuid>

#include <algorithm>

namespace quillet::devbackend {

namespace {

// Query keys that filtersOf() skips. Any other key is parsed as a column filter, so a new control
// parameter has to be listed here or it would be taken for a column name.
const QStringList kReservedParams = {QStringLiteral("select"), QStringLiteral("order"), QStringLiteral("limit"),
                                     QStringLiteral("offset"), QStringLiteral("on_conflict"), QStringLiteral("columns")};

// 42501 is PostgreSQL's code for insufficient privilege. Updates whose merged row would belong to
// someone else get it as well as inserts.
DevError rlsError(const QString& table) {
    return DevError(403, QStringLiteral("42501"),
                    QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table));
}

// Returned whole, since one header can carry several preferences, as in
// "resolution=merge-duplicates,return=representation"; callers search it for the part they need.
QString preferValue(const DevRequest& request) { return QString::fromLatin1(request.header("Prefer")); }

}  // namespace

RestEngine::RestEngine(RowStore& store, DevBackend& backend) : _store(store), _backend(backend) {}

void RestEngine::registerTable(DevTable definition) {
    // Copied, because the definition is moved into the map below while its name is still needed as
    // the key.
    const QString name = definition.name;
    // The index is filed by owner, so it can only stand in for the plain owner check. With an
    // accessRule the readable rows need not be the owner's; pageByVersion() tests the same
    // conditions before using it.
    if (definition.syncVersioned && !definition.ownerColumn.isEmpty() && !definition.accessRule)
        _store.indexVersions(name, definition.ownerColumn);
    _tables.insert_or_assign(name, std::move(definition));
}

const DevTable* RestEngine::table(const QString& name) const {
    const auto found = _tables.find(name);
    return found == _tables.end() ? nullptr : &found->second;
}

QStringList RestEngine::tableNames() const {
    QStringList names;
    for (const auto& [name, definition] : _tables) names.append(name);
    return names;
}

// The throwing form of table(): an unknown name ends the request with 404 and PostgreSQL's code
// for an undefined table.
const DevTable& RestEngine::requireTable(const QString& name) const {
    const DevTable* definition = table(name);
    if (!definition) {
        throw DevError(404, QStringLiteral("42P01"), QStringLiteral("relation \"public.%1\" does not exist").arg(name));
    }
    return *definition;
}

DevReply RestEngine::handle(const DevRequest& request, const QString& tableName) {
    const DevTable& definition = requireTable(tableName);
    if (request.method == "GET" || request.method == "HEAD") return select(definition, request);
    if (request.method != "POST" && request.method != "PATCH" && request.method != "DELETE") {
        throw DevError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"));
    }
    // One request is one statement of the database: its rows (and the
    // versions they take) commit together or not at all.
    DevReply reply;
    _store.together([&] {
        if (request.method == "POST") {
            // Any resolution= preference makes the POST an upsert. Without one it is a plain
            // insert, where an existing key ends in 409.
            reply = insertOrUpsert(definition, request, preferValue(request).contains(QStringLiteral("resolution=")));
        } else if (request.method == "PATCH") {
            reply = update(definition, request);
        } else {
            reply = remove(definition, request);
        }
    });
    return reply;
}

// An accessRule replaces the owner check altogether and is asked even when userId is empty, so the
// rule itself must deal with a caller who is not signed in. With neither a rule nor an owner
// column, every signed-in user may touch every row.
bool RestEngine::allows(const DevTable& definition, const QString& userId, const Json& row, TableOperation operation) const {
    if (definition.accessRule) return definition.accessRule(userId, row, operation);
    if (definition.ownerColumn.isEmpty()) return !userId.isEmpty();
    return !userId.isEmpty() && jsonString(fieldOf(row, toStd(definition.ownerColumn))) == userId;
}

// A column named twice yields two filters. matching() and pageByVersion() require all of them to
// hold, so two bounds on one column select a range.
std::vector<RestFilter> RestEngine::filtersOf(const DevRequest& request) {
    std::vector<RestFilter> filters;
    for (const auto& [key, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        if (kReservedParams.contains(key)) continue;
        filters.push_back(RestFilter::parse(key, value));
    }
    return filters;
}

// Rows the caller may not touch are left out rather than refused, so changing another user's row
// affects zero rows instead of giving 403. The pointers hold only until the store is written.
std::vector<const Json*> RestEngine::matching(const DevTable& definition, const DevRequest& request,
                                              TableOperation operation) const {
    const std::vector<RestFilter> filters = filtersOf(request);
    // Pointers into the store: a large table is read without copying it.
    std::vector<const Json*> kept;
    for (const Json& row : _store.rows(definition.name)) {
        if (!allows(definition, request.userId, row, operation)) continue;
        // With no filters this is true for each row, so a PATCH or DELETE without a filter reaches
        // everything the caller may change.
        if (std::all_of(filters.begin(), filters.end(), [&row](const RestFilter& filter) { return filter.matches(row); })) {
            kept.push_back(&row);
        }
    }
    return kept;
}

// Detaches the rows from the store. update() and remove() write to the store while they still need
// the old contents, and pointers into it could dangle by then.
std::vector<Json> RestEngine::copies(const std::vector<const Json*>& rows) {
    std::vector<Json> result;
    result.reserve(rows.size());
    for (const Json* row : rows) result.push_back(*row);
    return result;
}

// Throws where matching() would merely skip, and refuses an empty user before the accessRule is
// asked. An upsert calls it twice, for the stored row and for the merged one, so a caller can
// neither change someone else's row nor hand over their own under the owner rule.
void RestEngine::ensureOwnedAndAllowed(const DevTable& definition, const QString& userId, const Json& row,
                                       TableOperation operation) const {
    if (userId.isEmpty()) throw rlsError(definition.name);
    if (definition.accessRule) {
        if (!definition.accessRule(userId, row, operation)) throw rlsError(definition.name);
        return;
    }
    if (!definition.ownerColumn.isEmpty() && jsonString(row.value(toStd(definition.ownerColumn), Json())) != userId) {
        throw rlsError(definition.name);
    }
}

void RestEngine::checkUnique(const DevTable& definition, const Json& row, const std::vector<Json>& existing,
                             const Json* replacing) const {
    RequestRows::checkUniqueAmong(definition, row, existing, replacing);
}

// Request paths call this after the checks, so a refused row takes no version. A sync_version sent
// by the client is overwritten.
void RestEngine::stamp(const DevTable& definition, Json& row) {
    if (definition.syncVersioned) row["sync_version"] = _store.nextSyncVersion();
}

// A requested column that the row lacks comes back as null instead of being left out. Names are
// trimmed, so "id, name" and "id,name" give the same result.
Json RestEngine::projected(const Json& row, const QString& columns) const {
    if (columns.isEmpty() || columns.trimmed() == QStringLiteral("*")) return row;
    Json result = Json::object();
    for (const QString& column : columns.split(QLatin1Char(','))) {
        const std::string key = toStd(column.trimmed());
        result[key] = row.value(key, Json());
    }
    return result;
}

DevReply RestEngine::answer(const DevRequest& request, const std::vector<Json>& rows, int successStatus, bool isRead) {
    const QString prefer = preferValue(request);
    const bool wantRows = isRead || prefer.contains(QStringLiteral("return=representation"));
    const QString columns = request.query.queryItemValue(QStringLiteral("select"), QUrl::FullyDecoded);
    Json body = Json::array();
    for (const Json& row : rows) body.push_back(projected(row, columns));
    const bool wantsObject = request.header("Accept").contains("vnd.pgrst.object");
    // A caller who asks for an object must get exactly one row; none or two give 406. This also
    // guards body[0] below, which does not exist for an empty result.
    if (wantsObject && wantRows && rows.size() != 1) {
        throw DevError(406, QStringLiteral("PGRST116"), QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                       QStringLiteral("The result contains %1 rows").arg(rows.size()));
    }
    // successStatus counts only when rows are sent back: an insert without return=representation
    // answers 204 with no body.
    DevReply reply = wantRows ? DevReply::json(successStatus, wantsObject ? body[0] : body) : DevReply::empty(isRead ? 200 : 204);
    const QString range = rows.empty() ? QStringLiteral("*/%1").arg(rows.size())
                                       : QStringLiteral("0-%1/%2").arg(rows.size() - 1).arg(rows.size());
    reply.headers.append({QByteArray("Content-Range"), range.toLatin1()});
    return reply;
}

// Serves a read ordered by sync_version alone from the version index, with no sort and no scan of
// other users' rows. nullopt means that this path does not apply and select() must take the
// general one; an empty page is a real answer.
std::optional<std::vector<const Json*>> RestEngine::pageByVersion(const DevTable& definition, const DevRequest& request,
                                                                  const std::vector<RestOrder>& orders, size_t offset,
                                                                  std::optional<size_t> limit) const {
    if (orders.size() != 1 || orders.front().column != QStringLiteral("sync_version")) return std::nullopt;
    if (!definition.syncVersioned || definition.ownerColumn.isEmpty() || definition.accessRule || request.userId.isEmpty())
        return std::nullopt;
    // The owner rule lets the caller read exactly the rows filed under their id.
    const std::map<qint64, QString>* versions = _store.versionsOf(definition.name, request.userId);
    if (!versions) return std::nullopt;
    const std::vector<RestFilter> filters = filtersOf(request);
    std::vector<const Json*> page;
    size_t skipped = 0;
    // Returns false to end the walk. Filters are tested before the offset is counted, so the
    // offset skips matching rows only. With offset 1, limit 2 and five keys of which the second
    // fails the filter, the first is skipped, the second passed over, the third and fourth are
    // taken, and the fifth ends the walk.
    const auto take = [&](const QString& key) {
        if (limit && page.size() >= *limit) return false;
        const Json* row = _store.find(definition.name, key);
        if (!row || !std::all_of(filters.begin(), filters.end(), [row](const RestFilter& filter) { return filter.matches(*row); }))
            return true;
        if (skipped < offset) ++skipped;
        else page.push_back(row);
        return true;
    };
    // The map is ordered by version, so walking it forwards or backwards already gives the
    // requested order.
    if (orders.front().ascending) {
        for (const auto& [version, key] : *versions)
            if (!take(key)) break;
    } else {
        for (auto it = versions->rbegin(); it != versions->rend(); ++it)
            if (!take(it->second)) break;
    }
    return page;
}

DevReply RestEngine::select(const DevTable& definition, const DevRequest& request) {
    const std::vector<RestOrder> orders = RestOrder::parse(request.query.queryItemValue(QStringLiteral("order"), QUrl::FullyDecoded));
    // toInt() gives 0 for text it cannot read, so a missing, unreadable or negative offset starts
    // at the first row.
    const int requestedOffset = std::max(0, request.query.queryItemValue(QStringLiteral("offset")).toInt());
    const QString requestedLimit = request.query.queryItemValue(QStringLiteral("limit"));
    std::optional<size_t> pageLimit;
    // No limit leaves the page open-ended, whereas limit=0, a negative one or an unreadable one
    // gives an empty page.
    if (!requestedLimit.isEmpty()) pageLimit = size_t(std::max(0, requestedLimit.toInt()));
    if (const auto page = pageByVersion(definition, request, orders, size_t(requestedOffset), pageLimit))
        return answer(request, copies(*page), 200, true);

    std::vector<const Json*> rows = matching(definition, request, TableOperation::read);
    std::vector<std::string> orderColumns;
    for (const RestOrder& order : orders) orderColumns.push_back(toStd(order.column));
    // Rows that tie keep their store order: the pointers point into one
    // vector, so their addresses are that order.
    const auto before = [&orders, &orderColumns](const Json* a, const Json* b) {
        for (size_t i = 0; i < orders.size(); ++i) {
            const RestOrder& order = orders[i];
            const Json& left = fieldOf(*a, orderColumns[i]);
            const Json& right = fieldOf(*b, orderColumns[i]);
            // Nulls are placed by nullsFirst alone, whatever the direction, so they are settled
            // before `ascending` is applied. Two nulls tie, and the next order column decides.
            if (left.is_null() || right.is_null()) {
                if (left.is_null() && right.is_null()) continue;
                return left.is_null() ? order.nullsFirst : !order.nullsFirst;
            }
            const int comparison = compareJson(left, right);
            if (comparison != 0) return order.ascending ? comparison < 0 : comparison > 0;
        }
        return a < b;
    };
    // Both ends are cut to the row count. With 5 rows, offset 3 and limit 10 give the range 3 to
    // 5, and offset 8 gives 5 to 5, an empty page. The sort below runs from the first row up to
    // `end`, since the skipped rows must be in place to know where the page begins.
    const size_t begin = std::min<size_t>(requestedOffset, rows.size());
    size_t end = rows.size();
    if (pageLimit) end = std::min<size_t>(begin + *pageLimit, rows.size());
    // Only the requested page needs its place; a page of a large table
    // costs n log(page) rather than a sort of every row.
    std::partial_sort(rows.begin(), rows.begin() + qsizetype(end), rows.end(), before);
    return answer(request, copies({rows.begin() + qsizetype(begin), rows.begin() + qsizetype(end)}), 200, true);
}

DevReply RestEngine::insertOrUpsert(const DevTable& definition, const DevRequest& request, bool upsert) {
    Json body = request.jsonBody();
    // A single object is handled as a batch of one.
    if (body.is_object()) body = Json::array({body});
    if (!body.is_array()) throw DevError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    const QString prefer = preferValue(request);
    const bool ignoreDuplicates = prefer.contains(QStringLiteral("resolution=ignore-duplicates"));
    QStringList conflictColumns = definition.primaryKey;
    const QString onConflict = request.query.queryItemValue(QStringLiteral("on_conflict"), QUrl::FullyDecoded);
    if (upsert && !onConflict.isEmpty()) {
        conflictColumns = onConflict.split(QLatin1Char(','));
        for (QString& column : conflictColumns) column = column.trimmed();
        // The columns must be listed as the key declares them: for a key (a, b), "a, b" passes
        // after trimming, while "b,a" is answered with 42P10.
        const bool known = conflictColumns == definition.primaryKey || definition.uniqueKeys.contains(conflictColumns);
        if (!known) {
            throw DevError(400, QStringLiteral("42P10"),
                           QStringLiteral("there is no unique or exclusion constraint matching the ON CONFLICT columns"));
        }
    }

    // All or nothing, as one statement of the database would be: build every
    // row first, then write.
    RequestRows existing(_store, definition, conflictColumns);
    std::vector<std::pair<std::optional<Json>, Json>> writes;  // (replaced row, new row)
    std::vector<Json> written;
    for (Json row : body) {
        if (!row.is_object()) throw DevError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        // Runs before the owner, id and defaults are filled in, so it judges only what the client
        // sent.
        ColumnCheck::checkSent(definition, row);
        // The owner column defaults to the caller, as a database default of
        // the signed-in user would, before the key is compared.
        if (!definition.ownerColumn.isEmpty() && !row.contains(toStd(definition.ownerColumn)) && !request.userId.isEmpty()) {
            row[toStd(definition.ownerColumn)] = toStd(request.userId);
        }
        const Json* match = upsert ? existing.match(row, conflictColumns) : nullptr;
        if (match) {
            // The row is left out of the writes and of the reply, so the reply can list fewer rows
            // than were sent.
            if (ignoreDuplicates) continue;
            // Keys are compared across the whole table, so the match may be another user's row.
            // Checking only the merged row would miss that, because the client may have sent its
            // own id as the owner.
            ensureOwnedAndAllowed(definition, request.userId, *match, TableOperation::update);
            Json merged = *match;
            // Fields that were not sent keep their stored value; a field sent as null becomes
            // null.
            for (auto it = row.begin(); it != row.end(); ++it) merged[it.key()] = it.value();
            ensureOwnedAndAllowed(definition, request.userId, merged, TableOperation::update);
            if (definition.checkChange) definition.checkChange(request.userId, *match, merged);
            existing.checkUnique(merged, match);
            if (definition.check) definition.check(merged, _backend);
            stamp(definition, merged);
            // The old row is copied here, before replace() can overwrite what `match` points to.
            // The write loop needs its key.
            writes.emplace_back(*match, merged);
            // Lets later rows of the same body see this one: if two rows share a key, the second
            // is merged into the result of the first.
            existing.replace(match, merged);
            written.push_back(merged);
        } else {
            // The id is made before fillDefaults and the checks run, so they can count on it. An
            // id sent as null counts as present and is not replaced.
            if (definition.primaryKey == QStringList{QStringLiteral("id")} && !row.contains("id")) {
                row["id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
            }
            if (definition.fillDefaults) definition.fillDefaults(row, request.userId);
            // Comes after the defaults, so a required column may be left to fillDefaults. Merged
            // rows skip this step, as they start from a complete stored row.
            ColumnCheck::checkRequired(definition, row);
            ensureOwnedAndAllowed(definition, request.userId, row, TableOperation::insert);
            // A plain insert has not looked for a match, so this is where its duplicate key
            // becomes a 409. An upsert can still fail here on a unique key other than the one it
            // named.
            existing.checkUnique(row, nullptr);
            if (definition.check) definition.check(row, _backend);
            stamp(definition, row);
            writes.emplace_back(std::nullopt, row);
            existing.add(row);
            written.push_back(row);
        }
    }
    for (const auto& [replaced, row] : writes) {
        // A merge matched on another unique key can change the primary key. The row is then filed
        // under its new key, and without this removal the old one would stay beside it.
        if (replaced && RowStore::keyOf(*replaced, definition.primaryKey) != RowStore::keyOf(row, definition.primaryKey)) {
            _store.remove(definition.name, *replaced, definition.primaryKey);
        }
        _store.put(definition.name, row, definition.primaryKey);
    }
    return answer(request, written, 201, false);
}

DevReply RestEngine::update(const DevTable& definition, const DevRequest& request) {
    const Json values = request.jsonBody();
    // One set of values applies to every matched row, so an array is refused here, unlike in a
    // POST.
    if (!values.is_object()) throw DevError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    ColumnCheck::checkSent(definition, values);
    const std::vector<Json> matched = copies(matching(definition, request, TableOperation::update));
    const std::vector<Json>& all = _store.rows(definition.name);  // not written until the loop ends
    std::vector<std::pair<Json, Json>> writes;
    std::vector<Json> written;
    for (const Json& row : matched) {
        Json merged = row;
        for (auto it = values.begin(); it != values.end(); ++it) merged[it.key()] = it.value();
        // matching() has judged the row as stored; this judges it as it would become, so an update
        // cannot move a row out of the caller's reach under the owner rule.
        ensureOwnedAndAllowed(definition, request.userId, merged, TableOperation::update);
        if (definition.checkChange) definition.checkChange(request.userId, row, merged);
        // Passing the old row keeps the merged one from clashing with its own stored version.
        checkUnique(definition, merged, all, &row);
        if (definition.check) definition.check(merged, _backend);
        stamp(definition, merged);
        writes.emplace_back(row, merged);
        written.push_back(merged);
    }
    for (const auto& [old, row] : writes) {
        if (RowStore::keyOf(old, definition.primaryKey) != RowStore::keyOf(row, definition.primaryKey)) _store.remove(definition.name, old, definition.primaryKey);
        _store.put(definition.name, row, definition.primaryKey);
    }
    return answer(request, written, 200, false);
}

DevReply RestEngine::remove(const DevTable& definition, const DevRequest& request) {
    // The copies outlive the removal, so the reply can hand back the deleted rows.
    const std::vector<Json> matched = copies(matching(definition, request, TableOperation::remove));
    for (const Json& row : matched) _store.remove(definition.name, row, definition.primaryKey);
    return answer(request, matched, 200, false);
}

// Returns a copy of every user's rows, so the caller may write to the table while walking the
// result.
std::vector<Json> RestEngine::allRows(const QString& tableName) const { return _store.rows(requireTable(tableName).name); }

// Runs no access, column, uniqueness or table check, so the caller answers for the contents. The
// id, defaults and version are supplied as for a request, and the returned row carries them.
Json RestEngine::writeRow(const QString& tableName, Json row) {
    const DevTable& definition = requireTable(tableName);
    if (definition.primaryKey == QStringList{QStringLiteral("id")} && !row.contains("id")) {
        row["id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    // No signed-in user is passed in here, so the row's own owner value takes that place.
    if (definition.fillDefaults) definition.fillDefaults(row, jsonString(row.value(toStd(definition.ownerColumn), Json())));
    stamp(definition, row);
    _store.put(definition.name, row, definition.primaryKey);
    return row;
}

// An unknown table throws the same 404 as a request would; no access rule is asked.
void RestEngine::deleteRow(const QString& tableName, const Json& row) {
    const DevTable& definition = requireTable(tableName);
    _store.remove(definition.name, row, definition.primaryKey);
}

}  // namespace quillet::devbackend
