/*
 * Fills counts into the tab's sentences in the interface language. Only English has a separate
 * singular, so a count of 1 is caught before the shared pattern is used.
 */
#include "features/expense_search/presentation/expense_tab_texts.h"

namespace quillet::expense_tab_text {

QString rowCount(int count) {
    if (count == 1 && currentLanguage() == AppLanguage::English) return QStringLiteral("1 item");
    return tr3(QStringLiteral("%1건"), QStringLiteral("%1件"), QStringLiteral("%1 items")).arg(count);
}

QString deleteCount(int count) {
    return tr3(QStringLiteral("%1건 삭제"), QStringLiteral("%1件削除"), QStringLiteral("Delete %1")).arg(count);
}

QString deleteSelectedQuestion(int count) {
    if (count == 1 && currentLanguage() == AppLanguage::English) return QStringLiteral("Delete the selected expense?");
    return tr3(QStringLiteral("선택한 %1건의 지출을 삭제하시겠습니까?"), QStringLiteral("選択した%1件の支出を削除しますか？"),
               QStringLiteral("Delete the %1 selected expenses?"))
        .arg(count);
}

QString deletedAndFailed(int deleted, int failed) {
    // Each arg call fills the lowest marker left, so the order matters: 2 and 1 give "2 deleted,
    // %2 failed", then "2 deleted, 1 failed".
    return tr3(QStringLiteral("%1건 삭제, %2건 실패"), QStringLiteral("%1件削除、%2件失敗"),
               QStringLiteral("%1 deleted, %2 failed"))
        .arg(deleted)
        .arg(failed);
}

}  // namespace quillet::expense_tab_text
