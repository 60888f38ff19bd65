/*
 * Wraps one SQLite connection, from opening the file to running SQL, nesting transactions and
 * tracking what has changed. The query helpers, insert and update lease a compiled statement
 * through cached(), bind the values and step it, while exec runs plain text directly. Schema
 * lookups share a snapshot that is rebuilt when the schema cookie moves. The read marks join that
 * cookie with the commits of other connections and this connection's own writes, so a caller can
 * tell whether rows it read earlier may have changed.
 */
#include "core/database/database.h"

#include "core/database/database_error.h"
#include "core/database/sqlite_error_text.h"

#include <sqlite3.h>

namespace quillet {

// The connection is opened without SQLite's own mutex, so two threads must not use it at the same
// time.
std::unique_ptr<Database> Database::open(const QString& path) {
    sqlite3* connection = nullptr;
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &connection,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails. The error text is read from
        // it first, and then it must be closed or it would leak.
        const QString message = sqliteErrorText(connection, rc, QStringLiteral("open ") + path);
        sqlite3_close_v2(connection);
        throw DatabaseError(message, rc);
    }
    sqlite3_extended_result_codes(connection, 1);
    return std::unique_ptr<Database>(new Database(connection, path));
}

Database::Database(sqlite3* connection, QString path)
    : _connection(connection), _path(std::move(path)), _statements(std::make_shared<StatementCache>(connection)) {}

Database::~Database() { close(); }

// Safe to repeat: the destructor calls it again after an explicit close. The write marks and the
// cached statements were made on this connection, so they are let go before the handle is. The
// null handle is what isOpen() and the guards in the other methods test.
void Database::close() {
    if (!_connection) return;
    _writeMarks.reset();
    _statements->close();
    sqlite3_close_v2(_connection);
    _connection = nullptr;
}

quint64 Database::tableWriteMark(const QString& table) {
    if (!_connection) throw DatabaseError(QStringLiteral("tableWriteMark: the database is closed"), SQLITE_MISUSE);
    if (!_writeMarks) _writeMarks = std::make_unique<TableWriteMarks>(_connection);
    return _writeMarks->markOf(table);
}

// Builds the mark from three counters, since no single one sees every change: `data_version` moves
// when another connection commits but not for this connection's own writes, which `markOf` covers,
// and the cookie covers schema changes.
std::optional<TableReadMark> Database::tableReadMark(const QString& table, const QString& column) {
    if (!_connection) throw DatabaseError(QStringLiteral("tableReadMark: the database is closed"), SQLITE_MISUSE);
    if (!sqlite3_get_autocommit(_connection)) return std::nullopt;
    // Two plain pragmas: their table-valued forms prepare each pragma anew
    // inside, several times the cost, and the mark is taken on every read it guards.
    qint64 othersCommits = 0;
    {
        CachedStatement version = cached(QStringLiteral("PRAGMA data_version"));
        if (!version->step()) return std::nullopt;
        othersCommits = version->columnInt64(0);
    }
    const qint64 cookie = queryValue(QStringLiteral("PRAGMA schema_version")).toLongLong();
    if (!_writeMarks) _writeMarks = std::make_unique<TableWriteMarks>(_connection);
    // The column's position is found again in a new schema (a rebuilt table
    // may order its columns otherwise); that forgets the writes kept so far.
    const auto keptIn = _keptValuesCookie.constFind(table);
    // True on the first mark of a table and after a schema change. With cookie 7 kept and 8 read,
    // the column is looked up again and 8 is stored; later marks under cookie 8 skip the lookup.
    if (keptIn == _keptValuesCookie.constEnd() || *keptIn != cookie) {
        _writeMarks->keepValuesOf(table, int(columnNames(table).indexOf(column)));
        _keptValuesCookie.insert(table, cookie);
    }
    return TableReadMark{_writeMarks->markOf(table), othersCommits, cookie};
}

// Answers false whenever it cannot be sure, so a caller reads again rather than trusting stale
// rows. If `othersCommits` went from 5 to 6, the range is not even looked at, because nothing here
// knows which rows the other connection wrote. Marks passed in the wrong order are refused too.
bool Database::rowsUntouched(const QString& table, const TableReadMark& earlier, const TableReadMark& now, qint64 from, qint64 to) {
    if (!_writeMarks || earlier.othersCommits != now.othersCommits || earlier.schemaCookie != now.schemaCookie) return false;
    if (earlier.ownWrites > now.ownWrites) return false;
    return !_writeMarks->wroteValueWithin(table, earlier.ownWrites, double(from), double(to));
}

