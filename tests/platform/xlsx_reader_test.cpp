/*
 * Checks the workbook reader on files built in memory: cell kinds, strings, dates, number formats,
 * and the limits on size, nesting and rows. XlsxReader::read takes the bytes and optional limits
 * and gives either a workbook or a failure with a message. The input comes from a workbook writer,
 * or from hand-written XML and zip archives where the exact markup matters. Serial dates and
 * format codes are also tested directly, because a numeric cell takes its kind from its format.
 */
#include "platform/xlsx/xlsx_number_formats.h"
#include "platform/xlsx/xlsx_reader.h"
#include "platform/xlsx/xlsx_serial_date.h"
#include "support/xlsx_test_workbook.h"
#include "support/zip_test_archive.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using Kind = XlsxCell::Kind;

// A failed read is recorded with its message but does not stop the test: an empty workbook comes
// back, so callers must assert the sheet count before they index into it.
XlsxWorkbook readOrFail(const QByteArray& bytes) {
    const auto workbook = XlsxReader::read(bytes);
    EXPECT_TRUE(workbook.isSuccess()) << workbook.message().toStdString();
    return workbook.valueOr({});
}

TEST(XlsxReaderTest, KeepsSheetOrderNamesAndTypedCells) {
    test::XlsxTestWorkbook writer;
    writer.sheet(QStringLiteral("Guide")).text(0, 0, QStringLiteral("read me"));
    // Rows and columns count from zero, so the formula at (3, 1) is cell B4. It adds B2 and B3,
    // and its stored result is 12500 + 12.5 = 12512.5.
    writer.sheet(QStringLiteral("지출내역"))
        .row(0, {QStringLiteral("날짜"), QStringLiteral("금액")})
        .date(1, 0, QDate(2025, 1, 15))
        .number(1, 1, 12500)
        .richText(1, 2, {QStringLiteral("식"), QStringLiteral("비")})
        .dateTime(2, 0, QDateTime(QDate(2025, 1, 15), QTime(10, 30)))
        .number(2, 1, 12.5)
        .boolean(2, 2, true)
        .time(3, 0, QTime(7, 5, 9))
        .formula(3, 1, QStringLiteral("=B2+B3"), 12512.5)
        .text(5, 4, QStringLiteral("last"));
    const XlsxWorkbook workbook = readOrFail(writer.bytes());

    ASSERT_EQ(workbook.sheets.size(), 2);
    EXPECT_EQ(workbook.sheets[0].name, "Guide");
    EXPECT_EQ(workbook.sheets[1].name, "지출내역");
    EXPECT_FALSE(workbook.date1904);
    const XlsxSheet& sheet = workbook.sheets[1];
    // Counts up to the last used row, index 5, with the gap included, whereas rows holds only the
    // rows that were kept.
    EXPECT_EQ(sheet.usedRowCount(), 6);
    EXPECT_EQ(sheet.columnCount, 5);  // up to "last" in column E, whatever the other rows hold
    EXPECT_EQ(workbook.sheets[0].columnCount, 1);
    ASSERT_EQ(sheet.rows.size(), 5);  // the empty fifth row is not kept

    const XlsxRow& first = sheet.rows[1];
    EXPECT_EQ(first.cell(0).kind, Kind::date);
    // A serial date carries no time zone; giving it in UTC keeps the result the same on machines
    // in different zones.
    EXPECT_EQ(first.cell(0).dateTime, QDateTime(QDate(2025, 1, 15), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(first.cell(1).kind, Kind::number);
    EXPECT_EQ(first.cell(1).number, 12500);
    EXPECT_EQ(first.cell(2).kind, Kind::text);
    EXPECT_EQ(first.cell(2).text, "식비");  // rich runs joined
    // Nothing was written to column D of this row; asking for it gives an empty cell.
    EXPECT_TRUE(first.cell(3).isEmpty());

    const XlsxRow& second = sheet.rows[2];
    EXPECT_EQ(second.cell(0).kind, Kind::dateTime);
    EXPECT_EQ(second.cell(0).dateTime, QDateTime(QDate(2025, 1, 15), QTime(10, 30), Qt::UTC));
    EXPECT_EQ(second.cell(1).number, 12.5);
    EXPECT_EQ(second.cell(2).kind, Kind::boolean);
    EXPECT_TRUE(second.cell(2).boolean);

    const XlsxRow& third = sheet.rows[3];
    EXPECT_EQ(third.cell(0).kind, Kind::time);
    EXPECT_EQ(third.cell(0).time, QTime(7, 5, 9));
    EXPECT_EQ(third.cell(1).kind, Kind::number);  // a formula gives its stored result
    EXPECT_EQ(third.cell(1).number, 12512.5);
    // Position and row number part here: the fifth kept row is the sheet's row 5 counted from
    // zero, since row 4 was empty. Code that needs the place in the sheet must use index.
    EXPECT_EQ(sheet.rows[4].index, 5);
    EXPECT_EQ(sheet.rows[4].cell(4).text, "last");
}

TEST(XlsxReaderTest, ReadsInlineStringsPhoneticGuidesAndTheDate1904System) {
    // The rPh element holds a reading aid that must not be joined to the text, so the first string
    // is 東京 alone. The second has two runs, and the preserved space after A gives "A B".
    const QByteArray sharedStrings =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh></si>"
        "<si><r><t xml:space=\"preserve\">A </t></r><r><rPr><b/></rPr><t>B</t></r></si></sst>";
    // A cell's s attribute is a position in cellXfs, so s="1" means format 164 and s="2" means
    // format 4. The xf under cellStyleXfs must not be counted: it would shift the list, and s="1"
    // would then find format 0, a plain number.
    const QByteArray styles =
        "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"22\"/></cellStyleXfs>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"4\"/></cellXfs></styleSheet>";
    // A2 holds 0 in the custom date format, which is 1 January 1904 in the 1904 system. C2 holds
    // an error, which must keep a kind of its own and not turn into text.
    const QByteArray sheet =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>inline</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>0</v></c><c r=\"B2\" s=\"2\"><v>1234.5</v></c><c r=\"C2\" t=\"e\"><v>#DIV/0!</v></c></row>";
    const XlsxWorkbook workbook = readOrFail(test::handWrittenWorkbook(sheet, sharedStrings, styles, "date1904=\"1\""));
    ASSERT_EQ(workbook.sheets.size(), 1);
    EXPECT_TRUE(workbook.date1904);
    const XlsxSheet& data = workbook.sheets[0];
    ASSERT_EQ(data.rows.size(), 2);
    EXPECT_EQ(data.rows[0].cell(0).text, "東京");
    EXPECT_EQ(data.rows[0].cell(1).text, "A B");
    EXPECT_EQ(data.rows[0].cell(2).text, "inline");
    EXPECT_EQ(data.rows[1].cell(0).kind, Kind::date);
    EXPECT_EQ(data.rows[1].cell(0).dateTime.date(), QDate(1904, 1, 1));
    EXPECT_EQ(data.rows[1].cell(1).kind, Kind::number);
    EXPECT_EQ(data.rows[1].cell(2).kind, Kind::error);
}

TEST(XlsxReaderTest, SerialDatesFollowTheSpreadsheetCalendar) {
    struct Case {
        double serial;
        bool date1904;
        QDateTime want;
    };
    // The whole part counts days and the fraction is the time: 0.4375 * 24 = 10.5, which is 10:30.
    // The same day is 45672 in one system and 44210 in the other, 1462 days apart. Serials 59 and
    // 60 share 28 February 1900, and 61 goes on with 1 March.
    const Case cases[] = {
        {1, false, {QDate(1900, 1, 1), QTime(0, 0), Qt::UTC}},
        {59, false, {QDate(1900, 2, 28), QTime(0, 0), Qt::UTC}},
        {60, false, {QDate(1900, 2, 28), QTime(0, 0), Qt::UTC}},  // the leap day 1900 never had
        {61, false, {QDate(1900, 3, 1), QTime(0, 0), Qt::UTC}},
        {45672.4375, false, {QDate(2025, 1, 15), QTime(10, 30), Qt::UTC}},
        {0.999999999, false, {QDate(1900, 1, 1), QTime(0, 0), Qt::UTC}},  // rounds up into the next day
        {0, true, {QDate(1904, 1, 1), QTime(0, 0), Qt::UTC}},
        {44210.4375, true, {QDate(2025, 1, 15), QTime(10, 30), Qt::UTC}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xlsxSerialToDateTime(c.serial, c.date1904), c.want) << c.serial;
    }
    // A negative serial has no date, so the result is empty.
    EXPECT_FALSE(xlsxSerialToDateTime(-1, false));
}

TEST(XlsxReaderTest, TellsDateAndTimeFormatsFromNumbers) {
    struct Case {
        int id;
        const char* code;
        XlsxNumberKind want;
    };
    // The built-in ids are classified without a code, while 164 depends on its code. Letters
    // inside quotes, a colour such as [Red] or a locale mark such as [$-412] must not pass for
    // date letters, but [h] does count as hours.
    const Case cases[] = {
        {0, "", XlsxNumberKind::number},         {14, "", XlsxNumberKind::date},
        {22, "", XlsxNumberKind::dateTime},      {21, "", XlsxNumberKind::time},
        {31, "", XlsxNumberKind::date},          {164, "#,##0\"원\"", XlsxNumberKind::number},
        {164, "[Red]0.00;[Blue]-0.00", XlsxNumberKind::number},
        {164, "0.00E+00", XlsxNumberKind::number},
        {164, "yyyy-mm-dd", XlsxNumberKind::date}, {164, "yyyy-mm-dd hh:mm", XlsxNumberKind::dateTime},
        {164, "[h]:mm", XlsxNumberKind::time},   {164, "[$-412]mmm", XlsxNumberKind::date},
        {164, "\"day\" 0", XlsxNumberKind::number},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyNumberFormat(c.id, QString::fromUtf8(c.code)), c.want) << c.id << " " << c.code;
    }
}

TEST(XlsxReaderTest, RefusesWhatIsNotAWorkbookOrPassesTheCaps) {
    QList<std::pair<QString, QByteArray>> manyEntries;
    for (int i = 0; i < 40; ++i) manyEntries.append({QStringLiteral("part%1.xml").arg(i), "x"});
    const QByteArray dtd = test::handWrittenWorkbook(
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&big;</t></is></c></row>");
    // Entity b would expand to 6 * 10 = 60 characters, far below the entry cap, so the size of the
    // expansion cannot be what gets this input refused.
    QByteArray hostile = test::zipArchive(
        {{QStringLiteral("_rels/.rels"),
          "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
          "<Relationships>&b;</Relationships>"}});
    // Lowered caps let small inputs pass them: 40 entries against 32, and 8192 blanks in a sheet
    // against 4096 bytes.
    XlsxLimits small;
    small.maxEntries = 32;
    small.maxEntryBytes = 4096;

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // A zip archive keeps its directory at the end, so cutting it to the first 200 bytes loses the
    // list of entries. Row numbers must rise down the sheet: row 2 after row 3 fails the whole
    // read and is not sorted into place.
    const Case cases[] = {
        {"comma-separated text", "date,amount\n2025-01-15,1000\n"},
        {"an old binary workbook", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(512, '\0')},
        {"an empty file", {}},
        {"a zip without a workbook", test::zipArchive({{QStringLiteral("hello.txt"), "hi"}})},
        {"an undeclared entity", dtd},
        {"a document type with entities", hostile},
        {"too many entries", test::zipArchive(manyEntries)},
        {"an entry past the size cap", test::handWrittenWorkbook(QByteArray(8192, ' '))},
        {"a truncated archive", test::handWrittenWorkbook("<row r=\"1\"/>").left(200)},
        {"a shared string out of range", test::handWrittenWorkbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>")},
        {"rows out of order", test::handWrittenWorkbook("<row r=\"3\"><c><v>1</v></c></row><row r=\"2\"><c><v>1</v></c></row>")},
    };
    for (const Case& c : cases) {
        const auto result = XlsxReader::read(c.bytes, small);
        EXPECT_TRUE(result.isFailure()) << c.what;
    }
}

// Qt's reading of nested element text recurses once per level: a few
// kilobytes of nesting once took the whole process down.
TEST(XlsxReaderTest, ElementsNestedPastTheBoundMakeAMalformedPartAtAnyDepth) {
    using test::NestingPlace;
    struct Place {
        const char* what;
        NestingPlace place;
        bool text;
    };
    // text tells which value proves a good read: the string where the nesting sits in a string,
    // otherwise the number 12500. That number also serves for the workbook and relationships
    // parts, which hold no cells themselves.
    const Place places[] = {
        {"a cell value", NestingPlace::cellValue, false},
        {"a shared string", NestingPlace::sharedString, true},
        {"an inline string", NestingPlace::inlineString, true},
        {"the workbook part", NestingPlace::workbookPart, false},
        {"the relationships part", NestingPlace::relationshipsPart, false},
    };
    for (const Place& place : places) {
        // 8 levels must be read normally. The other depths are past 64 and must fail alike, up to
        // one where a recursion per level could exhaust the stack.
        for (const int levels : {8, 100, 10'000, 100'000}) {
            SCOPED_TRACE(std::string(place.what) + " at " + std::to_string(levels) + " levels");
            const auto result = XlsxReader::read(test::deeplyNestedWorkbook(place.place, levels));
            if (levels > 64) {
                ASSERT_TRUE(result.isFailure());
                EXPECT_TRUE(result.message().startsWith("Malformed workbook part")) << result.message().toStdString();
                continue;
            }
            // A failed ASSERT leaves the test, so value() below is reached only after a successful
            // read.
            ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
            const XlsxCell& cell = result.value().sheets.at(0).rows.at(0).cell(0);
            if (place.text) {
                EXPECT_EQ(cell.text, "마트");
            } else {
                EXPECT_EQ(cell.number, 12500);
            }
        }
    }
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

TEST(XlsxReaderTest, TheSheetRowBudgetStopsAtTheFirstValuePastIt) {
    XlsxLimits limits;
    // The budget is measured against row numbers and not against the number of rows kept: row 3 is
    // still within it although row 2 is missing, and row 4 is past it.
    limits.sheetRowBudget = 3;
    // The blank row 9 is past the budget but holds no value, so it is neither kept nor reported.
    // In the last case reading stops at the value in row 4; the broken markup of row 5 is not
    // reached and the read still succeeds.
    const struct {
        const char* name;
        QByteArray rows;
        bool over;
        int kept;
    } cases[] = {
        {"within the budget", "<row r=\"1\"><c><v>1</v></c></row><row r=\"3\"><c><v>3</v></c></row>", false, 2},
        {"formatted blank rows past it", "<row r=\"1\"><c><v>1</v></c></row><row r=\"9\" s=\"1\"><c r=\"A9\" s=\"1\"/></row>",
         false, 1},
        {"a value past it", "<row r=\"1\"><c><v>1</v></c></row><row r=\"4\"><c><v>4</v></c></row><row r=\"5\">malformed",
         true, 1},
    };
    for (const auto& c : cases) {
        const Result<XlsxWorkbook> read = XlsxReader::read(test::handWrittenWorkbook(c.rows), limits);
        // Going over the budget is not a failure: the workbook comes back with the rows up to that
        // point, and overRowBudget tells the caller that the sheet goes on.
        ASSERT_TRUE(read.isSuccess()) << c.name << ": " << read.message().toStdString();
        EXPECT_EQ(read.value().sheets[0].overRowBudget, c.over) << c.name;
        EXPECT_EQ(read.value().sheets[0].rows.size(), c.kept) << c.name;
    }
}

}  // namespace
}  // namespace quillet
