/*
 * Pins how spreadsheet cells turn into amounts, dates and text during import. Tables of hand-built
 * cells go straight to parseAmount, parseDate and xlsxCellText, so no workbook is involved. An
 * unreadable amount comes back as 0, the same as a real zero, while an unreadable date comes back
 * as nullopt. The tables differ in what they let through: amounts tolerate won and yen signs and
 * two separator styles, dates accept few shapes.
 */
#include "features/spreadsheet/domain/import_cell_parsers.h"
#include "platform/xlsx/xlsx_cell_text.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// UTC keeps the given day and time as they stand; in a local zone a daylight saving change could
// make midnight a time that doesn't exist.
XlsxCell dateCell(QDate day, QTime time = {0, 0}, XlsxCell::Kind kind = XlsxCell::Kind::date) {
    XlsxCell cell;
    cell.kind = kind;
    cell.dateTime = QDateTime(day, time, Qt::UTC);
    return cell;
}

XlsxCell booleanCell(bool value) {
    XlsxCell cell;
    cell.kind = XlsxCell::Kind::boolean;
    cell.boolean = value;
    return cell;
}

TEST(ImportCellParsers, AmountsFromTextsAndNumbers) {
    struct Case {
        XlsxCell cell;
        double want;
    };
    // With both separators present, the last one is the decimal point. A lone comma before three
    // digits groups thousands ("-1,234" is -1234), before one digit it is a decimal ("12,5" is
    // 12.5). The size limit lies between 1e12, which is read, and 2e13, which gives 0 for either
    // sign and for numeric cells too.
    const Case cases[] = {
        {XlsxCell::ofText("1.234,56"), 1234.56},
        {XlsxCell::ofText("1,234.56"), 1234.56},
        {XlsxCell::ofText("12,5"), 12.5},
        {XlsxCell::ofText("-1,234"), -1234},
        {XlsxCell::ofText("12,345,678"), 12345678},
        {XlsxCell::ofText("15,000원"), 15000},
        {XlsxCell::ofText("₩15,000"), 15000},
        {XlsxCell::ofText(" 3 500 円"), 3500},
        {XlsxCell::ofText("¥980"), 980},
        {XlsxCell::ofText("$12.50"), 0},
        {XlsxCell::ofText("2e13"), 0},
        {XlsxCell::ofText("-2e13"), 0},
        {XlsxCell::ofText("1e12"), 1e12},
        {XlsxCell::ofText("1.5e3"), 1500},
        {XlsxCell::ofText(""), 0},
        {XlsxCell::ofText("abc"), 0},
        {XlsxCell::ofText("12abc"), 0},
        {XlsxCell::ofNumber(12.99), 12.99},
        {XlsxCell::ofNumber(2e13), 0},
        {XlsxCell{}, 0},
        {booleanCell(true), 0},
        {dateCell({2025, 1, 15}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(xlsxCellText(c.cell).toStdString());
        EXPECT_DOUBLE_EQ(ImportCellParsers::parseAmount(c.cell), c.want);
    }
}

TEST(ImportCellParsers, DatesByTheFourPatternsOnly) {
    struct Case {
        XlsxCell cell;
        std::optional<QDate> want;
    };
    const QDate fifth(2025, 1, 5);
    // Slashed dates with the year last are month first: "1/5/2025" is 5 January, and "13/5/2025"
    // is refused, not retried as day first. Text may follow a date but not precede it. Plain
    // numbers are refused even when they could be a serial.
    const Case cases[] = {
        {XlsxCell::ofText("2025-01-05"), fifth},
        {XlsxCell::ofText("2025.1.5"), fifth},
        {XlsxCell::ofText("2025/1/5"), fifth},
        {XlsxCell::ofText("1/5/2025"), fifth},
        {XlsxCell::ofText("  2025-1-5 (일)  "), fifth},
        {XlsxCell::ofText("2025-01-15 13:45"), QDate(2025, 1, 15)},
        {XlsxCell::ofText("2024-02-29"), QDate(2024, 2, 29)},
        {XlsxCell::ofText("2025-02-30"), std::nullopt},
        {XlsxCell::ofText("2025-13-01"), std::nullopt},
        {XlsxCell::ofText("2025-01-00"), std::nullopt},
        {XlsxCell::ofText("13/5/2025"), std::nullopt},
        {XlsxCell::ofText("20250115"), std::nullopt},
        {XlsxCell::ofText("25-01-15"), std::nullopt},
        {XlsxCell::ofText("on 2025-01-15"), std::nullopt},
        {XlsxCell::ofText(""), std::nullopt},
        {XlsxCell::ofNumber(45672), std::nullopt},  // the serial of 2025-01-15
        {XlsxCell::ofNumber(20250115), std::nullopt},
        {XlsxCell{}, std::nullopt},
        {dateCell({2025, 1, 15}), QDate(2025, 1, 15)},
        {dateCell({2025, 1, 15}, {23, 30}, XlsxCell::Kind::dateTime), QDate(2025, 1, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(xlsxCellText(c.cell).toStdString());
        EXPECT_EQ(ImportCellParsers::parseDate(c.cell), c.want);
    }
    // An absent cell, as opposed to a blank one.
    EXPECT_EQ(ImportCellParsers::parseDate(std::optional<XlsxCell>()), std::nullopt);
    // 2025 is no leap year, so day 29 must fail and not roll over to 1 March.
    EXPECT_EQ(ImportCellParsers::dateFromParts(2025, 2, 28), QDate(2025, 2, 28));
    EXPECT_EQ(ImportCellParsers::dateFromParts(2025, 2, 29), std::nullopt);
}

// The one text form every import reads cells by.
TEST(XlsxCellText, OneFormPerKind) {
    XlsxCell time;
    time.kind = XlsxCell::Kind::time;
    time.time = QTime(13, 45, 5);
    XlsxCell error;
    error.kind = XlsxCell::Kind::error;
    error.text = "#DIV/0!";
    // Negative zero loses its sign, and typed text keeps its outer blanks, so trimming is left to
    // the callers. A date with time carries seconds but no zone suffix.
    const std::pair<XlsxCell, QString> cases[] = {
        {XlsxCell::ofNumber(15000), "15000"},
        {XlsxCell::ofNumber(-0.0), "0"},
        {XlsxCell::ofNumber(12.5), "12.5"},
        {XlsxCell::ofNumber(0.1), "0.1"},
        {XlsxCell::ofText(" as typed "), " as typed "},
        {booleanCell(false), "false"},
        {dateCell({2025, 1, 15}), "2025-01-15"},
        {dateCell({2025, 1, 15}, {13, 45}, XlsxCell::Kind::dateTime), "2025-01-15T13:45:00"},
        {time, "13:45:05"},
        {error, "#DIV/0!"},
        {XlsxCell{}, ""},
    };
    for (const auto& [cell, want] : cases) EXPECT_EQ(xlsxCellText(cell), want);
}

}  // namespace
}  // namespace quillet
