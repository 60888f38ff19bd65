/*
 * Picks the expense and income sheets out of a decoded workbook and turns their rows into records
 * of plain text. Sheet names are matched against fixed Korean, Japanese and English names plus the
 * caller's own, so a workbook made in another of these languages still reads. The amount decides
 * whether a row is kept; dates and categories pass through unchecked, as the grid judges them
 * later.
 */
#include "features/bulk_entry/domain/bulk_workbook_parser.h"

#include "features/bulk_entry/domain/bulk_amount.h"

#include <QSet>

#include <algorithm>

namespace quillet {

namespace {

const QSet<QString>& fixedExpenseNames() {
    static const QSet<QString> names{QStringLiteral("지출내역"), QStringLiteral("支出一覧"), QStringLiteral("Expenses")};
    return names;
}
const QSet<QString>& fixedIncomeNames() {
    static const QSet<QString> names{QStringLiteral("수입내역"), QStringLiteral("収入一覧"), QStringLiteral("Income")};
    return names;
}
const QSet<QString>& fixedGuideNames() {
    static const QSet<QString> names{QStringLiteral("사용안내"), QStringLiteral("使い方ガイド"), QStringLiteral("Guide"),
                                     QStringLiteral("카테고리 목록")};
    return names;
}

QSet<QString> withName(const QSet<QString>& fixed, const QString& name) {
    QSet<QString> names = fixed;
    // An empty name is left out, or a sheet without a name would match it.
    if (!name.isEmpty()) names.insert(name);
    return names;
}

// The amount cell as the grid writes it: a number cell's value, a text
// cell read by the amount rule; empty when it holds no digit.
QString recordAmount(const XlsxCell& cell) {
    const QString text = cell.kind == XlsxCell::Kind::text ? normalizedBulkAmountText(cell.text) : bulkCellText(cell);
    // Only ASCII digits count. A text without one comes back empty, which makes parseSheetRecords
    // drop the row.
    const bool hasDigit = std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return hasDigit ? text : QString();
}

}  // namespace

QString bulkCellText(const XlsxCell& cell) {
    switch (cell.kind) {
        case XlsxCell::Kind::empty:
        case XlsxCell::Kind::error: return {};
        case XlsxCell::Kind::text: return cell.text.trimmed();
        case XlsxCell::Kind::number: return shortestDecimalText(cell.number);
        case XlsxCell::Kind::boolean: return cell.boolean ? QStringLiteral("true") : QStringLiteral("false");
        case XlsxCell::Kind::date:
        case XlsxCell::Kind::dateTime: return cell.dateTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
        case XlsxCell::Kind::time: return cell.time.toString(QStringLiteral("HH:mm:ss"));
    }
    return {};
}

QList<BulkRecord> parseSheetRecords(const XlsxSheet* sheet, bool isIncome) {
    QList<BulkRecord> records;
    if (!sheet || sheet->usedRowCount() < 2) return records;
    for (const XlsxRow& row : sheet->rows) {
        if (row.index == 0 || !row.hasValues()) continue;  // the header row
        const QString amount = recordAmount(row.cell(1));
        if (amount.isEmpty()) continue;
        // The fields of BulkRecord run amount, category, date, isIncome, memo, store, so the cells
        // are taken in the order B, C, A, E, D.
        records.append({amount, bulkCellText(row.cell(2)), bulkCellText(row.cell(0)), isIncome, bulkCellText(row.cell(4)),
                        bulkCellText(row.cell(3))});
    }
    return records;
}

BulkWorkbookContent parseBulkWorkbook(const XlsxWorkbook& workbook, const BulkSheetNames& names) {
    const QSet<QString> expenseNames = withName(fixedExpenseNames(), names.expense);
    const QSet<QString> incomeNames = withName(fixedIncomeNames(), names.income);
    const QSet<QString> guideNames = withName(fixedGuideNames(), names.guide);

    const XlsxSheet* expenseSheet = nullptr;
    const XlsxSheet* incomeSheet = nullptr;
    for (const XlsxSheet& sheet : workbook.sheets) {
        // The first match wins. A second sheet with a matching name is not read and counts as
        // skipped below if it has data.
        if (!expenseSheet && expenseNames.contains(sheet.name)) expenseSheet = &sheet;
        if (!incomeSheet && incomeNames.contains(sheet.name)) incomeSheet = &sheet;
    }
    // A workbook whose only sheet is named "Sheet1" is thus read as expenses. Income has no such
    // fallback: without a matching name there are no income records.
    if (!expenseSheet) {
        for (const XlsxSheet& sheet : workbook.sheets) {
            if (!incomeNames.contains(sheet.name) && !guideNames.contains(sheet.name)) {
                expenseSheet = &sheet;
                break;
            }
        }
    }

    BulkWorkbookContent content;
    for (const XlsxSheet& sheet : workbook.sheets) {
        if (&sheet == expenseSheet || &sheet == incomeSheet || guideNames.contains(sheet.name)) continue;
        // A sheet with at most one used row has nothing below a header, so it is not reported as
        // skipped.
        if (sheet.usedRowCount() >= 2) ++content.skippedSheetCount;
    }
    content.records = parseSheetRecords(expenseSheet, false) + parseSheetRecords(incomeSheet, true);
    return content;
}

}  // namespace quillet
