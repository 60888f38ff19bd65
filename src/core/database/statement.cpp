/*
 * Wraps one sqlite3_stmt from binding through stepping to reading, and turns SQLite's result codes
 * into DatabaseError. The usual path is bind, step until it returns false, then reset before
 * binding again, as SQLite refuses a bind on a statement in mid-run. The column readers look at
 * the current row, so they need a step that returned true. The object owns the statement handle
 * but only borrows the connection, which it uses for error texts and change counts.
 */
#include "core/database/statement.h"

#include "core/database/database_error.h"
#include "core/database/sqlite_error_text.h"

#include <sqlite3.h>

namespace quillet {

Statement::Statement(sqlite3* connection, sqlite3_stmt* statement, QString sql)
    : _connection(connection), _statement(statement), _sql(std::move(sql)) {}

// The source is left with null handles, so its destructor finalises nothing and isPrepared()
// reports false.
Statement::Statement(Statement&& other) noexcept
    : _connection(std::exchange(other._connection, nullptr)),
      _statement(std::exchange(other._statement, nullptr)),
      _sql(std::move(other._sql)),
      _columnNames(std::move(other._columnNames)),
      _columnNamesPrepareCount(other._columnNamesPrepareCount) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalised before its handle is overwritten, or it would
        // leak. The self-assignment test above keeps this from destroying the very handle being
        // moved.
        sqlite3_finalize(_statement);
        _connection = std::exchange(other._connection, nullptr);
        _statement = std::exchange(other._statement, nullptr);
        _sql = std::move(other._sql);
        _columnNames = std::move(other._columnNames);
        _columnNamesPrepareCount = other._columnNamesPrepareCount;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(_statement); }

void Statement::check(int resultCode, const char* action) const {
    if (resultCode == SQLITE_OK) return;
    throw DatabaseError(sqliteErrorText(_connection, resultCode, QString::fromLatin1(action)), resultCode);
}

Statement& Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(_statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(_statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local buffer is
            // gone before the statement runs. The text cases below need it for the same reason.
            rc = sqlite3_bind_blob64(_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QString: {
            const QString text = value.toString();
            // In Qt 6 a QVariant that holds a null QString is not itself null, so the test at the
            // top lets it through. An empty but non-null string stays an empty text.
            if (text.isNull()) {
                rc = sqlite3_bind_null(_statement, index);
                break;
            }
            const QByteArray utf8 = text.toUtf8();
            rc = sqlite3_bind_text64(_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        // Other types are stored as the text QVariant converts them to, a QDate for example as its
        // ISO form.
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    check(rc, "bind");
    return *this;
}

Statement& Statement::bindAll(const QVariantList& values) {
    // List index 0 goes to parameter 1. A list that is too long throws on the first value without
    // a parameter; one that is too short leaves the remaining parameters with their earlier
    // bindings.
    for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
    return *this;
}

Statement& Statement::clearBindings() {
    sqlite3_clear_bindings(_statement);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Leave the statement reusable after a failed step (a busy one may be retried).
    sqlite3_reset(_statement);
    // The reset above reports the step's error again, so the connection's message still describes
    // that failure.
    throw DatabaseError(sqliteErrorText(_connection, rc, QStringLiteral("step")) + QStringLiteral(" in: ") + _sql, rc);
}

int Statement::execute() {
    while (step()) {
    }
    // SQLite counts the rows of the latest completed INSERT, UPDATE or DELETE on the connection,
    // so after a SELECT or a schema statement this is the count of an earlier write.
    return sqlite3_changes(_connection);
}

// The result code is dropped because it only repeats the error of the last step, which step() has
// already thrown.
void Statement::reset() { sqlite3_reset(_statement); }

int Statement::columnCount() const { return sqlite3_column_count(_statement); }

QString Statement::columnName(int index) const { return QString::fromUtf8(sqlite3_column_name(_statement, index)); }

bool Statement::columnIsNull(int index) const { return sqlite3_column_type(_statement, index) == SQLITE_NULL; }

qint64 Statement::columnInt64(int index) const { return sqlite3_column_int64(_statement, index); }

double Statement::columnDouble(int index) const { return sqlite3_column_double(_statement, index); }

QString Statement::columnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, index));
    // The length is asked for after the text, since fetching the text may first convert a number
    // and so change the size. Passing it keeps text after an embedded zero character. NULL becomes
    // a null QString, which bind() turns back into NULL.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(_statement, index)) : QString();
}

Statement::ColumnType Statement::columnType(int index) const {
    switch (sqlite3_column_type(_statement, index)) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Real;
    case SQLITE_TEXT:
        return ColumnType::Text;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Null;
    }
}

QByteArrayView Statement::columnUtf8(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, index));
    return text ? QByteArrayView(text, sqlite3_column_bytes(_statement, index)) : QByteArrayView();
}

// The type follows the stored value and not the column's declaration, so one column can give
// different types in different rows.
QVariant Statement::column(int index) const {
    switch (sqlite3_column_type(_statement, index)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(_statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(_statement, index);
    case SQLITE_TEXT:
        return columnText(index);
    case SQLITE_BLOB: {
        // SQLite returns a null pointer for a blob of length zero; with the length 0 that makes an
        // empty QByteArray.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(_statement, index));
        return QByteArray(data, sqlite3_column_bytes(_statement, index));
    }
    default:
        return {};
    }
}

Row Statement::row() const {
    // The last argument 0 reads the counter without clearing it. It starts at 0 and the stored
    // count at -1, so the first row reads the names; a re-prepare during a step raises it to 1,
    // and the next row reads them again.
    const int prepareCount = sqlite3_stmt_status(_statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (prepareCount != _columnNamesPrepareCount) {
        _columnNames.clear();
        _columnNamesPrepareCount = prepareCount;
        const int count = columnCount();
        for (int i = 0; i < count; ++i) _columnNames.append(columnName(i));
    }
    Row result;
    result.reserve(int(_columnNames.size()));
    for (int i = 0; i < _columnNames.size(); ++i) result.append(_columnNames[i], column(i));
    return result;
}

}  // namespace quillet
