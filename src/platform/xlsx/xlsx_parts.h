#pragma once

#include "platform/xlsx/xlsx_number_formats.h"
#include "platform/xlsx/xlsx_workbook.h"
#include "platform/xlsx/xlsx_limits.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace quillet::xlsx {

// Parsers of the workbook's XML parts. Each throws Error for a part that is
// not well-formed XML or that declares a document type (no entity of a
// workbook is ever expanded).

struct Relationship {
    QString type;    // the last segment of the type address ("worksheet", "styles", ...)
    QString target;  // the part's path inside the archive
};
// Relationships by id; targets resolved against the folder of the part they belong to.
QHash<QString, Relationship> parseRelationships(const QByteArray& xml, const QString& partFolder);

struct SheetEntry {
    QString name;
    QString relationshipId;
};
struct WorkbookPart {
    QList<SheetEntry> sheets;
    bool date1904 = false;
};
WorkbookPart parseWorkbookPart(const QByteArray& xml);

QList<QString> parseSharedStrings(const QByteArray& xml);

// The number kind of each cell format, by the cell's style index.
QList<XlsxNumberKind> parseCellStyles(const QByteArray& xml);

struct SheetContext {
    const QList<QString>& sharedStrings;
    const QList<XlsxNumberKind>& styles;
    bool date1904 = false;
    const XlsxLimits& limits;
};
// The rows of a worksheet into `sheet`; at the limits' row budget it stops
// and marks the sheet.
void parseWorksheet(const QByteArray& xml, const SheetContext& context, XlsxSheet& sheet);

}  // namespace quillet::xlsx
