/*
 * Decides by the QVariant's stored type, not by whether its content could be converted, how a
 * column value is read. The row versions fetch the value and apply these type checks; required
 * reads throw through typeError, optional ones give none.
 */
#include "models/row_values.h"

namespace quillet::RowValues {

// Bool and text are not integers here, even where QVariant could convert them: the text "5" fails.
bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& value) {
    return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A null QString counts as absent, while an empty but non-null one is valid text, so requiredText
// accepts "".
bool isText(const QVariant& value) { return value.typeId() == QMetaType::QString && !value.toString().isNull(); }

void typeError(const QString& column, const char* expected) {
    throw RecordFormatError(QStringLiteral("type error: column ") + column + QStringLiteral(" is not ") +
                            QString::fromLatin1(expected));
}

QString requiredText(const Row& row, const QString& column) { return requiredText(row.value(column), column); }

QString requiredText(const QVariant& value, const QString& column) {
    // typeError does not return, so the line after such a check may rely on the type.
    if (!isText(value)) typeError(column, "text");
    return value.toString();
}

double requiredNumber(const Row& row, const QString& column) {
    const QVariant value = row.value(column);
    if (!isNumber(value)) typeError(column, "a number");
    // Integers are accepted and widened, so a stored 5 reads as 5.0. The reverse does not hold:
    // requiredInteger throws for 5.0.
    return value.toDouble();
}

qint64 requiredInteger(const Row& row, const QString& column) { return requiredInteger(row.value(column), column); }

qint64 requiredInteger(const QVariant& value, const QString& column) {
    if (!isInteger(value)) typeError(column, "an integer");
    return value.toLongLong();
}

std::optional<QString> optionalText(const Row& row, const QString& column) { return optionalText(row.value(column)); }

std::optional<QString> optionalText(const QVariant& value) {
    if (!isText(value)) return std::nullopt;
    return value.toString();
}

std::optional<qint64> optionalInteger(const Row& row, const QString& column) { return optionalInteger(row.value(column)); }

std::optional<qint64> optionalInteger(const QVariant& value) {
    if (!isInteger(value)) return std::nullopt;
    return value.toLongLong();
}

bool flag(const Row& row, const QString& column) { return flag(row.value(column)); }

// Stricter than a test for non-zero: 2, the real 1.0, the text "1" and NULL are all false.
bool flag(const QVariant& value) { return isInteger(value) && value.toLongLong() == 1; }

std::optional<Instant> optionalTime(const Row& row, const QString& column) {
    const QVariant value = row.value(column);
    if (!isText(value)) return std::nullopt;
    return Instant::parse(value.toString());
}

}  // namespace quillet::RowValues
