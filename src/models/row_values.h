#pragma once

#include "core/database/row.h"
#include "base/error.h"
#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillet {

// A stored row that a record cannot be built from (a required column missing
// or of the wrong type). Repositories turn it into a Failure.
class RecordFormatError : public Error {
public:
    using Error::Error;
};

// Typed reads of row values, with the tolerance the stored files need: a
// wrongly typed optional value reads as absent, a wrongly typed required one
// throws RecordFormatError.
namespace RowValues {

bool isInteger(const QVariant& value);
bool isNumber(const QVariant& value);  // integer or real
bool isText(const QVariant& value);

// Throws the RecordFormatError of a required column of the wrong type
// ("type error: column store is not text").
[[noreturn]] void typeError(const QString& column, const char* expected);

QString requiredText(const Row& row, const QString& column);
double requiredNumber(const Row& row, const QString& column);
qint64 requiredInteger(const Row& row, const QString& column);

std::optional<QString> optionalText(const Row& row, const QString& column);
std::optional<qint64> optionalInteger(const Row& row, const QString& column);
// True only when the value is the integer 1.
bool flag(const Row& row, const QString& column);

// The same rules over a value already taken from its column (an invalid
// QVariant for NULL), for reads that need no Row.
QString requiredText(const QVariant& value, const QString& column);
qint64 requiredInteger(const QVariant& value, const QString& column);
std::optional<QString> optionalText(const QVariant& value);
std::optional<qint64> optionalInteger(const QVariant& value);
bool flag(const QVariant& value);
// ISO-8601 text parsed; anything else (unparsable text, a number) is absent.
std::optional<Instant> optionalTime(const Row& row, const QString& column);

inline int flagValue(bool value) { return value ? 1 : 0; }
inline QVariant timeValue(const std::optional<Instant>& time) {
    return time ? QVariant(time->toIso8601()) : QVariant();
}

}  // namespace RowValues

}  // namespace quillet
