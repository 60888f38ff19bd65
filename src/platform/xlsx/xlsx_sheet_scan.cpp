/*
 * Reads shared strings and worksheets in one pass over the raw bytes, decoding text only where it
 * must. scanWorksheet() lets scanRows() walk the rows and cells: scanCell() types each value and a
 * SheetRowCollector places it. Plain digits, numbers and references are converted here, while
 * unusual forms go to the helpers that the full reader also uses. Input the scanner does not
 * support makes either entry point return false with the caller's output untouched, so the full
 * reader can start afresh.
 */
#include "platform/xlsx/xlsx_sheet_scan.h"

#include "base/error.h"
#include "platform/xlsx/xlsx_xml_scanner.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace quillet::xlsx {

namespace {

using Token = XlsxXmlScanner::Token;

// The text of an element and of everything below it. A value written as one
// run without references stays the bytes it is (the usual number); anything
// else is decoded.
struct ScannedText {
    // A view that owns nothing, so the scanned bytes must outlive it.
    QByteArrayView raw;
    QString decoded;
    // Stays true for an element without text, which then reads as an empty string.
    bool plain = true;

    QString text() const { return plain ? QString::fromUtf8(raw) : decoded; }
};

// Expects the scanner to stand just inside the element's start tag, and leaves it just past the
// matching end tag. Ends of nested elements are passed over because their depth is still greater
// than `outside`.
ScannedText scanElementText(XlsxXmlScanner& scanner) {
    ScannedText text;
    bool first = true;
    const int outside = scanner.depth() - 1;
    for (;;) {
        const Token token = scanner.next();
        if (token == Token::text) {
            if (first && !scanner.textHasReferences()) {
                text.raw = scanner.rawText();
            } else {
                // The second run, or a first one with references, ends the plain form. What was
                // held raw is carried over first: "1" followed by a separate run "2" becomes "12".
                if (text.plain) text.decoded = QString::fromUtf8(text.raw);
                text.plain = false;
                scanner.appendText(text.decoded);
            }
            first = false;
        } else if ((token == Token::end && scanner.depth() == outside) || token == Token::done) {
            return text;
        }
    }
}

// The text of the <t> elements below the current one, without the phonetic
// guides (<rPh>).
QString scanRunText(XlsxXmlScanner& scanner) {
    QString text;
    const int outside = scanner.depth() - 1;
    for (;;) {
        const Token token = scanner.next();
        if (token == Token::start) {
            if (scanner.isName("rPh")) scanner.skipElement();
            else if (scanner.isName("t")) text += scanElementText(scanner).text();
        } else if ((token == Token::end && scanner.depth() == outside) || token == Token::done) {
            return text;
        }
    }
}

// A whole number of at most nine plain digits, or -1.
int plainDigits(QByteArrayView text) {
    // Nine digits reach 999999999 at most, which fits an int, so the sum below cannot overflow.
    if (text.isEmpty() || text.size() > 9) return -1;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A number written plainly ("-12.5", "4.5E-3"), read as the full reading
// would; nullopt for any other form, which then takes the full road.
std::optional<double> plainNumber(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 40) return std::nullopt;
    qsizetype at = text[0] == '-' ? 1 : 0;
    // Moves `at` past a run of digits and returns its length, so 0 means that a required digit is
    // missing: ".5", "5." and "-" are all turned away.
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - from;
    };
    if (digits() == 0) return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (digits() == 0) return std::nullopt;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const qsizetype exponent = digits();
        if (exponent == 0 || exponent > 3) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "0" and "0.00" end here. "1e-400" does not pass as zero, since from_chars reports it as out
    // of range.
    if (error == std::errc() && end == text.data() + text.size() && value == 0 && text[0] != '-') return 0.0;
    // A negative zero, the tiny and the huge are left to the full road.
    if (error != std::errc() || end != text.data() + text.size() || std::fpclassify(value) != FP_NORMAL) return std::nullopt;
    return value;
}

