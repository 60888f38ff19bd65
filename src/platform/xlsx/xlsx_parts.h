#pragma once

#include "platform/xlsx/xlsx_number_formats.h"
#include "platform/xlsx/xlsx_workbook.h"
#include "platform/xlsx/xlsx_limits.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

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

// The quick scan, and the full XML reader for what the scan leaves to it.
QList<QString> parseSharedStrings(const QByteArray& xml);
QList<QString> parseSharedStringsWithXmlReader(const QByteArray& xml);

// The number kind of each cell format, by the cell's style index.
QList<XlsxNumberKind> parseCellStyles(const QByteArray& xml);

struct SheetContext {
    const QList<QString>& sharedStrings;
    const QList<XlsxNumberKind>& styles;
    bool date1904 = false;
    const XlsxLimits& limits;
    // Told how far into the part the reading is (bytes read, bytes in all)
    // every few hundred rows; it may throw to stop the reading.
    const std::function<void(qsizetype at, qsizetype size)>* step = nullptr;
};
// The rows of a worksheet into `sheet`; at the limits' row budget it stops
// and marks the sheet. The quick scan, and the full XML reader for what the
// scan leaves to it.
void parseWorksheet(const QByteArray& xml, const SheetContext& context, XlsxSheet& sheet);
void parseWorksheetWithXmlReader(const QByteArray& xml, const SheetContext& context, XlsxSheet& sheet);

// Shared by both readings of a sheet.
constexpr int kRowsPerStep = 512;

// How both readings gather a sheet's rows: the order and range checks, rows
// without a value dropped, and the row budget. Rows without a value past the
// budget are harmless (formatted blanks); the first one with a value ends the
// reading. Faults throw Error.
class SheetRowCollector {
public:
    SheetRowCollector(XlsxSheet& sheet, const SheetContext& context) : _sheet(sheet), _context(context) {}
    // Ends the open row and opens the next, at its "r" number if it has one;
    // false when the reading is to stop.
    bool startRow(std::optional<int> number);
    bool inRow() const { return _inRow; }
    // The column of the next cell, by the position its reference names if
    // it has one.
    int nextCellColumn(std::optional<std::pair<int, int>> position);
    // Keeps a cell read at that column; false when the reading is to stop.
    bool addCell(int column, XlsxCell cell);
    // Ends the last row.
    void finish() { (void)closeRow(); }
    qsizetype keptRowCount() const { return _sheet.rows.size(); }

private:
    bool closeRow();

    XlsxSheet& _sheet;
    const SheetContext& _context;
    XlsxRow _row;
    bool _inRow = false;
    int _nextRow = 0;
    int _nextColumn = 0;
    qsizetype _lastWidth = 0;  // rows tend to be as wide as the one before
};
// "B12" as (row 11, column 1); -1 for what is not a cell reference.
std::pair<int, int> cellPosition(const QString& reference);
// A number cell, or a date, date-time or time cell by its format's kind.
XlsxCell numberCell(double value, XlsxNumberKind kind, bool date1904);
double parseNumber(const QString& text);
// The cell of a <c> element that holds a value, by its type and style
// attributes as written.
XlsxCell valueCell(const QString& type, const QString& styleText, const QString& value, const SheetContext& context);

}  // namespace quillet::xlsx
