/*
 * Finds the row that an incoming row collides with, and refuses duplicate keys, before anything
 * reaches the store. The constructor picks one of two modes for the whole request: by key, where
 * _written holds the request's own rows and the store's index finds the rest, or by comparison,
 * where _rows is a full copy of the table. match() and checkUnique() read that state, so the
 * caller must report each accepted row through replace() or add(), or later rows of the same
 * request would not see it.
 */
#include "request_rows.h"

#include "rest_filter.h"
#include "row_store.h"

namespace quillet::devbackend {

namespace {
// Keys whose parts are all texts compare exactly as their stored form does.
bool isTextKey(const Json& row, const QStringList& columns) {
    for (const QString& column : columns) {
        if (!fieldOf(row, toStd(column)).is_string()) return false;
    }
    return true;
}

bool hasNullPart(const Json& row, const QStringList& columns) {
    for (const QString& column : columns) {
        if (fieldOf(row, toStd(column)).is_null()) return true;
    }
    return false;
}

// 23505 is PostgreSQL's code for a unique violation. Key (a, b) of table t gives the constraint
// name t_a_b_key.
DevError duplicateKey(const DevTable& definition, const QStringList& key) {
    return DevError(409, QStringLiteral("23505"),
                    QStringLiteral("duplicate key value violates unique constraint \"%1_%2_key\"")
                        .arg(definition.name, key.join(QLatin1Char('_'))),
                    QStringLiteral("Key (%1) already exists.").arg(key.join(QStringLiteral(", "))));
}
}  // namespace

RequestRows::RequestRows(const RowStore& store, const DevTable& definition, const QStringList& conflictColumns)
    : _store(store), _definition(definition) {
    _byKey = definition.uniqueKeys.isEmpty() && conflictColumns == definition.primaryKey;
    if (!_byKey) _rows = store.rows(definition.name);
}

bool RequestRows::keyMatches(const Json& a, const Json& b, const QStringList& columns) {
    for (const QString& column : columns) {
        const std::string key = toStd(column);
        const Json& left = fieldOf(a, key);
        const Json& right = fieldOf(b, key);
        if (left.is_null() || right.is_null() || compareJson(left, right) != 0) return false;
    }
    return true;
}

void RequestRows::checkUniqueAmong(const DevTable& definition, const Json& row, const std::vector<Json>& rows,
                                   const Json* replacing) {
    // The primary key goes first, so a row that breaks several keys is reported for that one.
    QList<QStringList> keys = definition.uniqueKeys;
    keys.prepend(definition.primaryKey);
    for (const QStringList& key : keys) {
        for (const Json& other : rows) {
            // Skips the old version of the row itself. It is found by the primary key of
            // `replacing`, not of `row`, because the new contents may carry a different key.
            if (replacing && keyMatches(other, *replacing, definition.primaryKey)) continue;
            if (keyMatches(other, row, key)) throw duplicateKey(definition, key);
        }
    }
}

const Json* RequestRows::scanForMatch(const Json& row, const QStringList& columns) const {
    const Json* found = nullptr;
    // The request's own copies win over the stored rows, which may be older versions of them.
    for (const auto& [key, written] : _written) {
        if (keyMatches(written, row, columns)) found = &written;
    }
    if (found) return found;
    for (const Json& stored : _store.rows(_definition.name)) {
        if (_written.count(RowStore::keyOf(stored, columns))) continue;  // this request's copy was compared above
        if (keyMatches(stored, row, columns)) found = &stored;
    }
    return found;
}

const Json* RequestRows::match(const Json& row, const QStringList& columns) const {
    if (!_byKey) {
        const Json* found = nullptr;
        for (const Json& other : _rows) {
            if (keyMatches(other, row, columns)) found = &other;
        }
        return found;
    }
    if (hasNullPart(row, columns)) return nullptr;
    if (!isTextKey(row, columns)) return scanForMatch(row, columns);
    const QString key = RowStore::keyOf(row, columns);
    // Ask _written first: the store still holds the row as it was before this request.
    const auto written = _written.find(key);
    if (written != _written.end()) return &written->second;
    return _store.find(_definition.name, key);
}

void RequestRows::checkUnique(const Json& row, const Json* replacing) const {
    if (!_byKey) {
        checkUniqueAmong(_definition, row, _rows, replacing);
        return;
    }
    // Only the primary key is unique here, and a row that replaces another
    // holds that row's key.
    if (replacing) return;
    if (match(row, _definition.primaryKey)) throw duplicateKey(_definition, _definition.primaryKey);
}

// `match` must come from match() on this object with no add() in between, since add() may
// reallocate _rows and leave the pointer dangling.
void RequestRows::replace(const Json* match, const Json& merged) {
    if (!_byKey) {
        *const_cast<Json*>(match) = merged;
        return;
    }
    _written[RowStore::keyOf(*match, _definition.primaryKey)] = merged;
}

void RequestRows::add(const Json& row) {
    if (!_byKey) {
        _rows.push_back(row);
        return;
    }
    _written[RowStore::keyOf(row, _definition.primaryKey)] = row;
}

}  // namespace quillet::devbackend
