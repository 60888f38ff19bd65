/*
 * Builds the wording of the bulk-entry screen in Korean, Japanese and English. Most functions hand
 * three wordings to tr3 and return the one it picks, so a changed text has to be changed in all
 * three. Numbers and names are filled in before or after that choice: before it where the English
 * noun depends on the count, after it where one value fits all languages. Two column counts are in
 * use, as gridHeader takes table columns and columnName entry columns, which start two later.
 */
#include "features/bulk_entry/presentation/bulk_expense_texts.h"

#include "features/bulk_entry/domain/bulk_entry_saver.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"

#include <iterator>

namespace quillet::bulk_texts {

namespace {

// An English count with its noun: "1 row", "3 rows".
QString englishCount(int count, const char* one, const char* many) {
    // Only 1 takes the singular, so 0 gives "0 rows". The nouns are read as Latin-1, which suits
    // English words but not the other two languages.
    return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? one : many);
}

}  // namespace

QString title() {
    return tr3(QStringLiteral("엑셀 일괄등록"), QStringLiteral("Excelで一括登録"), QStringLiteral("Bulk import from Excel"));
}

QString hint() {
#ifdef Q_OS_MACOS
    // The shortcut is chosen when the program is built, as macOS pastes with Cmd where other
    // systems use Ctrl.
    const QString keys = QStringLiteral("Cmd+V");
#else
    const QString keys = QStringLiteral("Ctrl+V");
#endif
    // Each wording holds one %1 for the shortcut. A translation without it would lose the keys,
    // since the argument is filled in after the choice.
    return tr3(QStringLiteral("엑셀에서 복사한 데이터를 붙여넣기(%1)하거나, 파일을 가져오거나, 직접 입력하세요. 날짜 형식: "
                              "yyyy-MM-dd 또는 yyyy.MM.dd HH:mm · 수입은 행의 구분을 '수입'으로 바꾸거나 템플릿의 수입내역 시트로 "
                              "가져오세요"),
               QStringLiteral("Excelからコピーしたデータを貼り付ける(%1)か、ファイルを取り込むか、直接入力してください。日付形式: "
                              "yyyy-MM-dd または yyyy.MM.dd HH:mm · 収入は行の区分を「収入」に変えるか、テンプレートの収入一覧"
                              "シートから取り込んでください"),
               QStringLiteral("Paste data copied from Excel (%1), import a file or type it in. Date format: yyyy-MM-dd or "
                              "yyyy.MM.dd HH:mm · For an income, set the row's type to \"Income\" or import it from the "
                              "template's Income sheet"))
        .arg(keys);
}

