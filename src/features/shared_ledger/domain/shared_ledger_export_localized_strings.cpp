/*
 * Fills one plain struct with the headings, labels and messages of the ledger workbook, asking the
 * localisation object to pick the Korean, Japanese or English text for each. The result holds
 * finished strings, so the export needs no localisation object while it runs. The header lists are
 * positional: the export writes its row cells in the same order and names no column, so a list and
 * its row writer have to change together.
 */
#include "features/shared_ledger/domain/shared_ledger_export_localized_strings.h"

#include "l10n/app_localizations.h"

namespace quillet {

// Each pick takes its texts in the order Korean, Japanese, English; a swap would still compile and
// show the wrong language.
SharedLedgerExportLocalizedStrings buildSharedLedgerExportLocalizedStrings(const AppLocalizations& l) {
    SharedLedgerExportLocalizedStrings s;
    // The five sheet names must differ from each other within one language and keep to the XLSX
    // rules for sheet names (at most 31 characters, no slash, colon or square bracket), else the
    // sheet cannot be added and the export stops.
    s.summarySheetName = l.pick("요약", "概要", "Summary");
    s.expensesSheetName = l.pick("지출", "支出", "Expenses");
    s.incomeSheetName = l.pick("수입내역", "収入一覧", "Income");
    s.categoriesSheetName = l.pick("카테고리", "カテゴリー", "Categories");
    s.budgetSheetName = l.pick("예산", "予算", "Budget");
    s.summaryHeaders = {l.pick("항목", "項目", "Field"), l.pick("값", "値", "Value")};
    // Ten headers for the ten cells of an expense row; the installment column folds three stored
    // columns into one text such as "3/12".
    s.expenseHeaders = {l.pick("날짜", "日付", "Date"),
                        l.pick("금액", "金額", "Amount"),
                        l.pick("카테고리", "カテゴリー", "Category"),
                        l.pick("사용처", "利用先", "Store"),
                        l.pick("메모", "メモ", "Memo"),
                        l.pick("예산 제외", "予算から除外", "Excluded from budget"),
                        l.pick("고정지출", "固定支出", "Fixed expense"),
                        l.pick("할부", "分割", "Installment"),
                        l.pick("등록자 ID", "登録者ID", "Created by ID"),
                        l.pick("삭제일", "削除日", "Deleted at")};
    s.incomeHeaders = {l.pick("날짜", "日付", "Date"),
                       l.pick("금액", "金額", "Amount"),
                       l.pick("카테고리", "カテゴリー", "Category"),
                       l.pick("수입처", "収入源", "Source"),
                       l.pick("메모", "メモ", "Memo"),
                       l.pick("등록자 ID", "登録者ID", "Created by ID"),
                       l.pick("삭제일", "削除日", "Deleted at")};
    s.categoryHeaders = {l.pick("카테고리 ID", "カテゴリーID", "Category ID"), l.pick("카테고리", "カテゴリー", "Category"),
                         l.pick("이모지", "絵文字", "Emoji"), l.pick("카테고리 예산", "カテゴリー予算", "Category budget"),
                         l.pick("삭제일", "削除日", "Deleted at")};
    s.budgetHeaders = {l.pick("월 예산", "月予算", "Monthly budget"),
                       l.pick("수입", "収入", "Income"),
                       l.pick("고정지출 합계", "固定支出合計", "Fixed expenses"),
                       l.pick("예산 시작일", "予算開始日", "Budget start day"),
                       l.pick("월말 시작 사용", "月末開始を使用", "Use month end"),
                       l.pick("삭제일", "削除日", "Deleted at")};
    s.groupNameLabel = l.pick("별도 가계부 이름", "サブ家計簿名", "Separate ledger name");
    s.groupIdLabel = l.pick("별도 가계부 ID", "サブ家計簿ID", "Separate ledger ID");
    s.statusLabel = l.pick("상태", "状態", "Status");
    s.deletedAtLabel = l.pick("삭제일", "削除日", "Deleted at");
    s.purgeAfterLabel = l.pick("완전삭제 예정일", "完全削除予定日", "Permanent delete at");
    s.exportedAtLabel = l.pick("내보낸 시간", "エクスポート日時", "Exported at");
    s.includeDeletedLabel = l.pick("삭제/숨김 데이터 포함", "削除/非表示データを含む", "Includes deleted/hidden data");
    s.expenseCountLabel = l.pick("지출 수", "支出数", "Expense count");
    s.incomeCountLabel = l.pick("수입 수", "収入件数", "Income entries");
    s.categoryCountLabel = l.pick("카테고리 수", "カテゴリー数", "Category count");
    s.budgetCountLabel = l.pick("예산 행 수", "予算行数", "Budget row count");
    s.otherCategoryName = l.pick("기타", "その他", "Other");
    s.missingGroupMessage = l.pick("지출 데이터를 가져올 수 없습니다", "支出データを取得できません", "Cannot fetch expense data");
    // Some failures append a colon and a reason to this text, so it carries no closing
    // punctuation.
    s.buildFailedMessage = l.pick("파일 생성 실패", "ファイル作成失敗", "File creation failed");
    return s;
}

}  // namespace quillet
