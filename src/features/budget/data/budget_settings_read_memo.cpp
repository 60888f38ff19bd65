/*
 * Turns stored rows into one byte string and compares it with the string kept from the last read.
 * A reader adds its rows with appendStoredRow, asks find, and on a miss parses the rows and passes
 * bytes and result to keep. One mutex guards the zone, the bytes and the read, which belong
 * together.
 */
#include "features/budget/data/budget_settings_read_memo.h"

#include "core/database/statement.h"

#include <QMutexLocker>

#include <cstring>

namespace quillet {

namespace {

QByteArray currentZoneText() { return qgetenv("TZ"); }

template <typename T>
void appendRawValue(QByteArray& bytes, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// Sized first, so that no two rows run together into the same bytes.
void appendSizedBytes(QByteArray& bytes, QByteArrayView value) {
    appendRawValue(bytes, qint64(value.size()));
    bytes.append(value.data(), value.size());
}

}  // namespace

void BudgetSettingsReadMemo::appendStoredRow(const Statement& row, QByteArray& bytes) {
    using Type = Statement::ColumnType;
    for (int column = 0; column < row.columnCount(); ++column) {
        const Type type = row.columnType(column);
        // The storage class goes first, so the integer 1 and the real 1.0 give different bytes,
        // and a NULL, which adds no value, still leaves its mark.
        bytes.append(char(type));
        switch (type) {
            case Type::Integer: appendRawValue(bytes, row.columnInt64(column)); break;
            case Type::Real: appendRawValue(bytes, row.columnDouble(column)); break;
            case Type::Text: appendSizedBytes(bytes, row.columnUtf8(column)); break;
            // Not as text: reading a blob as text would change the type the row's reader then sees.
            case Type::Blob: appendSizedBytes(bytes, row.column(column).toByteArray()); break;
            case Type::Null: break;
        }
    }
}

std::optional<BudgetSettingsReadMemo::Read> BudgetSettingsReadMemo::find(const QByteArray& storedRows) const {
    const QByteArray zone = currentZoneText();
    if (zone.isEmpty()) return std::nullopt;
    const QMutexLocker lock(&_mutex);
    if (!_read || zone != _zone || storedRows != _storedRows) return std::nullopt;
    return _read;
}

void BudgetSettingsReadMemo::keep(QByteArray storedRows, Read read) {
    const QByteArray zone = currentZoneText();
    const QMutexLocker lock(&_mutex);
    if (zone.isEmpty()) {
        // The older read goes as well, so find misses from here on until a later keep runs with a
        // zone set.
        _read.reset();
        return;
    }
    _zone = zone;
    _storedRows = std::move(storedRows);
    _read = std::move(read);
}

}  // namespace quillet
