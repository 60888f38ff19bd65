/*
 * Lends prepared statements by SQL text and takes them back for the next user. lend moves the
 * statement out of its slot into a CachedStatement, whose destructor or assignment hands it back
 * through giveBack. Each lease shares ownership of the cache, so the cache object outlives the
 * connection's close while a lease is out.
 */
#include "core/database/statement_cache.h"

#include "core/database/database_error.h"
#include "core/database/sqlite_error_text.h"

#include <sqlite3.h>

namespace quillet {

Statement prepareStatement(sqlite3* connection, const QString& sql) {
    if (!connection) throw DatabaseError(QStringLiteral("prepare: the database is closed"), SQLITE_MISUSE);
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // No tail pointer is asked for, so only the first statement of the text is compiled. A text
    // with no statement in it succeeds with a null handle, which giveBack does not keep.
    const int rc = sqlite3_prepare_v2(connection, utf8.constData(), int(utf8.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw DatabaseError(sqliteErrorText(connection, rc, QStringLiteral("prepare")) + QStringLiteral(" in: ") + sql,
                            rc);
    }
    return Statement(connection, statement, sql);
}

CachedStatement::CachedStatement(std::shared_ptr<StatementCache> cache, StatementSlot* slot, Statement statement)
    : _cache(std::move(cache)), _slot(slot), _statement(std::move(statement)) {}

CachedStatement& CachedStatement::operator=(CachedStatement&& other) noexcept {
    if (this != &other) {
        giveBack();
        _cache = std::move(other._cache);
        _slot = other._slot;
        _statement = std::move(other._statement);
        // A moved-from optional still holds a value, so it is emptied explicitly.
        other._statement.reset();
    }
    return *this;
}

CachedStatement::~CachedStatement() { giveBack(); }

void CachedStatement::giveBack() noexcept {
    if (!_statement || !_cache) return;
    Statement statement = std::move(*_statement);
    _statement.reset();
    _cache->giveBack(_slot, std::move(statement));
}

CachedStatement StatementCache::lend(const std::shared_ptr<StatementCache>& cache, const QString& sql) {
    auto found = cache->_slots.find(sql);
    if (found != cache->_slots.end()) {
        StatementSlot& slot = found->second;
        slot.lastUse = ++cache->_uses;
        if (!slot.statement) return CachedStatement(cache, &slot, prepareStatement(cache->_connection, sql));
        Statement statement = std::move(*slot.statement);
        slot.statement.reset();
        return CachedStatement(cache, &slot, std::move(statement));
    }
    // Preparing comes before makeRoom, so SQL that does not compile costs no cached statement.
    Statement statement = prepareStatement(cache->_connection, sql);
    cache->makeRoom();
    StatementSlot& slot = cache->_slots.emplace(sql, StatementSlot{std::nullopt, ++cache->_uses}).first->second;
    return CachedStatement(cache, &slot, std::move(statement));
}

// Looks through the slots for the lowest lastUse among those that hold their statement. If all 64
// are empty because their statements are out, nothing is dropped and the map grows to 65.
void StatementCache::makeRoom() {
    if (int(_slots.size()) < kCapacity) return;
    auto oldest = _slots.end();
    for (auto it = _slots.begin(); it != _slots.end(); ++it) {
        if (it->second.statement && (oldest == _slots.end() || it->second.lastUse < oldest->second.lastUse)) oldest = it;
    }
    if (oldest != _slots.end()) _slots.erase(oldest);
}

void StatementCache::giveBack(StatementSlot* slot, Statement statement) {
    // A closed connection keeps nothing (its slots are gone); the statement finalises here.
    if (!_connection || !statement.isPrepared()) return;
    // The reset ends a read that was left before its last row, which would otherwise stay open on
    // the connection. Clearing the bindings means a parameter the next user forgets is NULL and
    // not an old value.
    statement.reset();
    statement.clearBindings();
    // A second statement of a text that was in use twice finalises.
    if (!slot->statement) slot->statement = std::move(statement);
}

void StatementCache::close() {
    // Kept statements are finalised here because sqlite3_close refuses a connection that still has
    // some. The null connection then stops giveBack from touching the slots just freed.
    _slots.clear();
    _connection = nullptr;
}

}  // namespace quillet
