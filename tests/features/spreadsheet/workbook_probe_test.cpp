/*
 * Checks the probe that turns a decoded workbook into a masked text sample and a fingerprint. Most
 * tests write a small workbook, decode it, probe it and compare the result with exact strings; two
 * call the masking and hashing helpers directly. The sample shows the shape of the data with
 * values shortened or hidden, while the fingerprint depends on sheet names and header cells.
 * Several cases sit right at a limit, so their counts and row numbers matter.
 */
#include "features/spreadsheet/domain/workbook_probe.h"
#include "recipe_test_workbooks.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Sets the fields directly, so the table below can hold date and date-time cells without going
// through a workbook.
XlsxCell probeTypedCell(XlsxCell::Kind kind, QDateTime when) {
    XlsxCell cell;
    cell.kind = kind;
    cell.dateTime = std::move(when);
    return cell;
}

TEST(WorkbookProbeTest, GoldenSampleOfAOneSheetWorkbook) {
    test::XlsxTestWorkbook writer;
    writer.sheet(QStringLiteral("Sheet1"))
        .row(0, {"Date", "Item", "Amount"})
        .row(1, {"2025-01-15", "Coffee beans", "-4,500"});
    const WorkbookProbeResult result = WorkbookProbe::probe(test::decodedRecipeWorkbook(writer));
    // "Amount" has more than four characters and is cut to "Amou…", while "Date" and "Item" fit
    // whole. "-4,500" keeps its sign and its digit count, 4, but not its value.
    EXPECT_EQ(result.sample, QStringLiteral("Sheet: Sheet1 (rows: 2, cols: 3)\n"
                                            "Row0: [\"Date\", \"Item\", \"Amou…\"]\n"
                                            "Row1: [\"<DATE:####-##-##>\", \"Coff…\", \"<NUM:-4>\"]"));
    // Checked twice on purpose: the first line fixes the text that is hashed, the second fixes the
    // hash, so a change in either one shows up.
    EXPECT_EQ(result.fingerprint, WorkbookProbe::_fnv1a(QStringLiteral("|Sheet1:Date,Item,Amount")));
    EXPECT_EQ(result.fingerprint, QStringLiteral("-3cfce42c3e162000"));
}

