#pragma once

#include "core/database/statement.h"

#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;

namespace quillet {

class StatementCache;
struct StatementSlot;

// A statement lent by the connection's cache: used like a Statement, and
// given back (reset, bindings cleared) when it goes out of scope. A lease
// that outlives its connection finalises its statement instead.
class CachedStatement {
public:
    CachedStatement(std::shared_ptr<StatementCache> cache, StatementSlot* slot, Statement statement);
    CachedStatement(CachedStatement&& other) noexcept = default;
    CachedStatement& operator=(CachedStatement&& other) noexcept;
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    ~CachedStatement();

    Statement& operator*() { return *_statement; }
    Statement* operator->() { return &*_statement; }

private:
    void giveBack() noexcept;

    std::shared_ptr<StatementCache> _cache;
    StatementSlot* _slot = nullptr;
    std::optional<Statement> _statement;
};

// The cache's place for one SQL text: its statement while nobody uses it,
// empty while it is lent.
struct StatementSlot {
    std::optional<Statement> statement;
    quint64 lastUse = 0;
};

// The prepared statements of one connection, keyed by their SQL text, so a
// hot path compiles its SQL once instead of once per row. SQLite re-prepares
// a statement by itself after a schema change; Statement re-reads its column
// names when that happens. A statement is lent to one user at a time: asking
// for the same text while it is out prepares a second one. The cache keeps
// the most recently used kCapacity statements and is emptied when the
// connection closes. A lent statement keeps its slot, so that lending and
// giving back look the text up once and allocate nothing.
class StatementCache {
public:
    static constexpr int kCapacity = 64;

    explicit StatementCache(sqlite3* connection) : _connection(connection) {}

    // Lends the statement of this text, preparing it when none is free.
    // Throws DatabaseError for SQL that does not compile.
    static CachedStatement lend(const std::shared_ptr<StatementCache>& cache, const QString& sql);

    // Finalises every kept statement; leases still out finalise theirs on return.
    void close();

private:
    friend class CachedStatement;
    void giveBack(StatementSlot* slot, Statement statement);
    void makeRoom();

    sqlite3* _connection = nullptr;
    // Slots are nodes of the map, so the pointers leases hold stay valid
    // while it grows; a lent slot is never evicted.
    std::unordered_map<QString, StatementSlot> _slots;
    quint64 _uses = 0;
};

// Compiles one statement on the connection; throws DatabaseError naming the SQL.
Statement prepareStatement(sqlite3* connection, const QString& sql);

}  // namespace quillet