QString templateButton() { return tr3(QStringLiteral("템플릿"), QStringLiteral("テンプレート"), QStringLiteral("Template")); }
QString importButton() { return tr3(QStringLiteral("파일 가져오기"), QStringLiteral("ファイル取り込み"), QStringLiteral("Import file")); }
QString pasteButton() { return tr3(QStringLiteral("붙여넣기"), QStringLiteral("貼り付け"), QStringLiteral("Paste")); }
QString saveButton() { return tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")); }

QString addRows(int count) {
    return tr3(QStringLiteral("%1행 추가"), QStringLiteral("%1行追加"), QStringLiteral("Add %1 rows")).arg(count);
}

QString typeName(BulkEntryType type) {
    if (type == BulkEntryType::income) return tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income"));
    return tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense"));
}

QString gridHeader(int column) {
    switch (column) {
        case 0: return QStringLiteral("#");
        case 1: return tr3(QStringLiteral("구분"), QStringLiteral("区分"), QStringLiteral("Type"));
        case 2:
        // Table column 3 becomes entry column 1, so its header is "Amount *".
        case 3: return columnName(column - 2) + QStringLiteral(" *");  // the date and the amount are required
        // The remove column, 7, becomes entry column 5, for which columnName has no name, so its
        // header stays empty.
        default: return columnName(column - 2);
    }
}

// Without options there is nothing to choose from, so the cell shows the column's own name instead
// of an invitation to choose.
QString categoryPlaceholder(bool hasOptions) {
    if (hasOptions) return tr3(QStringLiteral("선택"), QStringLiteral("選択"), QStringLiteral("Choose"));
    return tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category"));
}

QString clipboardEmpty() {
    return tr3(QStringLiteral("클립보드에 데이터가 없습니다"), QStringLiteral("クリップボードにデータがありません"),
               QStringLiteral("The clipboard holds no data"));
}
QString nothingToSave() {
    return tr3(QStringLiteral("저장할 유효한 데이터가 없습니다"), QStringLiteral("保存できる有効なデータがありません"),
               QStringLiteral("There is no valid row to save"));
}
QString categoriesUnavailable() {
    return tr3(QStringLiteral("카테고리 목록을 불러올 수 없습니다"), QStringLiteral("カテゴリー一覧を読み込めません"),
               QStringLiteral("The category list could not be loaded"));
}
QString noImportableData() {
    return tr3(QStringLiteral("유효한 데이터가 없습니다"), QStringLiteral("有効なデータがありません"),
               QStringLiteral("The file holds no valid data"));
}
QString unreadableFile() {
    return tr3(QStringLiteral("파일을 읽을 수 없습니다. 올바른 XLSX 파일인지 확인해주세요."),
               QStringLiteral("ファイルを読み込めません。正しいXLSXファイルか確認してください。"),
               QStringLiteral("The file cannot be read. Check that it is a valid XLSX file."));
}
QString templateSaved() {
    return tr3(QStringLiteral("템플릿이 저장되었습니다"), QStringLiteral("テンプレートを保存しました"), QStringLiteral("Template saved"));
}
QString templateFailed() {
    return tr3(QStringLiteral("템플릿 생성에 실패했습니다. 다시 시도해주세요."),
               QStringLiteral("テンプレートを作成できませんでした。もう一度お試しください。"),
               QStringLiteral("The template could not be made. Please try again."));
}
QString templateDialogTitle() {
    return tr3(QStringLiteral("템플릿 파일 저장"), QStringLiteral("テンプレートファイルを保存"), QStringLiteral("Save template file"));
}
QString importDialogTitle() {
    return tr3(QStringLiteral("파일 가져오기"), QStringLiteral("ファイルを取り込む"), QStringLiteral("Import a file"));
}

QString importProgress(int percent) {
    // Only %1 is replaced; the percent sign after it stays, so 42 reads "42%".
    return tr3(QStringLiteral("파일 읽는 중... %1%"), QStringLiteral("ファイルを読み込み中... %1%"),
               QStringLiteral("Reading the file... %1%"))
        .arg(percent);
}
QString cancelImport() {
    return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel"));
}
QString importCancelled() {
    return tr3(QStringLiteral("가져오기를 취소했습니다"), QStringLiteral("取り込みをキャンセルしました"),
               QStringLiteral("Import cancelled"));
}

QString savingProgress(int savedSoFar) {
    return tr3(QStringLiteral("%1건 저장 중..."), QStringLiteral("%1件保存中..."), QStringLiteral("Saving %1...")).arg(savedSoFar);
}

QString columnName(int column) {
    // The table is built once, on the first call, but current() is asked on each call, so the
    // language is not fixed by that first call.
    static const Texts3 names[] = {
        {QStringLiteral("날짜"), QStringLiteral("日付"), QStringLiteral("Date")},
        {QStringLiteral("금액"), QStringLiteral("金額"), QStringLiteral("Amount")},
        {QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")},
        {QStringLiteral("사용처"), QStringLiteral("利用先"), QStringLiteral("Store")},
        {QStringLiteral("메모"), QStringLiteral("メモ"), QStringLiteral("Memo")},
    };
    // Numbers outside 0 to 4 give an empty text; gridHeader depends on this for the remove column.
    return column >= 0 && column < int(std::size(names)) ? names[column].current() : QString();
}

// Row and column count from 0, and the column is an entry column: 3 lines from row 4 and column 1
// read "Pasted 3 lines from row 5, Amount column".
QString pasted(int lineCount, int startRow, int startColumn) {
    const QString row = QString::number(startRow + 1);
    const QString column = columnName(startColumn);
    // The first arg fills %1, the lowest number; the second call then fills %2 and %3 together.
    return tr3(QStringLiteral("%1건을 %2행 %3 열부터 붙여넣었습니다").arg(lineCount).arg(row, column),
               QStringLiteral("%1件を%2行目の%3列から貼り付けました").arg(lineCount).arg(row, column),
               QStringLiteral("Pasted %1 from row %2, %3 column").arg(englishCount(lineCount, "line", "lines"), row, column));
}

QString saveSummary(const BulkSaveOutcome& outcome) {
    // `saved` counts both kinds, so 5 saved with 2 incomes among them leaves 3 expenses.
    const int expenses = outcome.saved - outcome.incomesSaved;
    QString text;
    if (outcome.incomesSaved == 0) {
        // The argument is filled in after tr3 has chosen, so the language is asked once more here:
        // English needs a noun with the count, the others the bare number.
        text = tr3(QStringLiteral("%1건 저장 완료"), QStringLiteral("%1件保存しました"), QStringLiteral("Saved %1"))
                   .arg(currentLanguage() == AppLanguage::English ? englishCount(outcome.saved, "entry", "entries")
                                                                  : QString::number(outcome.saved));
    } else {
        // Both counts are named once there is an income, even when no expense was saved: "Saved 0
        // expenses and 2 incomes".
        text = tr3(QStringLiteral("지출 %1건·수입 %2건 저장 완료").arg(expenses).arg(outcome.incomesSaved),
                   QStringLiteral("支出%1件・収入%2件を保存しました").arg(expenses).arg(outcome.incomesSaved),
                   QStringLiteral("Saved %1 and %2").arg(englishCount(expenses, "expense", "expenses"),
                                                         englishCount(outcome.incomesSaved, "income", "incomes")));
    }
    // Joined to either form of the text, as in "Saved 4 entries, 1 failed"; without failures
    // nothing is added.
    if (outcome.failed >= 1)
        text += tr3(QStringLiteral(", %1건 실패"), QStringLiteral("、%1件失敗"), QStringLiteral(", %1 failed")).arg(outcome.failed);
    return text;
}

// The row number is shown as given, with no 1 added as in pasted, so callers pass it counted from
// 1. The reason is joined on rather than filled in by arg, so a "%1" inside it stays as it is.
QString rowNotSaved(int rowNumber, const QString& reason) {
    const QString row = QString::number(rowNumber);
    return tr3(row + QStringLiteral("행 저장 실패: "), row + QStringLiteral("行目を保存できませんでした: "),
               QStringLiteral("Row ") + row + QStringLiteral(" not saved: ")) +
           reason;
}

// Carries no noun, so one English form serves every count: 2 gives "and 2 more not saved".
QString moreRowsNotSaved(int count) {
    const QString n = QString::number(count);
    return tr3(QStringLiteral("외 ") + n + QStringLiteral("건 실패"), QStringLiteral("ほか") + n + QStringLiteral("件が失敗"),
               QStringLiteral("and ") + n + QStringLiteral(" more not saved"));
}

QString invalidRowsKept(int count) {
    const QString n = QString::number(count);
    // The English singular is a sentence of its own because the verb and "it" change along with
    // the noun, which englishCount alone could not do.
    return tr3(QStringLiteral("입력이 올바르지 않은 ") + n + QStringLiteral("개 행은 저장하지 않았어요. 고친 뒤 다시 저장하세요."),
               QStringLiteral("入力が正しくない") + n + QStringLiteral("行は保存していません。直してからもう一度保存してください。"),
               count == 1 ? QStringLiteral("1 row with invalid input was not saved. Fix it and save again.")
                          : n + QStringLiteral(" rows with invalid input were not saved. Fix them and save again."));
}

QString imported(int expenseCount, int incomeCount) {
    // Without incomes the kind is not named: 3 and 0 read "Imported 3 rows", while 3 and 1 read
    // "Imported 3 expenses and 1 income".
    if (incomeCount == 0) {
        return tr3(QStringLiteral("%1건의 데이터를 가져왔습니다").arg(expenseCount),
                   QStringLiteral("%1件のデータを取り込みました").arg(expenseCount),
                   QStringLiteral("Imported %1").arg(englishCount(expenseCount, "row", "rows")));
    }
    return tr3(QStringLiteral("지출 %1건·수입 %2건을 가져왔습니다").arg(expenseCount).arg(incomeCount),
               QStringLiteral("支出%1件・収入%2件を取り込みました").arg(expenseCount).arg(incomeCount),
               QStringLiteral("Imported %1 and %2").arg(englishCount(expenseCount, "expense", "expenses"),
                                                        englishCount(incomeCount, "income", "incomes")));
}

QString skippedSheets(int count) {
    // The English verb travels with the noun, giving "1 data sheet was not imported" and "2 data
    // sheets were not imported".
    return tr3(QStringLiteral("데이터 시트 %1개는 가져오지 않았습니다 (지출내역·수입내역 시트만 읽습니다)").arg(count),
               QStringLiteral("データシート%1枚は取り込みませんでした（支出一覧・収入一覧シートのみ読み込みます）").arg(count),
               QStringLiteral("%1 not imported (only the Expenses and Income sheets are read)")
                   .arg(englishCount(count, "data sheet was", "data sheets were")));
}

QString templateFileName() {
    // The time runs from year to second in fixed widths, so names sort by when they were made. It
    // has no colons, which Windows does not allow in file names.
    return QStringLiteral("davivirevur_udoredor_") + Clock::current().now().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".xlsx");
}

}  // namespace quillet::bulk_texts
