#pragma once

#include "core/database/row.h"
#include "core/database/statement.h"
#include "core/database/statement_cache.h"
#include "core/database/table_read_mark.h"
#include "core/database/table_write_marks.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <memory>
#include <optional>

struct sqlite3;

namespace quillet {

// One SQLite connection (RAII). Every statement takes its values as bound
// parameters; table and column names that vary must come from fixed lists in
// the code, and the helpers that splice a name (insert, update, the column
// guard) refuse anything that is not a plain identifier. All calls are
// synchronous and throw DatabaseError.
//
//     auto db = Database::open(path);
//     db->transaction([&] {
//         const qint64 id = db->insert("expenses", expense.toMap());
//         db->execute("UPDATE expenses SET is_dirty = 1 WHERE id = ?", {id});
//     });
//     for (const Row& row : db->query("SELECT * FROM categories ORDER BY sortOrder ASC")) ...
class Database {
public:
    enum class ConflictAction { Abort, Ignore, Replace };
    enum class TransactionKind { Deferred, Immediate, Exclusive };

    // Opens (and creates when missing) the file read-write. ":memory:" opens a
    // private in-memory database.
    static std::unique_ptr<Database> open(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return _path; }
    bool isOpen() const { return _connection != nullptr; }
    void close();

    // Runs SQL text without parameters, which may hold several statements:
    // for schema text written in the code, never for values.
    void exec(const QString& sql);
    // Runs one statement with bound values; returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& values = {});
    // A statement of its own, finalised with the object.
    Statement prepare(const QString& sql);
    // The connection's cached statement of this text: compiled on first use,
    // reset and kept for the next caller when the lease ends. execute, query,
    // queryFirst and queryValue go through it, so SQL text repeated per row
    // compiles once.
    CachedStatement cached(const QString& sql);
    QList<Row> query(const QString& sql, const QVariantList& values = {});
    std::optional<Row> queryFirst(const QString& sql, const QVariantList& values = {});
    // The first column of the first row; invalid when there is no row or it is NULL.
    QVariant queryValue(const QString& sql, const QVariantList& values = {});

    // INSERT of the row's columns in their order; returns the new row id.
    qint64 insert(const QString& table, const Row& row, ConflictAction onConflict = ConflictAction::Abort);
    // The cached INSERT of these columns, for a loop over many rows: bind
    // each row's values in the same order and execute; lastInsertRowId()
    // gives its id. The text is built and checked once, not per row.
    CachedStatement insertStatement(const QString& table, const QStringList& columns,
                                    ConflictAction onConflict = ConflictAction::Abort);
    // UPDATE of the row's columns where `where` holds (its own "?" bound from
    // whereValues); returns the number of rows changed.
    int update(const QString& table, const Row& values, const QString& where, const QVariantList& whereValues = {});

    qint64 lastInsertRowId() const;
    int changes() const;

    // Runs body as one all-or-nothing unit: committed when it returns, rolled
    // back when it throws (the exception passes on). Inside a transaction it
    // nests as a savepoint, so an inner failure undoes only the inner part.
    // The write lock is taken at the start (waiting out another connection's
    // write), not at the first write: the database worker commits beside the
    // window's connection, and a transaction that had read before that commit
    // would have its write refused at once, whatever the busy time-out.
    template <typename F>
    auto transaction(F&& body, TransactionKind kind = TransactionKind::Immediate) -> decltype(body());
    bool inTransaction() const;

    int userVersion();
    void setUserVersion(int version);
    // What the file's schema holds. Read whole in one query and kept until
    // the schema changes (SQLite's schema cookie moves with every change, by
    // any connection), so the guards of a migration cost a lookup each.
    bool tableExists(const QString& table);
    bool indexExists(const QString& index);
    // The column names of a table in their stored order; empty for a missing table.
    QStringList columnNames(const QString& table);

    // A mark that moves whenever this connection writes a row of the table
    // (see TableWriteMarks): a cache of a table's rows compares it before
    // reading them again. Unique across connections; another connection's
    // writes do not move it.
    quint64 tableWriteMark(const QString& table);
    // A mark to take just before a read of `table` (one statement; none
    // inside a transaction, whose writes may still be undone), from which on
    // the table's writes keep `column`'s values, so that rowsUntouched can
    // tell later whether a write reached the rows of a range of it.
    std::optional<TableReadMark> tableReadMark(const QString& table, const QString& column);
    // Whether no row of `table` whose `column` held a value in [from, to),
    // before or after the write, has been written by any connection since
    // `earlier`, as far as `now` (taken after it, the later the wiser) can
    // tell: a commit of another connection or a schema change in between
    // counts as reaching every row.
    bool rowsUntouched(const QString& table, const TableReadMark& earlier, const TableReadMark& now, qint64 from, qint64 to);

    sqlite3* handle() const { return _connection; }

    // Throws unless the text is a plain SQL identifier (letters, digits, "_").
    static void requireIdentifier(const QString& name);

private:
    Database(sqlite3* connection, QString path);
    void begin(TransactionKind kind, bool nested);
    void commit(bool nested);
    void rollback(bool nested) noexcept;
    struct SchemaSnapshot {
        qint64 cookie = -1;
        QHash<QString, QStringList> columnsByTable;
        QSet<QString> indexes;                       // lower-case names
    };
    const SchemaSnapshot& schema();

    sqlite3* _connection = nullptr;
    QString _path;
    int _savepointDepth = 0;
    std::shared_ptr<StatementCache> _statements;
    SchemaSnapshot _schema;
    std::unique_ptr<TableWriteMarks> _writeMarks;  // from the first mark asked
    QHash<QString, qint64> _keptValuesCookie;      // per table: the schema its kept column was found in
};

template <typename F>
auto Database::transaction(F&& body, TransactionKind kind) -> decltype(body()) {
    const bool nested = inTransaction();
    begin(kind, nested);
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            commit(nested);
        } else {
            auto result = body();
            commit(nested);
            return result;
        }
    } catch (...) {
        rollback(nested);
        throw;
    }
}

}  // namespace quillet
