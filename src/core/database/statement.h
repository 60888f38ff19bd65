#pragma once

#include "core/database/row.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace quillet {

// One prepared statement, finalised when it goes out of scope. Parameters are
// bound by position (1-based) or all at once; values go in as SQLite's own
// types: integers (and bools) as INTEGER, doubles as REAL (5.0 stays a real),
// texts as TEXT, byte arrays as BLOB, an invalid QVariant or a null QString
// as NULL.
//
//     auto statement = db.prepare("SELECT id, store FROM expenses WHERE date >= ?");
//     statement.bind(1, startMs);
//     while (statement.step()) use(statement.columnInt64(0), statement.columnText(1));
class Statement {
public:
    Statement(sqlite3* connection, sqlite3_stmt* statement, QString sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, const QVariant& value);
    Statement& bindAll(const QVariantList& values);
    Statement& clearBindings();

    // Runs the statement to its next row: true when a row is ready to read,
    // false when the statement is done. Throws DatabaseError.
    bool step();
    // Steps to the end and returns the number of rows changed.
    int execute();
    // Makes the statement ready to run again; bindings stay.
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    bool columnIsNull(int index) const;
    qint64 columnInt64(int index) const;
    double columnDouble(int index) const;
    QString columnText(int index) const;
    // The storage class of the value in the current row.
    enum class ColumnType { Integer, Real, Text, Blob, Null };
    ColumnType columnType(int index) const;
    // The text's UTF-8 bytes, valid until the next step or reset; empty for NULL.
    QByteArrayView columnUtf8(int index) const;
    // The value as SQLite holds it: qint64, double, QString, QByteArray or invalid for NULL.
    QVariant column(int index) const;
    // The current row with every column, in the statement's column order.
    Row row() const;

    const QString& sql() const { return _sql; }
    bool isPrepared() const { return _statement != nullptr; }

private:
    void check(int resultCode, const char* action) const;

    sqlite3* _connection = nullptr;
    sqlite3_stmt* _statement = nullptr;
    QString _sql;
    // Read on the first row(), and again after SQLite re-prepared the
    // statement for a changed schema (a "SELECT *" may have gained columns).
    mutable QStringList _columnNames;
    mutable int _columnNamesPrepareCount = -1;
};

}  // namespace quillet
