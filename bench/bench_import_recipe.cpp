// The smart import's reading of a heavy user's workbook, each beside the same
// work done the plainest way in this program, with the ratio:
// - the probe of a 50,000-row, 12-column workbook, against the probe of its
//   first 300 rows: the probe reads a bounded part, so the two should match
//   (goal <= 1.1x, and under 16 ms);
// - a recipe run over 5,000 rows, against a bare loop that reads the same
//   cells through the same cell parsers (goal <= 1.5x).
#include "bench_support.h"
#include "features/spreadsheet/domain/import_cell_parsers.h"
#include "features/spreadsheet/domain/recipe_executor.h"
#include "features/spreadsheet/domain/workbook_probe.h"
#include "platform/xlsx/xlsx_cell_text.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quillet;

namespace {

constexpr int kBenchColumns = 12;

// A bank export: header, then date, amount, type, store, category and seven memo-like columns.
XlsxWorkbook benchWorkbook(int dataRows) {
    static const QStringList categories{"식비", "교통", "쇼핑", "카페", "의료", "통신"};
    XlsxSheet sheet;
    sheet.name = QStringLiteral("거래내역");
    XlsxRow header;
    for (int c = 0; c < kBenchColumns; ++c) header.cells.append({c, XlsxCell::ofText(QStringLiteral("열%1").arg(c))});
    sheet.rows.append(header);
    for (int i = 0; i < dataRows; ++i) {
        XlsxRow row;
        row.index = i + 1;
        row.cells.append({0, XlsxCell::ofText(QStringLiteral("2025-%1-%2").arg(i % 12 + 1).arg(i % 28 + 1))});
        row.cells.append({1, XlsxCell::ofNumber(i % 2 ? 1000 + i : -(500 + i))});
        row.cells.append({2, XlsxCell::ofText(i % 2 ? QStringLiteral("입금") : QStringLiteral("출금"))});
        row.cells.append({3, XlsxCell::ofText(QStringLiteral("가게 %1").arg(i % 300))});
        row.cells.append({4, XlsxCell::ofText(categories[i % categories.size()])});
        for (int c = 5; c < kBenchColumns; ++c) row.cells.append({c, XlsxCell::ofText(QStringLiteral("메모 %1").arg(i))});
        sheet.rows.append(row);
    }
    sheet.columnCount = kBenchColumns;
    XlsxWorkbook workbook;
    workbook.sheets.append(sheet);
    return workbook;
}

ImportRecipe benchRecipe() {
    ImportRecipe recipe;
    recipe.sheet = QStringLiteral("거래내역");
    recipe.headerRow = 0;
    recipe.dataStartRow = 1;
    recipe.columns = {0, 1, 3, 4, 5};
    recipe.entryType = {RecipeEntryTypeMode::column, 2, {QStringLiteral("입금")}, {QStringLiteral("출금")}};
    return recipe;
}

// The same cells the run reads, through the same parsers, with no rules around them.
double bareRead(const XlsxSheet& sheet, int rows) {
    double sum = 0;
    for (int i = 1; i <= rows && i < sheet.rows.size(); ++i) {
        const XlsxRow& row = sheet.rows[i];
        if (const auto date = ImportCellParsers::parseDate(row.cell(0))) sum += date->day();
        sum += ImportCellParsers::parseAmount(row.cell(1));
        sum += xlsxCellText(row.cell(2)).trimmed().toLower().size();
        for (int c : {3, 4, 5}) sum += xlsxCellText(row.cell(c)).trimmed().size();
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = bench::intOption(argc, argv, "--rows", 50000);
    const XlsxWorkbook whole = benchWorkbook(rows);
    const XlsxWorkbook head = benchWorkbook(299);  // rows 0 to 299: all the probe may look at
    std::printf("%d data rows, %d columns\n\n", rows, kBenchColumns);

    qsizetype sampleSize = 0;
    const double probeWhole = bench::microsPerRun(50, [&] { sampleSize += WorkbookProbe::probe(whole).sample.size(); });
    const double probeHead = bench::microsPerRun(50, [&] { sampleSize += WorkbookProbe::probe(head).sample.size(); });
    bench::reportRatio("probe of the whole workbook", probeWhole, "probe of its first 300 rows", probeHead, 1.1);
    std::printf("probe: %.2f ms (goal < 16 ms), sample of %lld characters\n\n", probeWhole / 1000.0,
                static_cast<long long>(WorkbookProbe::probe(whole).sample.size()));

    const ImportRecipe recipe = benchRecipe();
    qsizetype entries = 0;
    double bareSum = 0;
    const double run = bench::microsPerRun(5, [&] { entries += RecipeExecutor::execute(whole, recipe).entries.size(); });
    const double bare = bench::microsPerRun(5, [&] { bareSum += bareRead(whole.sheets[0], RecipeExecutor::maxRows); });
    bench::reportRatio("recipe run over 5,000 rows", run, "bare parser loop over the same cells", bare, 1.5);
    std::printf("(%lld entries, %lld, %.0f)\n", static_cast<long long>(entries), static_cast<long long>(sampleSize), bareSum);
    bench::ratios().print();
    return 0;
}