void Database::exec(const QString& sql) {
    if (!_connection) throw DatabaseError(QStringLiteral("exec: the database is closed"), SQLITE_MISUSE);
    char* message = nullptr;
    const int rc = sqlite3_exec(_connection, sql.toUtf8().constData(), nullptr, nullptr, &message);
    // The text is freed unused, before the throw below could skip it; the error message is built
    // from the connection instead. Freeing null is a no-op.
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        throw DatabaseError(sqliteErrorText(_connection, rc, QStringLiteral("exec")) + QStringLiteral(" in: ") + sql, rc);
}

Statement Database::prepare(const QString& sql) { return prepareStatement(_connection, sql); }

CachedStatement Database::cached(const QString& sql) {
    if (!_connection) throw DatabaseError(QStringLiteral("prepare: the database is closed"), SQLITE_MISUSE);
    return StatementCache::lend(_statements, sql);
}

// Values are bound by position, so their order must follow the "?" marks in the text.
int Database::execute(const QString& sql, const QVariantList& values) {
    auto statement = cached(sql);
    statement->bindAll(values);
    return statement->execute();
}

QList<Row> Database::query(const QString& sql, const QVariantList& values) {
    auto statement = cached(sql);
    statement->bindAll(values);
    QList<Row> rows;
    while (statement->step()) rows.append(statement->row());
    return rows;
}

std::optional<Row> Database::queryFirst(const QString& sql, const QVariantList& values) {
    auto statement = cached(sql);
    statement->bindAll(values);
    if (!statement->step()) return std::nullopt;
    return statement->row();
}

QVariant Database::queryValue(const QString& sql, const QVariantList& values) {
    auto statement = cached(sql);
    statement->bindAll(values);
    // A null QVariant stands for both no row and a NULL value; callers that must tell them apart
    // need queryFirst.
    if (!statement->step() || statement->columnCount() == 0) return {};
    return statement->column(0);
}

namespace {
QString insertVerb(Database::ConflictAction onConflict) {
    if (onConflict == Database::ConflictAction::Ignore) return QStringLiteral("INSERT OR IGNORE");
    if (onConflict == Database::ConflictAction::Replace) return QStringLiteral("INSERT OR REPLACE");
    return QStringLiteral("INSERT");
}
}  // namespace

qint64 Database::insert(const QString& table, const Row& row, ConflictAction onConflict) {
    // SQL has no form for an empty column list, so an empty row becomes DEFAULT VALUES. This path
    // bypasses insertStatement and has to check the table name itself.
    if (row.isEmpty()) {
        requireIdentifier(table);
        execute(insertVerb(onConflict) + QStringLiteral(" INTO ") + table + QStringLiteral(" DEFAULT VALUES"));
        return lastInsertRowId();
    }
    CachedStatement statement = insertStatement(table, row.columns(), onConflict);
    statement->bindAll(row.values());
    statement->execute();
    return lastInsertRowId();
}

// Columns a and b of table t give "INSERT INTO t (a, b) VALUES (?, ?)". Names cannot be bound as
// parameters, so each is checked before it is spliced in. The text is also the cache's key: the
// same columns in another order make a separate statement.
CachedStatement Database::insertStatement(const QString& table, const QStringList& columns, ConflictAction onConflict) {
    requireIdentifier(table);
    QStringList placeholders;
    for (const auto& column : columns) {
        requireIdentifier(column);
        placeholders << QStringLiteral("?");
    }
    return cached(insertVerb(onConflict) + QStringLiteral(" INTO ") + table + QStringLiteral(" (") +
                  columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) +
                  QLatin1Char(')'));
}

int Database::update(const QString& table, const Row& values, const QString& where, const QVariantList& whereValues) {
    requireIdentifier(table);
    if (values.isEmpty()) return 0;
    QStringList assignments;
    for (const auto& column : values.columns()) {
        requireIdentifier(column);
        assignments << column + QStringLiteral(" = ?");
    }
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "));
    // An empty `where` leaves the clause out, and the update then reaches every row of the table.
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    // The SET marks come before those of `where` in the text, so the row's values go first. Two
    // columns with "id = ?" need three values, the id last.
    return execute(sql, values.values() + whereValues);
}

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(_connection); }

int Database::changes() const { return sqlite3_changes(_connection); }

// SQLite leaves autocommit mode for as long as a transaction is open, so this also notices one
// started through exec.
bool Database::inTransaction() const { return _connection && sqlite3_get_autocommit(_connection) == 0; }

