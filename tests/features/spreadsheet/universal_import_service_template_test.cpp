/*
 * Builds the import template workbook and checks it by reading the bytes back, both as parsed
 * cells and as raw sheet and style XML. Each fixture test first stores categories, then calls
 * generate, which prepares the texts for one language and waits for the service to deliver the
 * bytes. The expected texts are compared exactly, so a change of wording in the product must be
 * repeated here. Styles are followed by index, from a cell to its format and from there to a font
 * or fill. The last test needs no workbook and checks the localized texts alone.
 */
#include "features/spreadsheet/data/universal_import_service.h"
#include "features/spreadsheet/domain/import_localized_strings.h"
#include "base/error.h"
#include "features/spreadsheet/spreadsheet_test_fixture.h"
#include "l10n/app_localizations.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QRegularExpression>

namespace quillet::test {
namespace {

// Adds template generation and small text-based XML lookups to the spreadsheet fixture. The
// lookups search for literal tags instead of parsing, so they depend on how the writer lays out
// its elements and attributes.
class ImportTemplateTest : public SpreadsheetTest {
protected:
    // The names passed here go into the localized texts, such as the category lines of the guide.
    // They are separate from the categories stored in the database, so a test that wants both to
    // agree must set both.
    QByteArray generate(QLocale::Language language, const QStringList& expenseNames = {},
                        const QStringList& incomeNames = {}) {
        ImportLocalizedStrings strings =
            buildImportLocalizedStrings(lookupAppLocalizations(QLocale(language)), expenseNames, incomeNames);
        const UniversalImportService service = UniversalImportService::forPersonalLedger(container);
        // The wait happens inside the return statement, so the local service outlives the task it
        // started. An error raised by the task comes out of this call, which the temporary folder
        // test relies on.
        return awaitTask(service.generateTemplateBytes(std::move(strings)));
    }
    // The style index of a cell ("A1") in a sheet's XML.
    static int styleOf(const QString& sheetXml, const QString& cell) {
        // The leading space keeps the pattern from matching a longer attribute name that merely
        // ends in s.
        static const QRegularExpression attribute(QStringLiteral(" s=\"(\\d+)\""));
        const int at = sheetXml.indexOf(QStringLiteral("<c r=\"") + cell + QLatin1Char('"'));
        // A missing cell gives -1, while a cell without a style attribute gives 0, the default
        // format. With -1, the callers' formats.value() returns an empty string, so their positive
        // checks fail instead of reading another cell's format.
        if (at < 0) return -1;
        const QString element = sheetXml.mid(at, sheetXml.indexOf(QLatin1Char('>'), at) - at);
        const QRegularExpressionMatch match = attribute.match(element);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }
    // The cellXfs entries of styles.xml, one element text each.
    static QStringList cellFormats(const QString& stylesXml) {
        const int start = stylesXml.indexOf(QStringLiteral("<cellXfs"));
        const QString block = stylesXml.mid(start, stylesXml.indexOf(QStringLiteral("</cellXfs>"), start) - start);
        QStringList formats = block.split(QStringLiteral("<xf "));
        // The first piece is the opening cellXfs tag, not a format. Once it is gone, list position
        // n is the format that a cell with s="n" refers to.
        formats.removeFirst();
        return formats;
    }
    // Returns the inner entries of a styles.xml collection in file order, so that a fontId or
    // fillId can be used as the list index. The space after the tag name expects an attribute
    // there and keeps "fonts" from matching a longer name.
    static QStringList blocks(const QString& stylesXml, const QString& tag, const QString& inner) {
        const int start = stylesXml.indexOf(QLatin1Char('<') + tag + QLatin1Char(' '));
        const QString block = stylesXml.mid(start, stylesXml.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), start) - start);
        // Splits on the bare tag, for example <font>. An entry written with attributes would not
        // start a new piece, and the positions after it would no longer match their ids.
        QStringList parts = block.split(QLatin1Char('<') + inner + QLatin1Char('>'));
        parts.removeFirst();
        return parts;
    }
};

