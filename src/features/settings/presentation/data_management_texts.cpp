/*
 * Supplies each wording of the data management page by handing its Korean, Japanese and English
 * versions to tr3, which returns one of them. Nothing is cached here, so a widget that keeps a
 * returned string must ask again to show another language. Three kinds of text need care when
 * edited: prefixes that a caller extends, texts with line breaks inside, and texts with numbered
 * markers that are filled from counts. The functions share no state and can be called in any
 * order.
 */
#include "features/settings/presentation/data_management_texts.h"

#include "l10n/app_language.h"

namespace quillet::data_management_texts {

// The order is Korean, Japanese, English throughout. All three arguments are plain strings, so a
// swapped pair compiles and shows up only on screen.
QString pageTitle() { return tr3(QStringLiteral("데이터 관리"), QStringLiteral("データ管理"), QStringLiteral("Data Management")); }
QString syncSectionTitle() { return tr3(QStringLiteral("데이터 동기화"), QStringLiteral("データ同期"), QStringLiteral("Data Sync")); }
QString alwaysOnTitle() {
    return tr3(QStringLiteral("PC에서는 데이터 동기화가 항상 켜져 있어요"), QStringLiteral("PCではデータ同期が常にオンです"),
               QStringLiteral("Data sync is always on for PC"));
}
// States as a fact that sync cannot be turned off; alwaysOnTitle says the same in short, so the
// two must change together.
QString alwaysOnExplanation() {
    return tr3(QStringLiteral("데스크톱 앱은 모바일 데이터를 클라우드로 동기화해서 사용하므로 이 설정을 끌 수 없습니다."),
               QStringLiteral("デスクトップアプリはモバイルデータをクラウド同期して使用するため、この設定をオフにできません。"),
               QStringLiteral("The desktop app uses your mobile data through cloud sync, so this setting cannot be turned off."));
}
// Ends in a colon and a space because the time is put straight after it. Dropping the space in a
// translation would join the two.
QString lastSynced() { return tr3(QStringLiteral("최근 동기화: "), QStringLiteral("最終同期: "), QStringLiteral("Last synced: ")); }
// Complete in itself, with the same label as lastSynced written out again: a new wording of that
// label has to be made in both.
QString neverSynced() {
    return tr3(QStringLiteral("최근 동기화: 없음"), QStringLiteral("最終同期: なし"), QStringLiteral("Last synced: Never"));
}
QString linkAccountSubtitle() {
    return tr3(QStringLiteral("계정 연동 후 동기화할 수 있어요"), QStringLiteral("アカウント連携後に同期できます"),
               QStringLiteral("Link an account to sync"));
}
QString syncNow() { return tr3(QStringLiteral("지금 동기화"), QStringLiteral("今すぐ同期"), QStringLiteral("Sync now")); }
QString importSectionTitle() { return tr3(QStringLiteral("데이터 가져오기"), QStringLiteral("データ取り込み"), QStringLiteral("Import Data")); }
QString downloadTemplate() {
    return tr3(QStringLiteral("템플릿 다운로드"), QStringLiteral("テンプレートダウンロード"), QStringLiteral("Download Template"));
}
QString downloadTemplateSubtitle() {
    return tr3(QStringLiteral("엑셀 양식 받아서 데이터 입력"), QStringLiteral("Excelテンプレートを取得してデータを入力"),
               QStringLiteral("Get the Excel template to enter data"));
}
QString importExcel() {
    return tr3(QStringLiteral("엑셀 파일 가져오기"), QStringLiteral("Excelファイル取り込み"), QStringLiteral("Import Excel File"));
}
// Covers both kinds of file the import row takes, a filled-in template and another app's export.
QString importExcelSubtitle() {
    return tr3(QStringLiteral("템플릿 또는 다른 가계부 앱에서 내보낸 엑셀 파일 가져오기"),
               QStringLiteral("テンプレートまたは他の家計簿アプリから書き出したExcelファイルを取り込み"),
               QStringLiteral("Import a template or an Excel file exported from another budgeting app"));
}
QString migrationTitle() {
    return tr3(QStringLiteral("다른 가계부 앱에서 이전하기"), QStringLiteral("他の家計簿アプリから移行"),
               QStringLiteral("Migrate from another app"));
}
// The step numbers and the line break are part of the string, so each translation has to carry
// both steps and the one break between them. The second step promises that an unknown format is
// analysed; unrecognisedText is the wording for when no format is found.
QString migrationText() {
    return tr3(QStringLiteral("1. 기존 앱에서 엑셀로 내보내기\n2. 엑셀 파일 가져오기 — 형식이 달라도 AI가 자동 분석"),
               QStringLiteral("1. 既存のアプリからExcelで書き出す\n2. Excelファイルをインポート — 形式が違ってもAIが自動分析"),
               QStringLiteral("1. Export data from your old app as Excel\n2. Import the Excel file — AI analyzes the format automatically"));
}
QString exportSectionTitle() {
    return tr3(QStringLiteral("데이터 내보내기"), QStringLiteral("データ書き出し"), QStringLiteral("Export Data"));
}
QString exportExcel() {
    return tr3(QStringLiteral("엑셀 파일로 내보내기"), QStringLiteral("Excelファイルに書き出し"), QStringLiteral("Export to Excel"));
}
// Promises expenses only; incomes are not mentioned in any of the three languages.
QString exportExcelSubtitle() {
    return tr3(QStringLiteral("모든 지출 내역을 엑셀로 저장"), QStringLiteral("すべての支出履歴をExcelに保存"),
               QStringLiteral("Save all expenses to an Excel file"));
}
QString dangerSectionTitle() { return tr3(QStringLiteral("위험 영역"), QStringLiteral("危険ゾーン"), QStringLiteral("Danger Zone")); }
QString resetTitle() {
    return tr3(QStringLiteral("지출 데이터 초기화"), QStringLiteral("支出データの初期化"), QStringLiteral("Reset Expense Data"));
}
// Speaks of expenses alone, in line with ExpenseDataReset, which leaves incomes, categories and
// budgets in place.
QString resetSubtitle() {
    return tr3(QStringLiteral("모든 지출 내역을 삭제합니다"), QStringLiteral("すべての支出履歴を削除します"),
               QStringLiteral("Delete all expense records"));
}
QString statusCreatingTemplate() {
    return tr3(QStringLiteral("템플릿 생성 중..."), QStringLiteral("テンプレート作成中..."), QStringLiteral("Creating template..."));
}
QString statusImporting() {
    return tr3(QStringLiteral("데이터 가져오는 중..."), QStringLiteral("データ取り込み中..."), QStringLiteral("Importing data..."));
}
// A whole sentence without the trailing dots that the other status texts carry.
QString statusAnalysing() {
    return tr3(QStringLiteral("데이터를 분석하고 있어요"), QStringLiteral("データを分析しています"), QStringLiteral("Analyzing your data"));
}
QString statusExporting() {
    return tr3(QStringLiteral("데이터 내보내는 중..."), QStringLiteral("データ書き出し中..."), QStringLiteral("Exporting data..."));
}
// The first number is what has been written so far, the second the whole. Both are ints, so
// swapped arguments compile: 120 and 500 give "Exporting data... (120 of 500 rows)".
QString statusExportingRows(int written, int total) {
    const QString x = QString::number(written);
    const QString y = QString::number(total);
    // Both markers are filled in one call, and in all three languages before tr3 chooses. Being
    // numbered, they may stand in another order in a translation. The numbers come from
    // QString::number, without thousands separators.
    return tr3(QStringLiteral("데이터 내보내는 중... (%1/%2건)").arg(x, y), QStringLiteral("データ書き出し中... (%1/%2件)").arg(x, y),
               QStringLiteral("Exporting data... (%1 of %2 rows)").arg(x, y));
}
// The same words as cancel in all three languages, but a separate text: a change to one does not
// reach the other.
QString cancelExport() { return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }
QString exportCancelled() {
    return tr3(QStringLiteral("내보내기를 취소했어요"), QStringLiteral("書き出しをキャンセルしました"), QStringLiteral("Export cancelled"));
}
QString statusDeleting() {
    return tr3(QStringLiteral("데이터 삭제 중..."), QStringLiteral("データ削除中..."), QStringLiteral("Deleting data..."));
}
QString saveTemplateDialog() {
    return tr3(QStringLiteral("템플릿 파일 저장"), QStringLiteral("テンプレートファイルを保存"), QStringLiteral("Save template file"));
}
QString saveExcelDialog() {
    return tr3(QStringLiteral("엑셀 파일 저장"), QStringLiteral("Excelファイルを保存"), QStringLiteral("Save Excel file"));
}
QString templateSaved() {
    return tr3(QStringLiteral("템플릿이 저장되었습니다"), QStringLiteral("テンプレートを保存しました"), QStringLiteral("Template saved"));
}
// A prefix like importError, exportFailed and resetFailed: the error follows directly, so the
// closing space has to stay.
QString templateFailed() {
    return tr3(QStringLiteral("템플릿 생성 실패: "), QStringLiteral("テンプレート作成失敗: "), QStringLiteral("Template creation failed: "));
}
QString importError() { return tr3(QStringLiteral("가져오기 오류: "), QStringLiteral("取り込みエラー: "), QStringLiteral("Import error: ")); }
QString exportComplete() { return tr3(QStringLiteral("내보내기 완료"), QStringLiteral("書き出し完了"), QStringLiteral("Export complete")); }
QString exportFailed() { return tr3(QStringLiteral("내보내기 실패: "), QStringLiteral("書き出し失敗: "), QStringLiteral("Export failed: ")); }
QString syncComplete() {
    return tr3(QStringLiteral("동기화가 완료되었습니다"), QStringLiteral("同期が完了しました"), QStringLiteral("Sync complete"));
}
// Unlike the prefixes for template, export and reset failures, this is a finished sentence with no
// place for an error.
QString syncFailed() { return tr3(QStringLiteral("동기화에 실패했습니다"), QStringLiteral("同期に失敗しました"), QStringLiteral("Sync failed")); }
QString resetDone() {
    return tr3(QStringLiteral("지출 데이터가 초기화되었습니다"), QStringLiteral("支出データが初期化されました"),
               QStringLiteral("Expense data has been reset"));
}
QString resetFailed() { return tr3(QStringLiteral("초기화 실패: "), QStringLiteral("初期化失敗: "), QStringLiteral("Reset failed: ")); }
QString importComplete() { return tr3(QStringLiteral("가져오기 완료"), QStringLiteral("取り込み完了"), QStringLiteral("Import complete")); }
// No colon and no closing space: it stands alone, whereas importError is the one to extend with an
// error.
QString importFailed() { return tr3(QStringLiteral("가져오기 실패"), QStringLiteral("取り込み失敗"), QStringLiteral("Import failed")); }
QString errorLabel() { return tr3(QStringLiteral("오류:"), QStringLiteral("エラー:"), QStringLiteral("Error:")); }
QString undo() { return tr3(QStringLiteral("되돌리기"), QStringLiteral("元に戻す"), QStringLiteral("Undo")); }
// Korean and Japanese are the same as in ok; only the English differs, so using one for the other
// changes what English readers see.
QString confirm() { return tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("Confirm")); }
QString unrecognisedTitle() {
    return tr3(QStringLiteral("이 파일은 자동 인식이 어려워요"), QStringLiteral("このファイルは自動認識できません"),
               QStringLiteral("This file couldn't be recognized"));
}
// Sends the user to the template, the action that downloadTemplate labels; if that action is
// renamed, this sentence has to follow.
QString unrecognisedText() {
    return tr3(QStringLiteral("형식을 알아내지 못했어요. 양식 파일을 내려받아 내용을 옮겨 담은 뒤 다시 가져와 주세요."),
               QStringLiteral("形式を判別できませんでした。テンプレートをダウンロードして内容を移してから、もう一度インポートしてください。"),
               QStringLiteral("We couldn't figure out its format. Download the template, move your data into it, and try importing again."));
}
QString ok() { return tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")); }
QString accountNeededTitle() {
    return tr3(QStringLiteral("계정 연동이 필요해요"), QStringLiteral("アカウント連携が必要です"), QStringLiteral("Account linking required"));
}
// Names the account providers inside the sentence, so a change in what can be linked has to be
// made in all three languages.
QString accountNeededText() {
    return tr3(QStringLiteral("데이터 동기화를 사용하려면 Google 또는 Kakao 계정 연동이 필요합니다."),
               QStringLiteral("データ同期を使用するには、Google または Kakao アカウントの連携が必要です。"),
               QStringLiteral("To use data sync, link a Google or Kakao account first."));
}
QString cancel() { return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }
QString linkAccount() { return tr3(QStringLiteral("계정 연동하기"), QStringLiteral("アカウント連携へ"), QStringLiteral("Link account")); }
QString resetWillDelete() {
    return tr3(QStringLiteral("모든 지출 내역이 삭제됩니다."), QStringLiteral("すべての支出履歴が削除されます。"),
               QStringLiteral("All expense records will be deleted."));
}
// This and the next two name kinds of data a reset removes. They are written by hand and do not
// follow ExpenseDataReset::tables(), so a change to that list calls for a look here.
QString resetExpenseRecords() { return tr3(QStringLiteral("지출 기록"), QStringLiteral("支出記録"), QStringLiteral("Expense records")); }
QString resetNoSpendRecords() { return tr3(QStringLiteral("무지출 기록"), QStringLiteral("無支出記録"), QStringLiteral("No-spend records")); }
QString resetMonthlyHistory() { return tr3(QStringLiteral("월별 히스토리"), QStringLiteral("月別履歴"), QStringLiteral("Monthly history")); }
QString resetCannotBeUndone() {
    return tr3(QStringLiteral("이 작업은 되돌릴 수 없습니다!"), QStringLiteral("この操作は元に戻せません！"),
               QStringLiteral("This action cannot be undone!"));
}
// continue and delete are C++ keywords, so this function and deleteText cannot bear the bare word.
QString continueText() { return tr3(QStringLiteral("계속"), QStringLiteral("続ける"), QStringLiteral("Continue")); }
// The Korean and Japanese name the deletion, the English only asks for certainty; the English
// therefore relies on the text around it.
QString areYouSure() {
    return tr3(QStringLiteral("정말 삭제하시겠습니까?"), QStringLiteral("本当に削除しますか？"), QStringLiteral("Are you sure?"));
}
// The break separates the notice from its consequence; a label showing it needs room for two
// lines.
QString finalConfirmation() {
    return tr3(QStringLiteral("마지막 확인입니다.\n삭제된 데이터는 복구할 수 없습니다."),
               QStringLiteral("最終確認です。\n削除したデータは元に戻せません。"),
               QStringLiteral("Final confirmation.\nDeleted data cannot be recovered."));
}
QString deleteText() { return tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")); }
// The English has one form for every count: 12 gives "Reverted 12 imported items".
QString reverted(int count) {
    const QString n = QString::number(count);
    return tr3(QStringLiteral("가져온 %1건을 되돌렸어요").arg(n), QStringLiteral("インポートした%1件を元に戻しました").arg(n),
               QStringLiteral("Reverted %1 imported items").arg(n));
}
// Expenses come first, incomes second, and the compiler cannot tell them apart: 8 and 3 give
// "Expenses 8 · Income 3". A zero is shown like any other number.
QString splitLine(int expenses, int incomes) {
    const QString x = QString::number(expenses);
    const QString y = QString::number(incomes);
    return tr3(QStringLiteral("지출 %1건 · 수입 %2건").arg(x, y), QStringLiteral("支出 %1件 · 収入 %2件").arg(x, y),
               QStringLiteral("Expenses %1 · Income %2").arg(x, y));
}
// Takes the number left out, not the total: with 12 errors and 5 of them listed, the caller passes
// 7 and gets "... and 7 more".
QString moreErrors(int count) {
    const QString n = QString::number(count);
    return tr3(QStringLiteral("... 외 %1건").arg(n), QStringLiteral("... 他 %1件").arg(n), QStringLiteral("... and %1 more").arg(n));
}

}  // namespace quillet::data_management_texts
