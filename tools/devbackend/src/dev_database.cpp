/*
 * Wraps one SQLite connection that the constructor opens and checks for damage before its first
 * use. Statements with parameters go through query, which compiles, binds, steps and copies each
 * result row into QVariants; exec is the same path with the rows discarded. Failures surface as
 * exceptions, and transaction relies on that to decide between COMMIT and ROLLBACK.
 */
#include "dev_database.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <stdexcept>

namespace quillet::devbackend {

namespace {

// Finalizes the statement on each way out of query, exceptions included; a statement left open
// would make sqlite3_close refuse to close the connection. Finalizing a null handle does nothing,
// so a failed prepare needs no special case.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// The list counts from 0 but SQLite parameters count from 1, so params[0] fills the first
// placeholder. Types without a branch of their own, such as double, are bound as their text.
void bindAll(sqlite3* db, sqlite3_stmt* statement, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params[i];
        const int index = i + 1;
        if (value.isNull()) {
            sqlite3_bind_null(statement, index);
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because `bytes` is
            // gone before the statement is stepped.
            sqlite3_bind_blob(statement, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Bool) {
            sqlite3_bind_int64(statement, index, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
    (void)db;
}

}  // namespace

DevDatabase::DevDatabase(const QString& path) {
    const QByteArray name = path.isEmpty() ? QByteArray(":memory:") : path.toUtf8();
    const std::string shown = "the data file " + path.toStdString();
    if (!path.isEmpty() && QFileInfo(path).isDir()) throw DataFileError(shown + " is a folder");
    if (sqlite3_open_v2(name.constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle carries the
        // error text and must still be closed. The destructor does not run for a constructor that
        // throws, so it is closed here.
        const std::string reason = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw DataFileError("cannot open " + shown + ": " + reason);
    }
    // Nothing is written before the file proved whole: a damaged one stays as it is.
    try {
        // Opening does not read the file yet, so a file that is no database first shows up here,
        // as an exception from query. A sound file answers with the single row "ok".
        const std::vector<QVariantList> check = query("PRAGMA quick_check");
        if (check.empty() || check.front().value(0).toString() != QStringLiteral("ok")) {
            throw std::runtime_error(check.empty() ? "no answer" : check.front().value(0).toString().toStdString());
        }
    } catch (const std::exception& error) {
        sqlite3_close(_db);
        _db = nullptr;
        throw DataFileError(shown + " is damaged or no database: " + error.what());
    }
    exec("PRAGMA journal_mode=WAL");
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    exec("PRAGMA busy_timeout=5000");
}

DevDatabase::~DevDatabase() { sqlite3_close(_db); }

void DevDatabase::exec(const char* sql, const QVariantList& params) { query(sql, params); }

// A statement without results, such as an INSERT, reaches SQLITE_DONE on its first step and
// returns an empty list. Only the first statement in `sql` is compiled.
std::vector<QVariantList> DevDatabase::query(const char* sql, const QVariantList& params) {
    Statement statement;
    if (sqlite3_prepare_v2(_db, sql, -1, &statement.handle, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(_db));
    }
    bindAll(_db, statement.handle, params);
    std::vector<QVariantList> rows;
    while (true) {
        const int step = sqlite3_step(statement.handle);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) throw std::runtime_error(std::string("SQL error: ") + sqlite3_errmsg(_db));
        QVariantList row;
        for (int column = 0; column < sqlite3_column_count(statement.handle); ++column) {
            switch (sqlite3_column_type(statement.handle, column)) {
            case SQLITE_NULL: row << QVariant(); break;
            case SQLITE_INTEGER: row << QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement.handle, column))); break;
            case SQLITE_BLOB:
                row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement.handle, column)),
                                           sqlite3_column_bytes(statement.handle, column)));
                break;
            // Covers text and also floating-point columns, so a stored 1.5 comes back as the
            // string "1.5".
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, column)),
                                                  sqlite3_column_bytes(statement.handle, column)));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Counts the rows of the latest completed INSERT, UPDATE or DELETE on this connection, so read it
// before running another write.
int DevDatabase::changes() const { return sqlite3_changes(_db); }

void DevDatabase::transaction(const std::function<void()>& work) {
    if (!sqlite3_get_autocommit(_db)) {  // already inside one: it decides for both
        // A nested call has no rollback of its own: an exception must travel on to the outermost
        // call for the writes to be undone.
        work();
        return;
    }
    // IMMEDIATE takes the write lock at once, so a lock conflict shows before `work` has run at
    // all.
    exec("BEGIN IMMEDIATE");
    try {
        work();
    } catch (...) {
        // SQLite may have rolled back by itself already (a full disk).
        if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    exec("COMMIT");
}

}  // namespace quillet::devbackend