// Expected guide sheet, one array element per row, sixteen in total. Empty strings stand for blank
// rows and must stay, because the comparison goes by row number. The names in the two category
// lines are those the test passes to generate, joined with " / ".
const char* const kKoreanGuide[] = {
    "=== 사용 안내 ===",
    "",
    "1. \"지출내역\" 시트의 노란색 예시 데이터를 삭제하세요",
    "2. 본인의 지출 데이터를 입력하세요",
    "",
    "[필수] 날짜: YYYY-MM-DD 또는 YYYY.MM.DD 또는 YYYY/MM/DD",
    "[필수] 금액: 숫자만 입력 (예: 15000)",
    "[선택] 카테고리: 식비 / 카페 / 교통",
    "         (생략하면 \"기타\"로 저장됩니다)",
    "[선택] 사용처: 생략하면 카테고리명으로 저장됩니다",
    "[선택] 메모: 생략 가능",
    "",
    "수입은 '수입내역' 시트에 입력하세요 (형식 동일: 날짜/금액/카테고리/수입처/메모)",
    "수입 카테고리: 급여 / 용돈 (목록에 없는 이름은 미분류로 저장)",
    "",
    "3. 파일을 저장하고 앱에서 \"데이터 가져오기\"를 선택하세요",
};
const char* const kJapaneseGuide[] = {
    "=== 使い方ガイド ===",
    "",
    "1. 「支出一覧」シートの黄色い例データを削除してください",
    "2. ご自身の支出データを入力してください",
    "",
    "[必須] 日付: YYYY-MM-DD または YYYY.MM.DD または YYYY/MM/DD",
    "[必須] 金額: 数字のみ入力 (例: 15000)",
    "[任意] カテゴリー: 食費 / カフェ / 交通",
    "         (省略すると「その他」で保存されます)",
    "[任意] 利用先: 省略するとカテゴリー名で保存されます",
    "[任意] メモ: 省略可能",
    "",
    "収入は「収入一覧」シートに入力してください（形式は同じ: 日付/金額/カテゴリ/収入源/メモ）",
    "収入カテゴリ: 給与 / お小遣い（リストにない名前は未分類として保存）",
    "",
    "3. ファイルを保存してアプリで「データインポート」を選択してください",
};
const char* const kEnglishGuide[] = {
    "=== Usage Guide ===",
    "",
    "1. Delete the yellow example data in the \"Expenses\" sheet",
    "2. Enter your expense data",
    "",
    "[Required] Date: YYYY-MM-DD or YYYY.MM.DD or YYYY/MM/DD",
    "[Required] Amount: Numbers only (e.g., 15000)",
    "[Optional] Category: Food / Cafe / Transport",
    "         (Left blank defaults to \"Other\")",
    "[Optional] Store: Left blank defaults to category name",
    "[Optional] Memo: Can be left blank",
    "",
    "Enter income in the 'Income' sheet (same format: date/amount/category/source/memo)",
    "Income categories: Salary / Allowance (unlisted names are saved as uncategorized)",
    "",
    "3. Save the file and select \"Import Data\" in the app",
};

