/*
 * Builds the texts of a data export by asking the localization object to pick each one from its
 * Korean, Japanese and English wording. The expense headers are filled before the income headers,
 * which copy from them.
 */
#include "features/spreadsheet/domain/export_localized_strings.h"

#include "l10n/app_localizations.h"

namespace quillet {

ExportLocalizedStrings buildExportLocalizedStrings(const AppLocalizations& l) {
    ExportLocalizedStrings s;
    s.exportSheetExpenses = l.pick("지출내역", "支出一覧", "Expenses");
    s.exportExpenseHeaders = {l.pick("날짜", "日付", "Date"), l.pick("금액", "金額", "Amount"),
                              l.pick("카테고리", "カテゴリー", "Category"),
                              l.pick("사용처", "利用先", "Store"), l.pick("메모", "メモ", "Memo")};
    s.exportDefaultCategory = l.pick("기타", "その他", "Other");
    s.exportErrorFetchFailed =
        l.pick("지출 데이터를 가져올 수 없습니다", "支出データを取得できません", "Cannot fetch expense data");
    s.exportErrorNoData = l.pick("내보낼 지출 데이터가 없습니다", "エクスポートする支出データがありません",
                                     "No expense data to export");
    s.exportErrorFileCreation = l.pick("파일 생성 실패", "ファイル作成失敗", "File creation failed");
    s.exportSheetIncome = l.pick("수입내역", "収入一覧", "Income");
    // Takes over date, amount, category and memo by position and replaces only index 3, the store,
    // so reordering the expense headers would also change this row.
    s.exportIncomeHeaders = {s.exportExpenseHeaders[0], s.exportExpenseHeaders[1], s.exportExpenseHeaders[2],
                             l.pick("수입처", "収入源", "Source"), s.exportExpenseHeaders[4]};
    return s;
}

}  // namespace quillet
