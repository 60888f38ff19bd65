#include "features/expense_search/data/expense_export_workbook.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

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

// At most the cell limit, never splitting a surrogate pair.
QByteArray cellText(const QString& text) {
    if (text.size() <= kXlsxCellTextLimit) return text.toUtf8();
    int length = kXlsxCellTextLimit;
    if (text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length).toUtf8();
}

// Shown after "Export failed: ", in the language of the export.
QString exportFileNotCreated(AppLanguage language) {
    return pick(language, "파일 생성 실패", "ファイルを作成できませんでした", "the file could not be created");
}

Failure writerFailure(AppLanguage language, lxw_error error) {
    return Failure(exportFileNotCreated(language) + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(error)));
}

}  // namespace

QString expenseExportFileName(const QDateTime& localTime) {
    return QStringLiteral("expense_export_") + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

Result<QByteArray> buildExpenseExportWorkbook(const QList<Expense>& expenses, const QHash<QString, QString>& categoryNames,
                                              const ExpenseExportOptions& options) {
    // The writer has no memory output: it writes into a folder of our own.
    QTemporaryDir folder;
    if (!folder.isValid()) return Failure(exportFileNotCreated(options.language));
    const QByteArray path = folder.filePath(QStringLiteral("export.xlsx")).toUtf8();
    const QByteArray tempFolder = folder.path().toUtf8();
    lxw_workbook_options workbookOptions{};
    workbookOptions.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
    workbookOptions.tmpdir = const_cast<char*>(tempFolder.constData());
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &workbookOptions);
    if (!workbook) return Failure(exportFileNotCreated(options.language));
    const QByteArray sheetName = pick(options.language, "지출내역", "支出一覧", "Expenses").toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());

    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_font_color(header, 0xFFFFFF);
    format_set_bg_color(header, 0x4472C4);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_align(header, LXW_ALIGN_CENTER);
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
        worksheet_write_string(sheet, row, 2, cellText(categoryNames.value(expense.categoryId, other)).constData(), nullptr);
        worksheet_write_string(sheet, row, 3, cellText(expense.store).constData(), nullptr);
        worksheet_write_string(sheet, row, 4, cellText(expense.memo.value_or(QString())).constData(), nullptr);
        ++row;
    }
    const double widths[] = {18, 12, 12, 20, 25};
    for (int column = 0; column < 5; ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths[column], nullptr);

    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) return writerFailure(options.language, closed);
    QFile written(QString::fromUtf8(path));
    if (!written.open(QIODevice::ReadOnly)) return Failure(exportFileNotCreated(options.language));
    QByteArray bytes = written.readAll();
    if (bytes.isEmpty()) return Failure(exportFileNotCreated(options.language));
    return Success<QByteArray>{std::move(bytes)};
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
