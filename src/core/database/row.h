#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <optional>
#include <utility>

namespace quillet {

// One database row, or the values of one insert or update: column names with
// their values in a fixed order (a QVariantMap would sort the names). An
// invalid QVariant is SQL NULL; a column that is present with NULL differs
// from a column that is missing, which an update relies on to leave a stored
// value untouched.
class Row {
public:
    Row() = default;
    Row(std::initializer_list<std::pair<QString, QVariant>> values);

    // Replaces the value of a present column, otherwise appends the column.
    void set(const QString& column, const QVariant& value);
    void remove(const QString& column);
    void reserve(int columns) {
        _columns.reserve(columns);
        _values.reserve(columns);
    }
    // Appends without looking for the column first (a statement's own columns).
    void append(const QString& column, const QVariant& value) {
        _columns.append(column);
        _values.append(value);
    }

    bool contains(const QString& column) const { return _columns.contains(column); }
    // The value, or an invalid QVariant when the column is missing or NULL.
    QVariant value(const QString& column) const;
    QVariant operator[](const QString& column) const { return value(column); }
    bool isNull(const QString& column) const;

    const QStringList& columns() const { return _columns; }
    const QList<QVariant>& values() const { return _values; }
    int size() const { return int(_columns.size()); }
    bool isEmpty() const { return _columns.isEmpty(); }

    QVariantMap toVariantMap() const;

    bool operator==(const Row& other) const = default;

private:
    QStringList _columns;
    QList<QVariant> _values;
};

// The SQL value of an optional: NULL when empty.
template <typename T>
QVariant nullable(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

}  // namespace quillet
