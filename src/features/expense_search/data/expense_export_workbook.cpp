#include "features/expense_search/data/expense_export_workbook.h"

#include <QSaveFile>

#include <xlsxwriter.h>

#include <cmath>

namespace quillet {

namespace {

QString pick(AppLanguage language, const char* ko, const char* ja, const char* en) {
    switch (language) {
        case AppLanguage::Korean: return QString::fromUtf8(ko);
        case AppLanguage::Japanese: return QString::fromUtf8(ja);
        case AppLanguage::English: break;
    }
    return QString::fromUtf8(en);
}

// Shown after "Export failed: ", in the language of the export.
QString exportFileNotCreated(AppLanguage language) {
    return pick(language, "파일 생성 실패", "ファイルを作成できませんでした", "the file could not be created");
}

}  // namespace

QString expenseExportFileName(const QDateTime& localTime) {
    return QStringLiteral("expense_export_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

Result<QByteArray> buildExpenseExportWorkbook(const QList<Expense>& expenses, const QHash<QString, QString>& categoryNames,
                                              const ExpenseExportOptions& options) {
    XlsxWorkbookWriter writer(options.constantMemory);
    if (!writer.isOpen()) return Failure(exportFileNotCreated(options.language));
    lxw_workbook* workbook = writer.workbook();
    const QByteArray sheetName = pick(options.language, "지출내역", "支出一覧", "Expenses").toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());

    lxw_format* header = writer.addHeaderFormat();
    lxw_format* cents = nullptr;
    if (options.withCents) {
        cents = workbook_add_format(workbook);
        format_set_num_format(cents, "0.00");
    }

    const QString headers[] = {pick(options.language, "날짜", "日付", "Date"), pick(options.language, "금액", "金額", "Amount"),
                               pick(options.language, "카테고리", "カテゴリー", "Category"),
                               pick(options.language, "사용처", "利用先", "Store"), pick(options.language, "메모", "メモ", "Memo")};
    for (int column = 0; column < 5; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), headers[column].toUtf8().constData(), header);

    const QString other = pick(options.language, "기타", "その他", "Other");
    lxw_row_t row = 1;
    for (const Expense& expense : expenses) {
        const QString when = QDateTime::fromMSecsSinceEpoch(expense.date).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        worksheet_write_string(sheet, row, 0, when.toUtf8().constData(), nullptr);
        if (options.withCents) worksheet_write_number(sheet, row, 1, std::round(expense.amount * 100) / 100, cents);
        else worksheet_write_number(sheet, row, 1, std::trunc(expense.amount), nullptr);
        const QByteArray texts[] = {XlsxWorkbookWriter::cellText(categoryNames.value(expense.categoryId, other)),
                                    XlsxWorkbookWriter::cellText(expense.store),
                                    XlsxWorkbookWriter::cellText(expense.memo.value_or(QString()))};
        for (int column = 2; column < 5; ++column)
            worksheet_write_string(sheet, row, lxw_col_t(column), texts[column - 2].constData(), nullptr);
        ++row;
    }
    const double widths[] = {18, 12, 12, 20, 25};
    for (int column = 0; column < 5; ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths[column], nullptr);

    Result<QByteArray> bytes = writer.finish();
    if (bytes.isFailure()) return Failure(exportFileNotCreated(options.language) + QStringLiteral(": ") + bytes.message());
    return bytes;
}

Result<void> saveExportFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Failure(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Failure(error);
    }
    if (!file.commit()) return Failure(file.errorString());
    return Success<void>{};
}

}  // namespace quillet