// Reads one <c> element through to its end tag. The type and style belong to the start tag, so
// they are taken before the scanner moves on to the children.
XlsxCell scanCell(XlsxXmlScanner& scanner, const SheetContext& context) {
    const QByteArrayView type = scanner.attribute("t");
    const QByteArrayView style = scanner.attribute("s");
    ScannedText value;
    bool hasValue = false;
    QString inlineText;
    bool hasInline = false;
    for (;;) {
        const Token token = scanner.next();
        if (token == Token::start) {
            if (scanner.isName("v")) {
                value = scanElementText(scanner);
                hasValue = true;
            } else if (scanner.isName("is")) {
                inlineText = scanRunText(scanner);
                hasInline = true;
            } else {
                scanner.skipElement();  // the formula and extensions
            }
        } else if (token == Token::end || token == Token::done) {
            break;  // the cell's own end: every child was read whole
        }
    }

    using Scanner = XlsxXmlScanner;
    // Tested before hasValue, because an inline string has its text in <is> and needs no <v>.
    if (Scanner::same(type, "inlineStr")) return hasInline ? XlsxCell::ofText(inlineText) : XlsxCell{};
    if (!hasValue) return {};
    if (Scanner::same(type, "s")) {
        // Text that is not plain, an empty <v> included, gives -1 and so counts as a fault. The
        // Error makes scanWorksheet() hand the sheet to the full reading.
        const int index = value.plain ? plainDigits(value.raw) : -1;
        if (index < 0 || index >= context.sharedStrings.size()) throw Error(QStringLiteral("Shared string index out of range"));
        return XlsxCell::ofText(context.sharedStrings[index]);
    }
    if (Scanner::same(type, "str")) return XlsxCell::ofText(value.text());
    const bool plainType = type.isEmpty() || Scanner::same(type, "n");
    // A cell without a style uses format 0; -1 marks a style that is not plain digits.
    const int styleIndex = style.isEmpty() ? 0 : plainDigits(style);
    const std::optional<double> number = plainType && value.plain ? plainNumber(value.raw) : std::nullopt;
    // Truth values and other types not handled above go this way too, as do numbers in an unusual
    // form.
    if (!number || styleIndex < 0) return valueCell(QString::fromUtf8(type), QString::fromUtf8(style), value.text(), context);
    // A style index past the end of the list leaves the value a plain number.
    const XlsxNumberKind kind = styleIndex < context.styles.size() ? context.styles[styleIndex] : XlsxNumberKind::number;
    return numberCell(*number, kind, context.date1904);
}

// (row, column) of a plain reference such as "B12", or nullopt for any
// other form, which the full reading then judges.
std::optional<std::pair<int, int>> plainCellPosition(QByteArrayView reference) {
    // Letters count in base 26 with A as 1: "AA1" gives 1 * 26 + 1 = 27, so column 26 and row 0. A
    // fourth letter or a lower-case one is left for plainDigits(), which rejects it.
    qsizetype letters = 0;
    int column = 0;
    while (letters < reference.size() && letters < 3 && reference[letters] >= 'A' && reference[letters] <= 'Z')
        column = column * 26 + (reference[letters++] - 'A' + 1);
    const int row = plainDigits(reference.sliced(letters));
    if (letters == 0 || row < 1) return std::nullopt;
    return std::pair{row - 1, column - 1};
}

void scanRows(XlsxXmlScanner& scanner, const SheetContext& context, XlsxSheet& sheet) {
    SheetRowCollector rows(sheet, context);
    int rowsSinceStep = 0;
    while (scanner.nextStart()) {
        if (scanner.isStart("row")) {
            const QByteArrayView number = scanner.attribute("r");
            std::optional<int> given;
            if (!number.isEmpty()) {
                const int plain = plainDigits(number);
                // toInt() gives 0 for text it cannot read, so startRow() still receives a number
                // to judge, not an absent one.
                given = plain >= 0 ? plain : QString::fromUtf8(number).toInt();
            }
            if (!rows.startRow(given)) return;
            // The step may throw to cancel. scanWorksheet() does not catch XlsxReadCancelled, so a
            // cancelled read ends here and is not started again by the full reading.
            if (context.step && ++rowsSinceStep == kRowsPerStep) {
                rowsSinceStep = 0;
                (*context.step)(scanner.position(), scanner.size());
            }
        } else if (scanner.isStart("c") && rows.inRow()) {
            const QByteArrayView reference = scanner.attribute("r");
            std::optional<std::pair<int, int>> position;
            if (!reference.isEmpty()) {
                position = plainCellPosition(reference);
                if (!position) position = cellPosition(QString::fromUtf8(reference));
            }
            // Asked for blank cells as well, so that a following cell without a reference is
            // placed after them.
            const int column = rows.nextCellColumn(position);
            if (!rows.addCell(column, scanCell(scanner, context))) return;
        }
    }
    // A row is otherwise closed only when the next one starts, so the last row would be lost
    // without this.
    rows.finish();
}

}  // namespace

// Collects into a list of its own, so `strings` is unchanged when the result is false.
bool scanSharedStrings(QByteArrayView xml, QList<QString>& strings) {
    try {
        XlsxXmlScanner scanner(xml);
        QList<QString> scanned;
        while (scanner.nextStart())
            if (scanner.isStart("si")) scanned.append(scanRunText(scanner));
        strings = std::move(scanned);
        return true;
    } catch (const XlsxXmlScanner::Unsupported&) {
        return false;
    }
}

// Returns false when the full reading has to take over. Rows gathered before that point are
// dropped with `scanned`, so none of them appear twice.
bool scanWorksheet(QByteArrayView xml, const SheetContext& context, XlsxSheet& sheet) {
    XlsxSheet scanned;
    try {
        XlsxXmlScanner scanner(xml);
        scanRows(scanner, context, scanned);
    } catch (const XlsxXmlScanner::Unsupported&) {
        return false;
    } catch (const Error&) {
        return false;  // the full reading finds the same fault and says so
    }
    // Only what the scan filled in is moved over; the name already set on the sheet stays.
    sheet.rows = std::move(scanned.rows);
    sheet.overRowBudget = scanned.overRowBudget;
    return true;
}

}  // namespace quillet::xlsx
