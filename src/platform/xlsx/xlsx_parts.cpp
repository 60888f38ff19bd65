/*
 * Turns the XML parts of a workbook into relationships, sheet names, shared strings, cell styles
 * and rows of typed cells. Shared strings and worksheets go through a scan function first, and
 * through PartReader when the scan returns false. The shared strings, the styles and the date
 * system must be in the SheetContext before a worksheet is parsed, because cells refer to strings
 * and styles by index. SheetRowCollector checks the order and the limits of rows and cells and
 * stops the reading once the row budget is passed.
 */
#include "platform/xlsx/xlsx_parts.h"

#include "base/error.h"
#include "platform/xlsx/xlsx_serial_date.h"
#include "platform/xlsx/xlsx_sheet_scan.h"

#include <QDir>
#include <QXmlStreamReader>

namespace quillet::xlsx {

namespace {

// Deeper than any workbook part needs (a real one nests fewer than ten
// levels), shallow enough that no walk over a part can exhaust the stack.
constexpr int kMaxElementDepth = 64;

// A reader that refuses document type declarations (without them no entity
// can be declared, so none is expanded) and elements nested past
// kMaxElementDepth. Every token goes through next(), so the depth it counts
// is the document's.
class PartReader : public QXmlStreamReader {
public:
    explicit PartReader(const QByteArray& xml) : QXmlStreamReader(xml) {}

    // At a StartElement the depth already includes that element, and at an EndElement it no longer
    // does. The helpers below that read whole elements rely on this.
    TokenType next() {
        const TokenType token = readNext();
        if (token == DTD) throw quillet::Error(QStringLiteral("Workbook part declares a document type"));
        if (token == StartElement && ++_depth > kMaxElementDepth)
            throw quillet::Error(QStringLiteral("Malformed workbook part: elements nested deeper than %1 levels").arg(kMaxElementDepth));
        if (token == EndElement) --_depth;
        return token;
    }
    // Visits start elements at every level. False means the document ended well formed, so a loop
    // that runs until false needs no finish() of its own.
    bool nextStart() {
        while (!atEnd())
            if (next() == StartElement) return true;
        finish();
        return false;
    }
    // Throws for malformed XML once the reader has stopped.
    void finish() {
        if (hasError()) throw quillet::Error(QStringLiteral("Malformed workbook part: ") + errorString());
    }
    bool isStart(QLatin1StringView local) const { return isStartElement() && name() == local; }
    // Compares names without their prefix, so "id" also finds r:id. A missing attribute and an
    // empty one both give an empty text.
    QString attribute(QLatin1StringView local) const {
        for (const QXmlStreamAttribute& attribute : attributes())
            if (attribute.name() == local) return attribute.value().toString();
        return {};
    }
    // The text of the current element and of every element below it; the
    // reader stops at its end. (Qt's own reading of nested text recurses.)
    QString elementText() {
        QString text;
        // Call this at the element's start. For an element at depth 5 this is 4, and only its own
        // end brings the depth back to 4. Malformed XML ends the loop early with partial text, and
        // the error is raised by a later finish().
        const int outside = _depth - 1;
        while (!atEnd()) {
            const TokenType token = next();
            if (token == Characters) text += this->text();
            else if (token == EndElement && _depth == outside) break;
        }
        return text;
    }
    // Passes over the current element and everything below it.
    void skipElement() {
        // Stops on the element's own end, so the next token belongs to its parent.
        const int outside = _depth - 1;
        while (!atEnd())
            if (next() == EndElement && _depth == outside) return;
    }
    // The text of the plain-text elements below the current one, without
    // the phonetic guides (<rPh>) that Japanese workbooks add to names.
    QString runText() {
        // Joins the runs of a rich text: two runs with "ab" and "cd" give "abcd".
        QString text;
        const int outside = _depth - 1;
        while (!atEnd()) {
            const TokenType token = next();
            if (token == StartElement) {
                // Skipped whole, because a phonetic guide has "t" elements of its own that would
                // otherwise be added.
                if (name() == QLatin1StringView("rPh")) skipElement();
                else if (name() == QLatin1StringView("t")) text += elementText();
            } else if (token == EndElement && _depth == outside) {
                break;
            }
        }
        return text;
    }

private:
    int _depth = 0;
};

// Gives a path from the archive's root without a leading slash: "/xl/styles.xml" becomes
// "xl/styles.xml", and "../media/a.png" in folder "xl/drawings" becomes "xl/media/a.png".
QString resolvePartPath(const QString& folder, const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
}

}  // namespace

// Reads the letters as a base-26 number with A as 1, then makes both parts zero-based: "AB12"
// gives column 1 * 26 + 2 = 28 and so {11, 27}. Without letters, without a valid number or with
// row 0 the result is {-1, -1}.
std::pair<int, int> cellPosition(const QString& reference) {
    qint64 column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128; ++i) {
        column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        // Stops a long run of letters before the column can outgrow the int it is returned as.
        if (column > 1'000'000) return {-1, -1};
    }
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    if (i == 0 || !ok || row < 1) return {-1, -1};
    return {row - 1, int(column - 1)};
}

