#pragma once

#include <QString>

namespace quillet {

// What a number cell means by its format: a plain number, or a date, a
// date and time or a time of day stored as a serial number.
enum class XlsxNumberKind { number, date, dateTime, time };

// The kind of a built-in format id, or of a custom format code.
XlsxNumberKind classifyNumberFormat(int formatId, const QString& formatCode = {});

}  // namespace quillet
