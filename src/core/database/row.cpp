/*
 * Keeps a row as two parallel lists, where one index means one column in both, so every change has
 * to touch both lists. Lookups scan the names and take the first match.
 */
#include "core/database/row.h"

namespace quillet {

Row::Row(std::initializer_list<std::pair<QString, QVariant>> values) {
    for (const auto& [column, value] : values) set(column, value);
}

void Row::set(const QString& column, const QVariant& value) {
    const auto index = _columns.indexOf(column);
    if (index >= 0) {
        _values[index] = value;
        return;
    }
    _columns.append(column);
    _values.append(value);
}

void Row::remove(const QString& column) {
    const auto index = _columns.indexOf(column);
    if (index < 0) return;
    _columns.removeAt(index);
    _values.removeAt(index);
}

QVariant Row::value(const QString& column) const {
    const auto index = _columns.indexOf(column);
    return index >= 0 ? _values[index] : QVariant();
}

bool Row::isNull(const QString& column) const {
    const QVariant found = value(column);
    return !found.isValid() || found.isNull();
}

QVariantMap Row::toVariantMap() const {
    QVariantMap map;
    // Inserting replaces an equal key, so when append has added a name twice the map holds the
    // last value, while value() returns the first.
    for (int i = 0; i < _columns.size(); ++i) map.insert(_columns[i], _values[i]);
    return map;
}

}  // namespace quillet