// Reads a decimal point whatever the user's locale is, and throws rather than letting a broken
// number pass as 0.
double parseNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) throw quillet::Error(QStringLiteral("Malformed number in a cell"));
    return value;
}

XlsxCell numberCell(double value, XlsxNumberKind kind, bool date1904) {
    if (kind == XlsxNumberKind::number) return XlsxCell::ofNumber(value);
    const auto when = xlsxSerialToDateTime(value, date1904);
    // A serial that has no date stays a plain number, so the value is not lost.
    if (!when) return XlsxCell::ofNumber(value);
    XlsxCell cell;
    cell.number = value;
    if (kind == XlsxNumberKind::time) {
        cell.kind = XlsxCell::Kind::time;
        // Only the time of day is kept here; whole days remain visible in the serial in
        // cell.number.
        cell.time = when->time();
    } else {
        cell.kind = kind == XlsxNumberKind::date ? XlsxCell::Kind::date : XlsxCell::Kind::dateTime;
        cell.dateTime = *when;
    }
    return cell;
}

namespace {

// Expects the reader at the cell's start and leaves it at the cell's end. The attributes are read
// first, because they are gone once the reader moves on.
XlsxCell readCell(PartReader& reader, const SheetContext& context) {
    const QString type = reader.attribute(QLatin1StringView("t"));
    const QString styleText = reader.attribute(QLatin1StringView("s"));
    QString value;
    bool hasValue = false;
    QString inlineText;
    bool hasInline = false;
    while (!reader.atEnd()) {
        const auto token = reader.next();
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == QLatin1StringView("v")) {
                value = reader.elementText();
                hasValue = true;
            } else if (reader.name() == QLatin1StringView("is")) {
                inlineText = reader.runText();
                hasInline = true;
            } else {
                reader.skipElement();  // the formula and extensions
            }
        } else if (token == QXmlStreamReader::EndElement) {
            break;  // the cell's own end: every child was read whole
        }
    }
    // Broken XML also ends the loop above, so this keeps a half-read cell from being returned.
    reader.finish();

    if (type == QLatin1StringView("inlineStr")) return hasInline ? XlsxCell::ofText(inlineText) : XlsxCell{};
    // A cell that has a style but no value counts as empty, and addCell() does not store it.
    if (!hasValue) return {};
    return valueCell(type, styleText, value, context);
}

}  // namespace