TEST(WorkbookProbeTest, MasksEachKindOfCell) {
    struct Case {
        XlsxCell cell;
        const char* want;
    };
    // NUM carries the sign and the number of digits, ignoring separators: "1,234.56" has 6 and
    // -12.5 gives -3. Dates keep their shape with a # for each digit, and outer spaces are trimmed
    // first. Other text is cut after four characters, and blank cells become null without quotes.
    const Case cases[] = {
        {XlsxCell::ofText("2025-01-15"), R"("<DATE:####-##-##>")"},
        {XlsxCell::ofText(" 2025-1-5 (Sun) "), R"("<DATE:####-#-# (Sun)>")"},
        {XlsxCell::ofText("-4,500"), R"("<NUM:-4>")"},
        {XlsxCell::ofText("1,234.56"), R"("<NUM:6>")"},
        {XlsxCell::ofText("Coffee beans"), R"("Coff…")"},
        {XlsxCell::ofText("Tea"), R"("Tea")"},
        {XlsxCell::ofText(R"("Hi")"), R"("Hi")"},
        {XlsxCell::ofText(R"(A"B"CD)"), R"("AB…")"},  // cut first, then the quotes go
        {XlsxCell::ofText("가나다라마"), R"("가나다라…")"},
        {XlsxCell::ofText("   "), "null"},
        {XlsxCell{}, "null"},
        {XlsxCell::ofNumber(15000), R"("<NUM:5>")"},
        {XlsxCell::ofNumber(-12.5), R"("<NUM:-3>")"},
        {probeTypedCell(XlsxCell::Kind::date, QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC)),
         R"("<DATE:####-##-##>")"},
        {probeTypedCell(XlsxCell::Kind::dateTime, QDateTime(QDate(2024, 2, 29), QTime(9, 5), Qt::UTC)),
         R"("<DATE:####-##-##T##:##:##>")"},
    };
    for (const Case& c : cases) EXPECT_EQ(WorkbookProbe::_maskCell(c.cell), QString::fromUtf8(c.want)) << c.want;
}

TEST(WorkbookProbeTest, FingerprintHashOfTheStoredKeys) {
    // The 64-bit FNV-1a value is printed as signed hexadecimal. For "a" it is af63dc4c8601ec8c,
    // whose top bit is set, so it appears as -509c23b379fe1374. Changing the format would break
    // matches with fingerprints already stored.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "-509c23b379fe1374"},
        {"", "-340d631b7bdddcdb"},
        {"|Sheet1:Date,Item,Amount", "-3cfce42c3e162000"},
        {"|가계부", "5706037bde9997cd"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(WorkbookProbe::_fnv1a(QString::fromUtf8(text)), want) << text;
}

TEST(WorkbookProbeTest, FingerprintFollowsSheetNamesAndHeadersNotData) {
    // Builds the same two-sheet workbook each time, varying one part per call. The title "Card
    // export" stands alone in its row, so the header is found in the row below it.
    const auto fingerprintOf = [](const QString& sheet, const QStringList& header, const QString& item) {
        test::XlsxTestWorkbook writer;
        writer.sheet(QStringLiteral("Note")).text(0, 0, QStringLiteral("Bank statement"));  // one text cell: no header
        writer.sheet(sheet)
            .text(0, 0, QStringLiteral("Card export"))
            .row(1, header)
            .row(2, {"2025-02-01", item, "1200"});
        return WorkbookProbe::probe(test::decodedRecipeWorkbook(writer)).fingerprint;
    };
    const QStringList header{"Date", "Item", "Amount"};
    const QString base = fingerprintOf(QStringLiteral("Sheet1"), header, QStringLiteral("Coffee"));
    // The key is "|" and the name for each sheet, followed by ":" and the comma-joined header
    // where one was found.
    EXPECT_EQ(base, WorkbookProbe::_fnv1a(QStringLiteral("|Note|Sheet1:Date,Item,Amount")));
    // Other data under the same header keeps the fingerprint; a renamed sheet or header cell
    // changes it.
    EXPECT_EQ(fingerprintOf(QStringLiteral("Sheet1"), header, QStringLiteral("Bread")), base);
    EXPECT_NE(fingerprintOf(QStringLiteral("Sheet2"), header, QStringLiteral("Coffee")), base);
    EXPECT_NE(fingerprintOf(QStringLiteral("Sheet1"), {"Date", "Store", "Amount"}, QStringLiteral("Coffee")), base);
}

TEST(WorkbookProbeTest, ReadsAtMostSixSheetsAndTwelveColumns) {
    test::XlsxTestWorkbook writer;
    QStringList wide;
    for (int c = 0; c < 20; ++c) wide << QStringLiteral("h%1").arg(c);
    writer.sheet(QStringLiteral("Wide")).row(0, wide);
    writer.sheet(QStringLiteral("Empty"));
    // Makes eight sheets together with Wide and Empty, so S6 is the sixth and S7 and S8 must be
    // left out.
    for (int i = 3; i <= 8; ++i) writer.sheet(QStringLiteral("S%1").arg(i)).text(0, 0, QStringLiteral("x"));
    const WorkbookProbeResult result = WorkbookProbe::probe(test::decodedRecipeWorkbook(writer));

    const QStringList lines = result.sample.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);
    // The heading reports the full width of 20, although the row below it lists just twelve cells.
    EXPECT_EQ(lines[0], "Sheet: Wide (rows: 1, cols: 20)");
    EXPECT_EQ(lines[1], QStringLiteral("Row0: [\"") + wide.mid(0, 12).join(QStringLiteral("\", \"")) + QStringLiteral("\"]"));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Sheet: Empty (rows: 0, cols: 0)");
    EXPECT_EQ(lines[4], "");
    EXPECT_TRUE(result.sample.contains(QStringLiteral("Sheet: S6 ")));
    EXPECT_FALSE(result.sample.contains(QStringLiteral("Sheet: S7")));
    EXPECT_TRUE(result.sample.endsWith(QStringLiteral("Row0: [\"x\"]")));
    // The header is cut to twelve names here as well. Empty adds its bare name, and so do S3 to
    // S6, whose single text cell is not a header.
    EXPECT_EQ(result.fingerprint,
              WorkbookProbe::_fnv1a(QStringLiteral("|Wide:") + wide.mid(0, 12).join(QLatin1Char(',')) +
                                    QStringLiteral("|Empty|S3|S4|S5|S6")));

    test::XlsxTestWorkbook lone;
    lone.sheet(QStringLiteral("가계부"));
    const WorkbookProbeResult empty = WorkbookProbe::probe(test::decodedRecipeWorkbook(lone));
    EXPECT_EQ(empty.sample, "Sheet: 가계부 (rows: 0, cols: 0)");
    // The same value as for "|가계부" in the hash test, so a workbook without cells still gets a
    // fingerprint from its sheet name.
    EXPECT_EQ(empty.fingerprint, QStringLiteral("5706037bde9997cd"));
}

TEST(WorkbookProbeTest, ListsTheShortRepeatedLabelsOfAColumnBelowTheSample) {
    test::XlsxTestWorkbook writer;
    // Each column tests one rule for listing labels. The values start at row 8, which leaves rows
    // 1 to 7 empty.
    writer.sheet(QStringLiteral("Data")).row(0, {"A", "B", "C", "D", "E", "F", "G"});
    // Three values with one repeat: the repeat counts towards the three needed, but is listed
    // once.
    const QStringList food{"Food", "Transport", "Food"};
    for (int i = 0; i < 3; ++i) writer.text(8 + i, 0, food[i]);
    writer.text(8, 1, QStringLiteral("Cash")).text(12, 1, QStringLiteral("Card"));            // two values only
    writer.text(8, 2, QStringLiteral("x")).text(9, 2, QStringLiteral("y"));
    // The long text keeps the whole column out, although x, y and z would be enough labels by
    // themselves.
    writer.text(10, 2, QStringLiteral("Thirteen char")).text(11, 2, QStringLiteral("z"));     // 13 characters
    for (int i = 0; i < 21; ++i) writer.text(8 + i, 3, QStringLiteral("v%1").arg(i));        // 21 distinct
    // Twenty distinct labels are still listed; the 21 in the column before are one too many.
    for (int i = 0; i < 20; ++i) writer.text(8 + i, 4, QStringLiteral("w%1").arg(i));        // 20 distinct
    writer.text(8, 5, QStringLiteral("In")).text(9, 5, QStringLiteral("Out")).text(10, 5, QStringLiteral("In"));
    // The three labels before the number are kept, and "Late" after it is not reached.
    writer.number(11, 5, 3).text(12, 5, QStringLiteral("Late"));                               // a number ends the walk
    writer.text(8, 6, QStringLiteral("a")).text(9, 6, QStringLiteral("b"));
    // The walk ends here after two labels, too few to list, and "c" comes too late to be the
    // third.
    writer.text(10, 6, QStringLiteral("2025-01-01")).text(11, 6, QStringLiteral("c"));        // so does a date
    // Too far down to join the labels of column 0, yet it still counts towards the 301 rows in the
    // heading.
    writer.text(300, 0, QStringLiteral("Beyond"));
    const QString sample = WorkbookProbe::probe(test::decodedRecipeWorkbook(writer)).sample;

    QStringList distinctLines;
    for (const QString& line : sample.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Distinct values"))) distinctLines << line;
    QStringList twenty;
    for (int i = 0; i < 20; ++i) twenty << QStringLiteral("\"w%1\"").arg(i);
    // Columns come in sheet order and labels in order of first appearance. Columns 1, 2, 3 and 6
    // have no line at all.
    EXPECT_EQ(distinctLines, (QStringList{
                                 QStringLiteral("Distinct values col0: [\"Food\", \"Transport\"]"),
                                 QStringLiteral("Distinct values col4: [") + twenty.join(QStringLiteral(", ")) + "]",
                                 QStringLiteral("Distinct values col5: [\"In\", \"Out\"]"),
                             }));
    EXPECT_TRUE(sample.startsWith(QStringLiteral("Sheet: Data (rows: 301, cols: 7)\n")));
    EXPECT_TRUE(sample.contains(QStringLiteral("Row7: [null, null, null, null, null, null, null]\n")));
}

}  // namespace
}  // namespace quillet