TEST_F(ImportTemplateTest, SheetsHeadersExamplesStylesAndGuideInEachLanguage) {
    struct Case {
        QLocale::Language language;
        QStringList sheets;
        QStringList expenseHeaders;
        QStringList incomeHeaders;
        QStringList categories;
        QStringList incomeCategories;
        // A plain pointer carries no length, so the loops below use a fixed 16. A guide that gains
        // or loses a line needs those loops and the row count check changed as well.
        const char* const* guide;
    };
    const Case cases[] = {
        {QLocale::Korean, {"지출내역", "수입내역", "사용안내"}, {"날짜", "금액", "카테고리", "사용처", "메모"},
         {"날짜", "금액", "카테고리", "수입처", "메모"}, {"식비", "카페", "교통"}, {"급여", "용돈"}, kKoreanGuide},
        {QLocale::Japanese, {"支出一覧", "収入一覧", "使い方ガイド"}, {"日付", "金額", "カテゴリー", "利用先", "メモ"},
         {"日付", "金額", "カテゴリー", "収入源", "メモ"}, {"食費", "カフェ", "交通"}, {"給与", "お小遣い"}, kJapaneseGuide},
        {QLocale::English, {"Expenses", "Income", "Guide"}, {"Date", "Amount", "Category", "Store", "Memo"},
         {"Date", "Amount", "Category", "Source", "Memo"}, {"Food", "Cafe", "Transport"}, {"Salary", "Allowance"},
         kEnglishGuide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheets[0].toStdString());
        // The fourth category, x, is stored but not handed to generate. It appears nowhere in the
        // expected rows or guide, since the template has three example expenses.
        setCategories({{"food", c.categories[0]}, {"cafe", c.categories[1]}, {"transport", c.categories[2]}, {"other", "x"}});
        setIncomeCategories(c.incomeCategories);
        const QByteArray bytes = generate(c.language, c.categories, c.incomeCategories);
        const XlsxWorkbook workbook = readBack(bytes);
        // Stops the test on a mismatch, because the sheets are indexed without a bounds check from
        // here on.
        ASSERT_EQ(sheetNames(workbook), c.sheets);

        const XlsxSheet& expenses = workbook.sheets[0];
        EXPECT_EQ(rowTexts(expenses, 0), c.expenseHeaders);
        // Example row n uses category n, counted from the top. Store and memo are expected as
        // empty texts.
        EXPECT_EQ(rowTexts(expenses, 1), QStringList({"2025-01-15", "15000", c.categories[0], "", ""}));
        EXPECT_EQ(rowTexts(expenses, 2), QStringList({"2025-01-14", "3500", c.categories[1], "", ""}));
        EXPECT_EQ(rowTexts(expenses, 3), QStringList({"2025-01-14", "45000", c.categories[2], "", ""}));
        // One header and three examples; a stray styled or empty row further down would be noticed
        // here.
        EXPECT_EQ(expenses.usedRowCount(), 4);
        // Dates and amounts must be text cells too, so "2025-01-15" and "15000" stay as typed
        // instead of becoming a date serial or a number.
        for (const XlsxRow& row : expenses.rows)
            for (const auto& [column, cell] : row.cells) EXPECT_EQ(cell.kind, XlsxCell::Kind::text) << row.index << "," << column;
        const XlsxSheet& incomes = workbook.sheets[1];
        EXPECT_EQ(rowTexts(incomes, 0), c.incomeHeaders);
        EXPECT_EQ(rowTexts(incomes, 1), QStringList({"2025-01-25", "3000000", c.incomeCategories[0], "", ""}));
        EXPECT_EQ(incomes.rows[1].cell(1).kind, XlsxCell::Kind::text);
        EXPECT_EQ(incomes.usedRowCount(), 2);

        // The blank guide lines are cells too, so compare row by row.
        const QString guideXml = part(bytes, "xl/worksheets/sheet3.xml");
        const XlsxSheet& guide = workbook.sheets[2];
        QStringList guideLines;
        // Reads a single column. value(0) gives an empty string when the row yields no text, so a
        // blank line cannot cause an out-of-range access.
        for (int line = 0; line < 16; ++line) guideLines << (rowTexts(guide, line, 1).value(0));
        QStringList wanted;
        for (int line = 0; line < 16; ++line) wanted << QString::fromUtf8(c.guide[line]);
        EXPECT_EQ(guideLines, wanted);
        EXPECT_EQ(guide.usedRowCount(), 16);

        // Styles: header bold white on #4472C4, centred; examples on #FFF2CC; guide wrapped.
        const QString styles = part(bytes, "xl/styles.xml");
        const QStringList formats = cellFormats(styles);
        const QStringList fonts = blocks(styles, "fonts", "font");
        const QStringList fills = blocks(styles, "fills", "fill");
        const QString sheet1 = part(bytes, "xl/worksheets/sheet1.xml");
        const QString sheet2 = part(bytes, "xl/worksheets/sheet2.xml");
        // Reads a numeric attribute from an element's text. Without a match the capture is empty
        // and toInt() gives 0, so a missing fontId or fillId is read as entry 0.
        const auto attribute = [](const QString& element, const QString& name) {
            const QRegularExpression pattern(name + QStringLiteral("=\"(\\d+)\""));
            return pattern.match(element).captured(1).toInt();
        };
        for (const QString& sheet : {sheet1, sheet2}) {
            // Follows the chain from cell A1 to its style index, then to the format, whose fontId
            // and fillId select the entries checked below.
            const QString header = formats.value(styleOf(sheet, "A1"));
            EXPECT_TRUE(header.contains("horizontal=\"center\"")) << header.toStdString();
            const QString font = fonts.value(attribute(header, "fontId"));
            EXPECT_TRUE(font.contains("<b/>") && font.contains("rgb=\"FFFFFFFF\"")) << font.toStdString();
            EXPECT_TRUE(fills.value(attribute(header, "fillId")).contains("FF4472C4"));
            // First and last column of the first example row. E2 holds an empty memo, so this also
            // shows that the colour covers cells without text.
            for (const char* cell : {"A2", "E2"}) {
                const QString example = formats.value(styleOf(sheet, cell));
                EXPECT_TRUE(fills.value(attribute(example, "fillId")).contains("FFFFF2CC")) << cell;
                EXPECT_FALSE(fonts.value(attribute(example, "fontId")).contains("<b/>"));
            }
            // The stored widths are 15, 12, 12, 18 and 20, each with 0.7109375 (182/256) added.
            // They are matched as text, so the attribute order and the decimals count too.
            EXPECT_TRUE(sheet.contains("<col min=\"1\" max=\"1\" width=\"15.7109375\" customWidth=\"1\"/>"));
            EXPECT_TRUE(sheet.contains("<col min=\"2\" max=\"2\" width=\"12.7109375\" customWidth=\"1\"/>"));
            EXPECT_TRUE(sheet.contains("<col min=\"3\" max=\"3\" width=\"12.7109375\" customWidth=\"1\"/>"));
            EXPECT_TRUE(sheet.contains("<col min=\"4\" max=\"4\" width=\"18.7109375\" customWidth=\"1\"/>"));
            EXPECT_TRUE(sheet.contains("<col min=\"5\" max=\"5\" width=\"20.7109375\" customWidth=\"1\"/>"));
        }
        // A2 is a blank guide line and A16 the last one, so wrapping has to reach blank rows and
        // the end of the text.
        EXPECT_TRUE(formats.value(styleOf(guideXml, "A2")).contains("wrapText=\"1\""));
        EXPECT_TRUE(formats.value(styleOf(guideXml, "A16")).contains("wrapText=\"1\""));
        EXPECT_TRUE(guideXml.contains("<col min=\"1\" max=\"1\" width=\"60.7109375\" customWidth=\"1\"/>"));
    }
}

