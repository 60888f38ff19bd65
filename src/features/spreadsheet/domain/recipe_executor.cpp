/*
 * Sorts the rows of one sheet into entries, reported skips and a count of ignored rows. execute
 * picks the sheet by exact name, limits the range of rows, then walks the row numbers and the
 * stored rows side by side. Each row in that range ends in exactly one of the three groups, and
 * the first check that stops it decides which: date, then amount text, then entry type and sign.
 * shapeOf supplies the sheet sizes that a recipe is checked against beforehand.
 */
#include "features/spreadsheet/domain/recipe_executor.h"

#include "features/spreadsheet/domain/import_cell_parsers.h"
#include "platform/xlsx/xlsx_cell_text.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// The year 2000 itself still passes: 2000-01-01 is kept and 1999-12-31 is skipped as too old.
constexpr int kRecipeOldestYear = 2000;

// Values are folded the same way as the cell text they are compared with, so " Income " in a
// recipe matches "INCOME" in a cell.
QSet<QString> recipeValueSet(const QStringList& values) {
    QSet<QString> set;
    set.reserve(values.size());
    for (const QString& value : values) set.insert(value.trimmed().toLower());
    return set;
}

// An absent column and a blank cell both give an empty string, so callers need not tell them
// apart.
QString recipeCellText(const XlsxRow& row, const std::optional<int>& column) {
    return column ? xlsxCellText(row.cell(*column)).trimmed() : QString();
}

// Decides whether an unreadable date is worth a report: "12 units" counts as a failed date,
// "Total" as a row to pass over. Only the digits 0 to 9 count.
bool recipeStartsWithDigit(const QString& text) {
    return !text.isEmpty() && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}

}  // namespace

RecipeSheetShapes RecipeExecutor::shapeOf(const XlsxWorkbook& workbook) {
    RecipeSheetShapes shapes;
    for (const XlsxSheet& sheet : workbook.sheets)
        shapes.insert(sheet.name, RecipeSheetShape{sheet.columnCount, sheet.usedRowCount()});
    return shapes;
}

RecipeParseResult RecipeExecutor::execute(const XlsxWorkbook& workbook, const ImportRecipe& recipe) {
    RecipeParseResult result;
    const auto sheet = std::find_if(workbook.sheets.cbegin(), workbook.sheets.cend(),
                                    [&](const XlsxSheet& candidate) { return candidate.name == recipe.sheet; });
    if (sheet == workbook.sheets.cend()) return result;

    // Rows below 0 do not exist; the checks refuse such a recipe anyway.
    const int first = std::max(recipe.dataStartRow, 0);
    // The sum is taken in 64 bits because a large dataStartRow plus maxRows could overflow an int.
    // With dataStartRow 3 and 10000 used rows the end is 5003, exclusive; with 40 used rows it is
    // 40.
    const int end = int(std::min<qint64>(qint64(recipe.dataStartRow) + maxRows, sheet->usedRowCount()));
    if (first >= end) return result;

    const QSet<QString> incomeValues = recipeValueSet(recipe.entryType.incomeValues);
    const QSet<QString> expenseValues = recipeValueSet(recipe.entryType.expenseValues);
    const RecipeColumns& columns = recipe.columns;
    const auto skip = [&](int rowIndex, RecipeRowSkipReason reason) { result.skipped.append({rowIndex, reason}); };

    // Only rows that hold a value are stored; the others count as empty rows.
    auto stored = std::lower_bound(sheet->rows.cbegin(), sheet->rows.cend(), first,
                                   [](const XlsxRow& row, int index) { return row.index < index; });
    // Relies on the stored rows being in ascending index order. If rows 3 and 5 are stored, index
    // 4 finds the cursor already at 5 and counts as ignored.
    for (int rowIndex = first; rowIndex < end; ++rowIndex) {
        if (stored == sheet->rows.cend() || stored->index != rowIndex || !stored->hasValues()) {
            ++result.ignoredRows;
            continue;
        }
        // The cursor moves on before the checks, so each continue below leaves it at the next
        // stored row.
        const XlsxRow& row = *stored++;

        const XlsxCell& dateCell = row.cell(columns.date);
        const QString dateText = xlsxCellText(dateCell).trimmed();
        if (dateText.isEmpty()) {
            ++result.ignoredRows;
            continue;
        }
        const std::optional<QDate> date = ImportCellParsers::parseDate(dateCell);
        if (!date) {
            if (recipeStartsWithDigit(dateText)) skip(rowIndex, RecipeRowSkipReason::invalidDateFormat);
            else ++result.ignoredRows;
            continue;
        }
        if (date->year() < kRecipeOldestYear) {
            skip(rowIndex, RecipeRowSkipReason::dateTooOld);
            continue;
        }

        const XlsxCell& amountCell = row.cell(columns.amount);
        // Tested before parsing, so that a row with a date but no amount is ignored and not
        // reported as an invalid amount.
        if (xlsxCellText(amountCell).trimmed().isEmpty()) {
            ++result.ignoredRows;
            continue;
        }
        double amount = ImportCellParsers::parseAmount(amountCell);
        bool isIncome = false;
        switch (recipe.entryType.mode) {
        case RecipeEntryTypeMode::allExpense:
            if (amount <= 0) {
                skip(rowIndex, RecipeRowSkipReason::invalidAmount);
                continue;
            }
            break;
        case RecipeEntryTypeMode::column: {
            // A text found in both lists counts as income, since that list is asked first. The
            // type is also judged before the amount, so a row with both wrong reports the unknown
            // type.
            const QString type = recipeCellText(row, recipe.entryType.column).toLower();
            if (incomeValues.contains(type)) {
                isIncome = true;
            } else if (!expenseValues.contains(type)) {
                skip(rowIndex, RecipeRowSkipReason::unknownEntryType);
                continue;
            }
            if (amount <= 0) {
                skip(rowIndex, RecipeRowSkipReason::invalidAmount);
                continue;
            }
            break;
        }
        case RecipeEntryTypeMode::signedAmount:
            if (amount == 0) {
                skip(rowIndex, RecipeRowSkipReason::invalidAmount);
                continue;
            }
            // The sign becomes the type and the entry keeps the magnitude: -1200 is an expense of
            // 1200, 1200 an income of 1200.
            isIncome = amount > 0;
            amount = std::abs(amount);
            break;
        }

        result.entries.append(RecipeEntry{rowIndex, *date, amount, recipeCellText(row, columns.store),
                                          recipeCellText(row, columns.category), recipeCellText(row, columns.memo),
                                          isIncome});
    }
    return result;
}

}  // namespace quillet