void Database::begin(TransactionKind kind, bool nested) {
    if (nested) {
        // The depth makes each name unique among the open savepoints: the first nested level is
        // quillet_sp_1, one inside it quillet_sp_2.
        exec(QStringLiteral("SAVEPOINT quillet_sp_") + QString::number(++_savepointDepth));
        return;
    }
    switch (kind) {
    case TransactionKind::Deferred: exec(QStringLiteral("BEGIN")); break;
    case TransactionKind::Immediate: exec(QStringLiteral("BEGIN IMMEDIATE")); break;
    case TransactionKind::Exclusive: exec(QStringLiteral("BEGIN EXCLUSIVE")); break;
    }
}

void Database::commit(bool nested) {
    if (nested) {
        exec(QStringLiteral("RELEASE quillet_sp_") + QString::number(_savepointDepth));
        // Lowered only after the release succeeded. If that throws, transaction() calls rollback,
        // which still needs the depth of this savepoint to name it.
        --_savepointDepth;
        return;
    }
    exec(QStringLiteral("COMMIT"));
}

void Database::rollback(bool nested) noexcept {
    try {
        if (nested) {
            const QString name = QStringLiteral("quillet_sp_") + QString::number(_savepointDepth--);
            exec(QStringLiteral("ROLLBACK TO ") + name);
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be
            // released as well.
            exec(QStringLiteral("RELEASE ") + name);
        } else if (inTransaction()) {
            exec(QStringLiteral("ROLLBACK"));
        }
    } catch (...) {
        // SQLite may already have rolled back on its own (a full disk, an
        // interrupt); the original error is the one worth passing on.
    }
}

int Database::userVersion() { return int(queryValue(QStringLiteral("PRAGMA user_version")).toLongLong()); }

void Database::setUserVersion(int version) {
    // PRAGMA takes no bound parameters; an int cannot carry SQL.
    exec(QStringLiteral("PRAGMA user_version = ") + QString::number(version));
}

// The cookie is read on each call, and the lists are rebuilt only when it differs from the kept
// one; the initial -1 forces the first build. The returned reference shows the new contents after
// a later rebuild, so don't hold it across other schema calls.
const Database::SchemaSnapshot& Database::schema() {
    const qint64 cookie = queryValue(QStringLiteral("PRAGMA schema_version")).toLongLong();
    if (cookie == _schema.cookie) return _schema;
    SchemaSnapshot snapshot;
    snapshot.cookie = cookie;
    // The table-valued form of "PRAGMA table_info" lists every table's columns in one pass.
    // A virtual table is only named: listing its columns loads its module,
    // which reads its pages, and a damaged full-text index must not stop the open.
    auto columns = cached(QStringLiteral(
        "SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
        "WHERE m.type = 'table' AND m.sql NOT LIKE 'CREATE VIRTUAL TABLE%'"));
    while (columns->step()) snapshot.columnsByTable[columns->columnText(0)].append(columns->columnText(1));
    auto virtualTables =
        cached(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%'"));
    while (virtualTables->step()) snapshot.columnsByTable.insert(virtualTables->columnText(0), {});
    auto indexes = cached(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    while (indexes->step()) snapshot.indexes.insert(indexes->columnText(0).toLower());
    // Replaced only once all three reads are done. An error on the way leaves the old snapshot
    // with its old cookie, and the next call tries again.
    _schema = std::move(snapshot);
    return _schema;
}

bool Database::tableExists(const QString& table) { return schema().columnsByTable.contains(table); }

bool Database::indexExists(const QString& index) { return schema().indexes.contains(index.toLower()); }

QStringList Database::columnNames(const QString& table) {
    const SchemaSnapshot& snapshot = schema();
    // The hash lookup serves the stored spelling; only another spelling or a missing table pays
    // for the walk below.
    const auto exact = snapshot.columnsByTable.constFind(table);
    if (exact != snapshot.columnsByTable.constEnd()) return *exact;
    // SQLite's names ignore ASCII case.
    for (auto it = snapshot.columnsByTable.constBegin(); it != snapshot.columnsByTable.constEnd(); ++it)
        if (it.key().compare(table, Qt::CaseInsensitive) == 0) return *it;
    return {};
}

void Database::requireIdentifier(const QString& name) {
    // Checked by hand: hot paths splice a checked name for every row.
    const auto isLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    // The first character may not be a digit, so "a1" passes while "1a", "main.t" and an empty
    // name are refused. Only ASCII letters count.
    bool plain = !name.isEmpty() && isLetter(name.front());
    for (qsizetype i = 1; plain && i < name.size(); ++i) plain = isLetter(name[i]) || (name[i] >= u'0' && name[i] <= u'9');
    if (!plain) throw DatabaseError(QStringLiteral("Not a plain SQL identifier: ") + name, SQLITE_MISUSE);
}

}  // namespace quillet