// The type decides how the value is read; a missing or unlisted type falls through to the number
// case at the end.
XlsxCell valueCell(const QString& type, const QString& styleText, const QString& value, const SheetContext& context) {
    if (type == QLatin1StringView("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        // With three shared strings the indexes 0 to 2 pass and 3 throws.
        if (!ok || index < 0 || index >= context.sharedStrings.size())
            throw quillet::Error(QStringLiteral("Shared string index out of range"));
        return XlsxCell::ofText(context.sharedStrings[index]);
    }
    if (type == QLatin1StringView("str")) return XlsxCell::ofText(value);
    if (type == QLatin1StringView("b")) {
        XlsxCell cell;
        cell.kind = XlsxCell::Kind::boolean;
        cell.boolean = value.trimmed() == QLatin1StringView("1");
        return cell;
    }
    if (type == QLatin1StringView("e")) {
        XlsxCell cell;
        cell.kind = XlsxCell::Kind::error;
        cell.text = value;
        return cell;
    }
    if (type == QLatin1StringView("d")) {
        QDateTime when = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
        if (!when.isValid()) throw quillet::Error(QStringLiteral("Malformed date in a cell"));
        // Relabels the clock reading as UTC without converting it, so 09:30 stays 09:30 on every
        // machine.
        when.setTimeSpec(Qt::UTC);
        XlsxCell cell;
        // The type does not say whether a time was meant, so midnight is taken as a plain date.
        cell.kind = when.time() == QTime(0, 0) ? XlsxCell::Kind::date : XlsxCell::Kind::dateTime;
        cell.dateTime = when;
        return cell;
    }
    const int style = styleText.isEmpty() ? 0 : styleText.toInt();
    // A missing style means style 0. An index outside the list gives a plain number, not an error
    // as with shared strings.
    const XlsxNumberKind kind = style >= 0 && style < context.styles.size() ? context.styles[style] : XlsxNumberKind::number;
    return numberCell(parseNumber(value), kind, context.date1904);
}

// The result is keyed by relationship id, with targets resolved against partFolder. If an id is
// repeated, the last one wins.
QHash<QString, Relationship> parseRelationships(const QByteArray& xml, const QString& partFolder) {
    QHash<QString, Relationship> relationships;
    PartReader reader(xml);
    while (reader.nextStart()) {
        if (!reader.isStart(QLatin1StringView("Relationship"))) continue;
        // An external target lies outside the archive, so it has no part path.
        if (reader.attribute(QLatin1StringView("TargetMode")) == QLatin1StringView("External")) continue;
        const QString type = reader.attribute(QLatin1StringView("Type"));
        // Keeps what follows the last slash of the type, such as "worksheet"; a type without a
        // slash stays whole, since -1 + 1 is 0.
        relationships.insert(reader.attribute(QLatin1StringView("Id")),
                             {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                              resolvePartPath(partFolder, reader.attribute(QLatin1StringView("Target")))});
    }
    return relationships;
}

WorkbookPart parseWorkbookPart(const QByteArray& xml) {
    WorkbookPart workbook;
    PartReader reader(xml);
    while (reader.nextStart()) {
        if (reader.isStart(QLatin1StringView("workbookPr"))) {
            const QString value = reader.attribute(QLatin1StringView("date1904"));
            workbook.date1904 = value == QLatin1StringView("1") || value == QLatin1StringView("true");
        } else if (reader.isStart(QLatin1StringView("sheet"))) {
            // Sheets keep their order in the workbook. The second value is a relationship id, to
            // be looked up in the result of parseRelationships().
            workbook.sheets.append({reader.attribute(QLatin1StringView("name")), reader.attribute(QLatin1StringView("id"))});
        }
    }
    return workbook;
}

QList<QString> parseSharedStrings(const QByteArray& xml) {
    QList<QString> strings;
    if (scanSharedStrings(xml, strings)) return strings;
    // Starts with a list of its own, so anything the scan appended before it returned false is
    // dropped.
    return parseSharedStringsWithXmlReader(xml);
}

QList<QString> parseSharedStringsWithXmlReader(const QByteArray& xml) {
    QList<QString> strings;
    PartReader reader(xml);
    while (reader.nextStart()) {
        // An empty string is appended too: cells refer to strings by position, and leaving one out
        // would shift all that follow.
        if (reader.isStart(QLatin1StringView("si"))) strings.append(reader.runText());
    }
    reader.finish();
    return strings;
}

// The position in the result is the number that a cell's "s" attribute refers to.
QList<XlsxNumberKind> parseCellStyles(const QByteArray& xml) {
    QHash<int, QString> customCodes;
    QList<XlsxNumberKind> styles;
    PartReader reader(xml);
    bool inCellFormats = false;
    while (!reader.atEnd()) {
        const auto token = reader.next();
        // Other lists in this part, such as cellStyleXfs, hold "xf" elements too; counting those
        // would shift the style numbers.
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1StringView("cellXfs")) inCellFormats = false;
        if (token != QXmlStreamReader::StartElement) continue;
        if (reader.name() == QLatin1StringView("numFmt")) {
            customCodes.insert(reader.attribute(QLatin1StringView("numFmtId")).toInt(),
                               reader.attribute(QLatin1StringView("formatCode")));
        } else if (reader.name() == QLatin1StringView("cellXfs")) {
            inCellFormats = true;
        } else if (inCellFormats && reader.name() == QLatin1StringView("xf")) {
            const int id = reader.attribute(QLatin1StringView("numFmtId")).toInt();
            // The custom codes must have been read by now. An id without one passes an empty code
            // and is judged as a built-in format: 14 gives a date.
            styles.append(classifyNumberFormat(id, customCodes.value(id)));
        }
    }
    reader.finish();
    return styles;
}

