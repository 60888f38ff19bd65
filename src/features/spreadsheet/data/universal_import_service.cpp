#include "features/spreadsheet/data/universal_import_service.h"

#include "base/error.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace quillet {

namespace {

void writeRow(lxw_worksheet* sheet, int row, const QStringList& cells, lxw_format* format) {
    for (int column = 0; column < cells.size(); ++column) {
        const QByteArray text = cells[column].toUtf8();
        bool isNumber = false;
        const double number = cells[column].toDouble(&isNumber);
        // Amounts go in as numbers, as a user would type them.
        if (column == 1 && isNumber)
            worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), number, format);
        else
            worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), text.constData(), format);
    }
}

lxw_worksheet* addSheet(lxw_workbook* workbook, const QString& name) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
    if (!sheet) throw Error(QStringLiteral("Cannot add the sheet ") + name);
    return sheet;
}

}  // namespace

QByteArray UniversalImportService::generateTemplateBytes(const ImportLocalizedStrings& strings) const {
    QTemporaryDir folder;
    if (!folder.isValid()) throw Error(QStringLiteral("No temporary folder for the template"));
    const QString path = folder.filePath(QStringLiteral("template.xlsx"));
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook) throw Error(QStringLiteral("Cannot create the template workbook"));
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    lxw_format* example = workbook_add_format(workbook);
    format_set_bg_color(example, 0xFFF59D);
    format_set_pattern(example, LXW_PATTERN_SOLID);

    lxw_worksheet* expenses = addSheet(workbook, strings.expenseSheetName);
    worksheet_set_column(expenses, 0, 4, 18, nullptr);
    writeRow(expenses, 0, strings.expenseColumns, header);
    writeRow(expenses, 1, strings.expenseExamples[0], example);
    writeRow(expenses, 2, strings.expenseExamples[1], example);

    lxw_worksheet* incomes = addSheet(workbook, strings.incomeSheetName);
    worksheet_set_column(incomes, 0, 4, 18, nullptr);
    writeRow(incomes, 0, strings.incomeColumns, header);
    writeRow(incomes, 1, strings.incomeExample, nullptr);

    lxw_worksheet* guide = addSheet(workbook, strings.guideSheetName);
    worksheet_set_column(guide, 0, 0, 90, nullptr);
    for (int row = 0; row < strings.guideLines.size(); ++row)
        writeRow(guide, row, {strings.guideLines[row]}, nullptr);

    if (workbook_close(workbook) != LXW_NO_ERROR) throw Error(QStringLiteral("Cannot write the template workbook"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Cannot read the template workbook back"));
    return file.readAll();
}

}  // namespace quillet
