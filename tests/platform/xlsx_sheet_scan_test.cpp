/*
 * Holds the quick scan of workbook XML to the results of the full XML reader, for sheets and for
 * shared strings. Each case in the two tables goes through three calls: the scan alone, whose
 * return value shows whether it took the input or declined it, then the ordinary parse function,
 * then the full reader by itself as the reference. The last two must give equal cells or strings,
 * or equal error messages. A separate test reads a whole two-sheet workbook to check the progress
 * reports and that a cancelled read stops.
 */
#include "base/error.h"
#include "platform/xlsx/xlsx_parts.h"
#include "platform/xlsx/xlsx_reader.h"
#include "platform/xlsx/xlsx_sheet_scan.h"
#include "support/xlsx_test_workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace quillet {
namespace {

using xlsx::SheetContext;

// What a reading of a sheet gave: its rows, or the fault it reported.
struct SheetReading {
    // Filled in place by the reader, so rows stored before a fault stay here and are compared too.
    XlsxSheet sheet;
    QString error;
};

// Runs a reader on a fresh sheet and turns a thrown Error into its message, so that failures can
// be compared like results. Other exception types are not caught and fail the test.
template <typename Read>
SheetReading readSheetWith(Read read) {
    SheetReading reading;
    try {
        read(reading.sheet);
    } catch (const Error& error) {
        reading.error = error.message();
    }
    return reading;
}

// Flattens a cell into one string, so a single comparison covers its fields and a mismatch prints
// both cells in full view.
std::string describeScanCell(const XlsxCell& cell) {
    return QStringLiteral("kind %1 text \"%2\" number %3 (sign %4) boolean %5 when %6 time %7")
        .arg(int(cell.kind))
        .arg(cell.text.left(40))
        .arg(cell.number, 0, 'g', 17)
        .arg(std::signbit(cell.number))
        .arg(cell.boolean)
        .arg(cell.dateTime.toString(Qt::ISODateWithMs), cell.time.toString(Qt::ISODateWithMs))
        .toStdString();
}

// Cell by cell, with the number's sign and the date's zone.
void expectSameSheetReading(const SheetReading& quick, const SheetReading& full) {
    // An empty message on both sides means that both readings succeeded. The rows below are
    // compared in either case.
    EXPECT_EQ(quick.error, full.error);
    EXPECT_EQ(quick.sheet.overRowBudget, full.sheet.overRowBudget);
    // Must be fatal, since the loop indexes both lists by the size of the full one. It leaves only
    // this function, so the caller goes on with its next case.
    ASSERT_EQ(quick.sheet.rows.size(), full.sheet.rows.size());
    for (qsizetype r = 0; r < full.sheet.rows.size(); ++r) {
        const XlsxRow& a = quick.sheet.rows[r];
        const XlsxRow& b = full.sheet.rows[r];
        EXPECT_EQ(a.index, b.index);
        // Fatal for the same reason: the cell loop is bounded by the full reader's row.
        ASSERT_EQ(a.cells.size(), b.cells.size()) << "row " << b.index;
        for (qsizetype c = 0; c < b.cells.size(); ++c) {
            EXPECT_EQ(a.cells[c].first, b.cells[c].first);
            EXPECT_EQ(describeScanCell(a.cells[c].second), describeScanCell(b.cells[c].second))
                << "row " << b.index << " column " << b.cells[c].first;
            EXPECT_EQ(a.cells[c].second.text, b.cells[c].second.text);  // whole, however long
            // Equal ISO text does not prove an equal kind of zone, because a fixed offset and a
            // named time zone can print alike.
            EXPECT_EQ(a.cells[c].second.dateTime.timeSpec(), b.cells[c].second.dateTime.timeSpec());
        }
    }
}

// Wraps row markup in a complete worksheet. The rows are pasted in unescaped, which lets a case
// pass broken XML, and the dimension stays A1 whatever they hold. A non-empty rootAttributes must
// begin with a space, because it directly follows a closing quote.
QByteArray worksheetXml(const QByteArray& rows, const QByteArray& rootAttributes = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"" +
           rootAttributes + "><dimension ref=\"A1\"/><sheetData>" + rows + "</sheetData></worksheet>";
}

// The awkward sheets a user's files hold, and broken ones. `quick` says
// whether the scan reads the sheet itself (true) or hands it to the full
// reader; either way both readings must agree cell for cell, or fail alike.
TEST(XlsxSheetScanTest, TheScanGivesTheFullReadersCellsForAwkwardSheets) {
    // 40,001 characters, more than the 32,767 Excel allows in a cell. The different last character
    // makes a lost tail visible.
    const QString longText = QString(40000, QChar(u'가')) + QStringLiteral("끝");
    // Cells with t="s" pick from this list by a zero-based index, and the s attribute picks from
    // the styles below in the same way. Both lists have five entries, so the shared index 9 and
    // the style s="9" used in the cases lie past the end. The shared index makes the scan decline,
    // while the style does not.
    const QList<QString> shared{QStringLiteral("식비"), QStringLiteral("東京 <駅>"), longText, QString(), QStringLiteral("A & B")};
    // 0 general, 1 date, 2 date-time, 3 time, 4 a plain number format.
    const QList<XlsxNumberKind> styles{XlsxNumberKind::number, XlsxNumberKind::date, XlsxNumberKind::dateTime,
                                       XlsxNumberKind::time, XlsxNumberKind::number};
    // Each of these characters takes three bytes in UTF-8, so the text alone is 120,003 bytes of
    // XML.
    const QByteArray longInline = "<c r=\"A1\" t=\"inlineStr\"><is><t>" + longText.toUtf8() + "</t></is></c>";
    // The input and the expected path only. No expected cells are written down, because the full
    // reader's result serves as the expectation.
    struct Case {
        const char* what;
        QByteArray xml;
        // False does not mean invalid: comments, CDATA, carriage returns and a byte order mark are
        // legal XML that the scan still leaves to the full reader.
        bool quick;
        // Zero except in the last two cases, which set 3. In the first of those the value in row 4
        // is past the budget and the text after it is malformed, yet the scan must return true, so
        // it has to stop before reaching the junk.
        int budget = 0;
    };
    // Some values have a meaning in the 1900 date system: 45672 is 2025-01-15, the fraction .4375
    // adds 10:30, 0.295243055555556 is 07:05:09, and 60 is the 29 February 1900 that Excel counts
    // but the calendar lacks. The truncated case keeps 120 bytes, which ends inside the first
    // namespace of the root tag, before any row.
    const Case cases[] = {
        {"shared and inline strings",
         worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>인라인</t></is></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>"),
         true},
        {"rich text runs and phonetic guides in an inline string",
         worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t xml:space=\"preserve\">A </t></r>"
                      "<r><t>B</t></r><rPh sb=\"0\" eb=\"1\"><t>エー</t></rPh></is></c></row>"),
         true},
        {"escaped entities",
         worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Tom &amp; Jerry &lt;3 &quot;x&quot; &apos;y&apos;</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t>&#xAC00;&#44032;&#x1F600; &#x0D;&#10;</t></is></c>"
                      "<c r=\"C1\" t=\"str\"><v>a&amp;b</v></c><c r=\"D1\" t=\"s\"><v>4</v></c></row>"),
         true},
        {"an entity in a number", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>&#49;2</v></c></row>"), true},
        {"empty cells",
         worksheetXml("<row r=\"1\"><c r=\"A1\"/><c r=\"B1\" s=\"1\"/><c r=\"C1\"><v>5</v></c><c r=\"D1\" t=\"inlineStr\"/>"
                      "<c r=\"E1\" t=\"inlineStr\"><is/></c><c r=\"F1\"><f>A1</f></c></row><row r=\"2\"/><row r=\"3\"><c r=\"A3\"/></row>"),
         true},
        {"missing r attributes",
         worksheetXml("<row><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row>"
                      "<row r=\"5\"><c><v>5</v></c></row><row><c><v>6</v></c></row>"),
         true},
        {"dates, date-times and times as serial numbers",
         worksheetXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45672</v></c><c r=\"B1\" s=\"2\"><v>45672.4375</v></c>"
                      "<c r=\"C1\" s=\"3\"><v>0.295243055555556</v></c><c r=\"D1\" s=\"1\"><v>60</v></c>"
                      "<c r=\"E1\" s=\"1\"><v>-1</v></c><c r=\"F1\" s=\"9\"><v>45672</v></c><c r=\"G1\" s=\"4\"><v>45672</v></c>"
                      "<c r=\"H1\" s=\"1\"><v>0</v></c></row>"),
         true},
        {"numbers in every written form",
         worksheetXml("<row r=\"1\"><c r=\"A1\"><v>0</v></c><c r=\"B1\"><v>-0</v></c><c r=\"C1\"><v>12.50</v></c>"
                      "<c r=\"D1\"><v>1E+20</v></c><c r=\"E1\"><v>4.5e-3</v></c><c r=\"F1\"><v>0012</v></c><c r=\"G1\"><v>.5</v></c>"
                      "<c r=\"H1\"><v> 7 </v></c><c r=\"I1\"><v>+3</v></c><c r=\"J1\"><v>1e-320</v></c>"
                      "<c r=\"L1\" t=\"n\"><v>0.1</v></c><c r=\"M1\"><v>123456789012345678901234567890</v></c>"
                      "<c r=\"N1\"><v>0.30000000000000004</v></c><c r=\"O1\"><v>2.2250738585072014E-308</v></c></row>"),
         true},
        {"a number too large for a double", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>1e400</v></c></row>"), false},
        {"truth values, errors, ISO dates and formulas",
         worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c><c r=\"C1\" t=\"e\"><v>#DIV/0!</v></c>"
                      "<c r=\"D1\" t=\"d\"><v>2025-01-15T10:30:00</v></c><c r=\"E1\" t=\"d\"><v>2025-01-15</v></c>"
                      "<c r=\"F1\" t=\"str\"><f>A1&amp;\"x\"</f><v>TRUEx</v></c><c r=\"G1\"><f>1+1</f><v>2</v></c></row>"),
         true},
        {"very long strings", worksheetXml("<row r=\"1\">" + longInline + "<c r=\"B1\" t=\"s\"><v>2</v></c></row>"), true},
        {"Korean and Japanese text",
         worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>점심 식사 🍜</t></is></c>"
                      "<c r=\"B1\" t=\"inlineStr\"><is><t>ランチ・コーヒー</t></is></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"),
         true},
        {"lower-case, leading-zero and large references",
         worksheetXml("<row r=\"1\"><c r=\"a1\"><v>1</v></c><c r=\"B01\"><v>2</v></c><c r=\"XFD1\"><v>3</v></c></row>"), true},
        {"prefixed elements of a declared namespace",
         "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
         "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>",
         true},
        {"extensions, attributes in single quotes and spaces in tags",
         worksheetXml("<row r='1' spans='1:2' x14ac:dyDescent='0.25'><c r = \"A1\" ><v >1</v ></c></row>",
                      " xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\"") +
             "\n",
         true},
        {"whitespace around values", worksheetXml("<row r=\"1\">\n  <c r=\"A1\">\n    <v>1</v>\n  </c>\n</row>"), true},
        {"a declaration without an encoding", "<?xml version=\"1.0\"?><worksheet><sheetData><row r=\"1\"><c><v>1</v></c></row></sheetData></worksheet>", true},
        {"no declaration", "<worksheet><sheetData><row r=\"1\"><c><v>1</v></c></row></sheetData></worksheet>", true},
        {"a comment", worksheetXml("<row r=\"1\"><!-- note --><c r=\"A1\"><v>1</v></c></row>"), false},
        {"a CDATA section", worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<b>]]></t></is></c></row>"), false},
        {"carriage returns", worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb\rc</t></is></c></row>"), false},
        {"a byte order mark", "\xEF\xBB\xBF" + worksheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"), false},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData/></worksheet>", false},
        {"a reference in an attribute", worksheetXml("<row r=\"&#49;\"><c><v>1</v></c></row>"), false},
        {"a shared string index with spaces", worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v> 1 </v></c></row>"), false},
        {"a shared string out of range", worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>9</v></c></row>"), false},
        {"a malformed number", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>12,5</v></c></row>"), false},
        {"an empty value", worksheetXml("<row r=\"1\"><c r=\"A1\"><v></v></c></row>"), false},
        {"rows out of order", worksheetXml("<row r=\"3\"><c><v>1</v></c></row><row r=\"2\"><c><v>1</v></c></row>"), false},
        {"a cell of another row", worksheetXml("<row r=\"1\"><c r=\"A2\"><v>1</v></c></row>"), false},
        {"mismatched tags", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>"), false},
        {"a truncated part", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").left(120), false},
        {"an undeclared prefix", worksheetXml("<row r=\"1\"><y:c r=\"A1\"><v>1</v></y:c></row>"), false},
        {"a duplicated attribute", worksheetXml("<row r=\"1\" r=\"2\"><c><v>1</v></c></row>"), false},
        {"an undefined entity", worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>"), false},
        {"a bare ampersand", worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>A & B</t></is></c></row>"), false},
        {"a control character", worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\x01</t></is></c></row>"), false},
        {"broken UTF-8", worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a\xC3(</t></is></c></row>"), false},
        {"text after the root", worksheetXml("<row r=\"1\"><c><v>1</v></c></row>") + "junk", false},
        {"a document type", "<?xml version=\"1.0\"?><!DOCTYPE worksheet><worksheet/>", false},
        {"a value past the row budget, then junk",
         "<worksheet><sheetData><row r=\"1\"><c><v>1</v></c></row><row r=\"4\"><c><v>4</v></c></row><row r=\"5\">malformed<<", true,
         3},
        {"formatted blanks past the row budget",
         worksheetXml("<row r=\"1\"><c><v>1</v></c></row><row r=\"9\" s=\"1\"><c r=\"A9\" s=\"1\"/></row>"), true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XlsxLimits limits;
        limits.sheetRowBudget = c.budget;
        const SheetContext context{shared, styles, false, limits};
        // A sheet of its own, so whatever a declined scan leaves behind cannot reach the readings
        // compared below.
        XlsxSheet probe;
        // Pins the path taken. Without this check a scan that declined everything would still
        // pass, since both readings would then come from the full reader.
        EXPECT_EQ(xlsx::scanWorksheet(c.xml, context, probe), c.quick);
        // The ordinary entry point, covering both the scan's own result and the handover after it
        // declines.
        const SheetReading quick = readSheetWith([&](XlsxSheet& sheet) { xlsx::parseWorksheet(c.xml, context, sheet); });
        const SheetReading full =
            readSheetWith([&](XlsxSheet& sheet) { xlsx::parseWorksheetWithXmlReader(c.xml, context, sheet); });
        // Runs for declined inputs as well, where it shows that the handover adds no rows and
        // changes no message.
        expectSameSheetReading(quick, full);
    }
}

// The same three-way check for the shared string table, whose entries cells refer to by position.
// An empty entry therefore has to keep its place in the list.
TEST(XlsxSheetScanTest, TheScanGivesTheFullReadersSharedStrings) {
    // Declares nine strings, though no case below holds nine, so the counts always disagree with
    // the entries that follow.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"9\" uniqueCount=\"9\">";
    // 33,000 characters of three bytes each, 99,000 bytes in one entry.
    const QByteArray longText = QString(33000, QChar(u'あ')).toUtf8();
    struct Case {
        const char* what;
        QByteArray xml;
        bool quick;
    };
    // In the first case five entries are given, the last two being an empty t and an empty si. The
    // truncated case stops with both si and sst still open.
    const Case cases[] = {
        {"plain, rich and phonetic strings",
         head + "<si><t>식비</t></si><si><r><rPr><b/></rPr><t xml:space=\"preserve\">A </t></r><r><t>B</t></r></si>"
                "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si><si><t/></si><si/></sst>",
         true},
        {"escaped entities", head + "<si><t>&lt;tag&gt; &amp; &#x3042;&#12354;</t></si><si><t>_x000D_</t></si></sst>", true},
        {"very long strings", head + "<si><t>" + longText + "</t></si></sst>", true},
        {"text outside the runs", head + "<si>stray<t>kept</t></si></sst>", true},
        {"a comment", head + "<si><t>a</t><!-- b --></si></sst>", false},
        {"mismatched tags", head + "<si><t>a</si></t></sst>", false},
        {"a truncated part", head + "<si><t>a</t>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept apart from the lists compared below, as a declined scan may have filled part of it.
        QList<QString> probe;
        EXPECT_EQ(xlsx::scanSharedStrings(c.xml, probe), c.quick);
        QString quickError;
        QString fullError;
        QList<QString> quick;
        QList<QString> full;
        // Each parse has its own try block, so a fault in the first does not skip the second.
        try {
            quick = xlsx::parseSharedStrings(c.xml);
        } catch (const Error& error) {
            quickError = error.message();
        }
        try {
            full = xlsx::parseSharedStringsWithXmlReader(c.xml);
        } catch (const Error& error) {
            fullError = error.message();
        }
        // A throwing parse never reaches its assignment, so a failed side stays an empty list and
        // the message comparison below decides those cases.
        EXPECT_EQ(quick, full);
        EXPECT_EQ(quickError, fullError);
    }
}

// A workbook read with a progress: the share grows to 1000, and a read
// cancelled on the way stops with the cancellation, whichever sheet it is on.
TEST(XlsxSheetScanTest, AReadTellsItsProgressAndStopsWhenCancelled) {
    test::XlsxTestWorkbook writer;
    for (const QString& name : {QStringLiteral("one"), QStringLiteral("two")}) {
        writer.sheet(name);
        // Enough rows for several progress reports in a read. The texts repeat with a period of
        // seven, so each sheet has only seven different strings.
        for (int row = 0; row < 3000; ++row) writer.number(row, 0, row).text(row, 1, QStringLiteral("가게 %1").arg(row % 7));
    }
    const QByteArray bytes = writer.bytes();

    QList<int> shares;
    XlsxReadProgress watched;
    // Appends to a local list by reference, so the list has to outlive the read.
    watched.report = [&shares](int permille) { shares.append(permille); };
    const Result<XlsxWorkbook> read = XlsxReader::read(bytes, {}, watched);
    ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
    // Index 1 is the second sheet, which shows that the read went past the first one and kept
    // every row.
    EXPECT_EQ(read.value().sheets.at(1).rows.size(), 3000);
    // With fewer reports the order check below would prove little.
    ASSERT_GE(shares.size(), 4);
    // Equal neighbours pass: the share may stand still but not fall.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.last(), 1000);

    // Zero cancels at the first report, whatever its value; the other two let part of the work
    // happen first.
    for (const int stopAt : {0, 200, 700}) {
        SCOPED_TRACE(stopAt);
        // Declared inside the loop so each read starts uncancelled. The reader is given its
        // address, so it must live until the read returns.
        std::atomic<bool> cancelled = false;
        XlsxReadProgress cancelling;
        cancelling.cancelled = &cancelled;
        // The flag is raised from within a report, so the reader has to look at it again
        // afterwards in order to stop.
        cancelling.report = [&cancelled, stopAt](int permille) {
            if (permille >= stopAt) cancelled = true;
        };
        const Result<XlsxWorkbook> stopped = XlsxReader::read(bytes, {}, cancelling);
        ASSERT_TRUE(stopped.isFailure());
        // Tells a cancellation from any other failure, which would also satisfy the check above.
        EXPECT_EQ(stopped.message(), QString::fromUtf8(kXlsxReadCancelledMessage));
    }
}

}  // namespace
}  // namespace quillet