// The fallback starts again from the first row in the same sheet. It relies on the scan leaving no
// rows there when it returns false, or startRow() would throw for a repeated row.
void parseWorksheet(const QByteArray& xml, const SheetContext& context, XlsxSheet& sheet) {
    if (scanWorksheet(xml, context, sheet)) return;
    parseWorksheetWithXmlReader(xml, context, sheet);
}

void parseWorksheetWithXmlReader(const QByteArray& xml, const SheetContext& context, XlsxSheet& sheet) {
    PartReader reader(xml);
    SheetRowCollector rows(sheet, context);
    while (reader.nextStart()) {
        if (reader.isStart(QLatin1StringView("row"))) {
            const QString number = reader.attribute(QLatin1StringView("r"));
            // A row without a number follows the one before it. A number that cannot be read
            // becomes 0, which startRow() refuses. A false result means the budget is passed, and
            // the rest of the sheet stays unread.
            if (!rows.startRow(number.isEmpty() ? std::nullopt : std::optional<int>(number.toInt()))) return;
            // The offset counts characters and the size counts bytes, so the progress is
            // approximate; qMin keeps it from passing the total.
            if (context.step && rows.keptRowCount() % kRowsPerStep == 0)
                (*context.step)(qMin<qsizetype>(reader.characterOffset(), xml.size()), xml.size());
        } else if (reader.isStart(QLatin1StringView("c")) && rows.inRow()) {
            const QString reference = reader.attribute(QLatin1StringView("r"));
            // An unreadable reference arrives as {-1, -1} and is refused; only a missing one takes
            // the next column.
            const int column = rows.nextCellColumn(reference.isEmpty() ? std::nullopt : std::optional(cellPosition(reference)));
            if (!rows.addCell(column, readCell(reader, context))) return;
        }
    }
    rows.finish();
}

// Stores the open row if it has values and drops it otherwise. Without an open row it only reports
// whether reading may go on.
bool SheetRowCollector::closeRow() {
    if (_inRow && _row.hasValues()) {
        // The next row reserves this much, as neighbouring rows often have the same width.
        _lastWidth = _row.cells.size();
        const int budget = _context.limits.sheetRowBudget;
        // The budget applies to the row's position, not to the number of rows kept: with a budget
        // of 100, indexes 0 to 99 are stored and a value at index 100 marks the sheet.
        if (budget > 0 && _row.index >= budget) _sheet.overRowBudget = true;
        else _sheet.rows.append(std::move(_row));
    }
    _row = {};
    _inRow = false;
    return !_sheet.overRowBudget;
}

bool SheetRowCollector::startRow(std::optional<int> number) {
    // The earlier row must be stored first, because the order check below compares with the last
    // stored row.
    if (!closeRow()) return false;
    const int index = number ? *number - 1 : _nextRow;
    const QList<XlsxRow>& rows = _sheet.rows;
    // Indexes must rise strictly, though gaps are allowed: after a stored row 5, row 9 passes and
    // another row 5 throws.
    if (index < 0 || index >= _context.limits.maxRows || (!rows.isEmpty() && index <= rows.last().index))
        throw quillet::Error(QStringLiteral("Row number out of order or range"));
    _row.index = index;
    _row.cells.reserve(_lastWidth);
    _nextRow = index + 1;
    _nextColumn = 0;
    _inRow = true;
    return true;
}

// Gives the zero-based column of the next cell. After "C1" a cell without a reference gets column
// 3, while "B1" throws if "C1" was stored.
int SheetRowCollector::nextCellColumn(std::optional<std::pair<int, int>> position) {
    int column = _nextColumn;
    if (position) {
        if (position->first != _row.index || position->second < 0) throw quillet::Error(QStringLiteral("Malformed cell reference"));
        column = position->second;
    }
    if (column >= _context.limits.maxColumns || (!_row.cells.isEmpty() && column <= _row.cells.last().first))
        throw quillet::Error(QStringLiteral("Cell column out of order or range"));
    // Moves on for an empty cell too, so the cells after it keep their columns.
    _nextColumn = column + 1;
    return column;
}

bool SheetRowCollector::addCell(int column, XlsxCell cell) {
    // Empty cells leave a gap, so stored cells carry their column and need not be adjacent.
    if (!cell.isEmpty()) _row.cells.append({column, std::move(cell)});
    // A value past the budget is enough to know.
    const int budget = _context.limits.sheetRowBudget;
    // Stops within the row, so the rest of a row past the budget is never built.
    if (budget > 0 && _row.index >= budget && _row.hasValues()) {
        _sheet.overRowBudget = true;
        return false;
    }
    return true;
}

}  // namespace quillet::xlsx