// With too few categories the example rows keep their date and amount, and just the category cell
// is left empty.
TEST_F(ImportTemplateTest, FewerCategoriesLeaveTheExampleCategoriesEmpty) {
    setCategories({});
    setIncomeCategories({});
    const QByteArray none = generate(QLocale::Korean);
    const XlsxWorkbook empty = readBack(none);
    ASSERT_EQ(empty.sheets.size(), 3);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(rowTexts(empty.sheets[0], row).value(2), "") << row;
    // Shows that the row itself was written; an absent row would also have passed the empty
    // category check above.
    EXPECT_EQ(rowTexts(empty.sheets[0], 1).value(1), "15000");
    EXPECT_EQ(rowTexts(empty.sheets[1], 1), QStringList({"2025-01-25", "3000000", "", "", ""}));
    // With no names the list between the fixed parts is empty, which leaves a trailing space here
    // and two spaces before the bracket in the income line.
    EXPECT_EQ(rowTexts(empty.sheets[2], 7, 1).value(0), "[선택] 카테고리: ");
    EXPECT_EQ(rowTexts(empty.sheets[2], 13, 1).value(0), "수입 카테고리:  (목록에 없는 이름은 미분류로 저장)");

    setCategories({{"food", "식비"}, {"cafe", "카페"}});
    const XlsxWorkbook two = readBack(generate(QLocale::Korean, {"식비", "카페"}));
    EXPECT_EQ(rowTexts(two.sheets[0], 2).value(2), "카페");
    // Two names fill the first two examples, and the third row still appears without a category.
    EXPECT_EQ(rowTexts(two.sheets[0], 3), QStringList({"2025-01-14", "45000", "", "", ""}));
}

