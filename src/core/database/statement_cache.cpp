#include "core/database/statement_cache.h"

#include "core/database/database_error.h"
#include "core/database/sqlite_error_text.h"

#include <sqlite3.h>

namespace quillet {

Statement prepareStatement(sqlite3* connection, const QString& sql) {
    if (!connection) throw DatabaseError(QStringLiteral("prepare: the database is closed"), SQLITE_MISUSE);
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(connection, utf8.constData(), int(utf8.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw DatabaseError(sqliteErrorText(connection, rc, QStringLiteral("prepare")) + QStringLiteral(" in: ") + sql,
                            rc);
    }
    return Statement(connection, statement, sql);
}

CachedStatement::CachedStatement(std::shared_ptr<StatementCache> cache, Statement statement)
    : _cache(std::move(cache)), _statement(std::move(statement)) {}

CachedStatement& CachedStatement::operator=(CachedStatement&& other) noexcept {
    if (this != &other) {
        giveBack();
        _cache = std::move(other._cache);
        _statement = std::move(other._statement);
        other._statement.reset();
    }
    return *this;
}

CachedStatement::~CachedStatement() { giveBack(); }

void CachedStatement::giveBack() noexcept {
    if (!_statement || !_cache) return;
    Statement statement = std::move(*_statement);
    _statement.reset();
    _cache->giveBack(std::move(statement));
}

CachedStatement StatementCache::lend(const std::shared_ptr<StatementCache>& cache, const QString& sql) {
    auto found = cache->_free.find(sql);
    if (found != cache->_free.end()) {
        Statement statement = std::move(found->second.statement);
        cache->_free.erase(found);
        return CachedStatement(cache, std::move(statement));
    }
    return CachedStatement(cache, prepareStatement(cache->_connection, sql));
}

void StatementCache::giveBack(Statement statement) {
    // A closed connection keeps nothing; the statement finalises here.
    if (!_connection || !statement.isPrepared()) return;
    statement.reset();
    statement.clearBindings();
    if (_free.count(statement.sql())) return;
    if (_free.size() >= kCapacity) {
        auto oldest = _free.begin();
        for (auto it = _free.begin(); it != _free.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        _free.erase(oldest);
    }
    const QString sql = statement.sql();
    _free.emplace(sql, Entry{std::move(statement), ++_uses});
}

void StatementCache::close() {
    _free.clear();
    _connection = nullptr;
}

}  // namespace quillet
