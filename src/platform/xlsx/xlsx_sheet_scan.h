#pragma once

#include "platform/xlsx/xlsx_parts.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace quillet::xlsx {

// The quick readings of the two large parts, over the bytes with
// XlsxXmlScanner. Each gives what the full reader gives for the same part;
// false when the part holds anything outside the scanner's subset or any
// fault (a bad number, an index out of range), and the caller reads it with
// the full reader, which says what is wrong. Cancellation passes through.
bool scanSharedStrings(QByteArrayView xml, QList<QString>& strings);
bool scanWorksheet(QByteArrayView xml, const SheetContext& context, XlsxSheet& sheet);

}  // namespace quillet::xlsx