TEST_F(ImportTemplateTest, UnreadableIncomeCategoriesCountAsNone) {
    setCategories({{"food", "식비"}});
    // With the table gone, a query on it fails. The template must still be delivered with its
    // three sheets, and the income example has no category.
    db().execute(QStringLiteral("DROP TABLE income_categories"));
    const XlsxWorkbook workbook = readBack(generate(QLocale::English));
    ASSERT_EQ(workbook.sheets.size(), 3);
    EXPECT_EQ(rowTexts(workbook.sheets[1], 1).value(2), "");
}

TEST_F(ImportTemplateTest, AnUnwritableTemporaryFolderRaisesFileCreation) {
    setCategories({{"food", "식비"}});
    QFile blocker(env.folder() + "/not_a_folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The environment belongs to the whole process, so the old value is kept and put back before
    // the result is checked. Otherwise later tests would inherit the unusable folder.
    const QByteArray before = qgetenv("TMPDIR");
    // A file where the folder should be: nothing can be made inside it.
    qputenv("TMPDIR", blocker.fileName().toUtf8());
    // Stays empty if nothing is thrown, so a template that is created after all fails the
    // comparison at the end.
    QString message;
    try {
        // Japanese is chosen so that the final check also proves the error text follows the
        // requested language.
        generate(QLocale::Japanese);
    } catch (const Error& error) {
        message = error.message();
    }
    qputenv("TMPDIR", before);
    EXPECT_EQ(message, "ファイル作成失敗");
}

// Covers texts that take arguments, using empty category lists because none of these texts
// mentions a category.
TEST(ImportLocalizedStrings, TextFunctionsAnswerInTheirLanguage) {
    const auto ko = buildImportLocalizedStrings(lookupAppLocalizations(QLocale(QLocale::Korean)), {}, {});
    const auto ja = buildImportLocalizedStrings(lookupAppLocalizations(QLocale(QLocale::Japanese)), {}, {});
    const auto en = buildImportLocalizedStrings(lookupAppLocalizations(QLocale(QLocale::English)), {}, {});
    EXPECT_EQ(ko.importErrorSaveFailed(12), "12행: 저장 실패");
    EXPECT_EQ(ja.importErrorDateFormatInvalid(3), "3行目: 日付形式を認識できません（例: 2025-01-15）");
    // Four-digit numbers appear without a thousands separator: 1234, not 1,234. The 5000 row limit
    // below follows the same rule.
    EXPECT_EQ(en.importErrorAmountInvalid(1234), "Row 1234: Invalid amount");
    // The total comes first and the imported count second. English prints them the other way
    // round, so swapped arguments would show as "10 of 7".
    EXPECT_EQ(ko.importSummaryFormat(10, 7), "총 10건 중 7건 가져오기 완료");
    EXPECT_EQ(ja.importSummaryFormat(10, 7), "全10件中7件インポート完了");
    EXPECT_EQ(en.importSummaryFormat(10, 7), "Imported 7 of 10 records");
    EXPECT_EQ(en.importWarningSheetsIgnored(2), "2 data sheets were not processed. Please import them one sheet at a time");
    EXPECT_EQ(ja.importErrorTooManyRows(5000), "一度にインポートできるのは最大5000行です。ファイルを期間ごとに分けてインポートしてください");
    EXPECT_EQ(ko.importInfoDeletedSkipped(3), "삭제했던 항목 3건은 다시 가져오지 않았어요");
    EXPECT_EQ(en.importErrorGeneric("boom"), "Import failed: boom");
    EXPECT_EQ(en.importSheetIncome, "Income");
    // Index 3 is the column that differs from the expense sheet: Source here, Store there.
    EXPECT_EQ(en.importIncomeHeaders.value(3), "Source");
}

}  // namespace
}  // namespace quillet::test
