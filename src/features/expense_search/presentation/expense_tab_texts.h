#pragma once

#include "l10n/app_language.h"

#include <QDate>
#include <QString>

namespace quillet::expense_tab_text {

// The expenses tab's texts in the three languages; callers show `.current()`.
inline const Texts3 filtersTitle{QStringLiteral("검색 및 필터"), QStringLiteral("検索とフィルター"),
                                 QStringLiteral("Search & filters")};
inline const Texts3 dateColumn{QStringLiteral("날짜"), QStringLiteral("日付"), QStringLiteral("Date")};
inline const Texts3 storeColumn{QStringLiteral("사용처"), QStringLiteral("利用先"), QStringLiteral("Store")};
inline const Texts3 categoryColumn{QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")};
inline const Texts3 memoColumn{QStringLiteral("메모"), QStringLiteral("メモ"), QStringLiteral("Memo")};
inline const Texts3 amountColumn{QStringLiteral("금액"), QStringLiteral("金額"), QStringLiteral("Amount")};
inline const Texts3 noResults{QStringLiteral("검색 결과가 없습니다"), QStringLiteral("検索結果がありません"),
                              QStringLiteral("No results found")};
inline const Texts3 selectMode{QStringLiteral("선택"), QStringLiteral("選択"), QStringLiteral("Select")};
inline const Texts3 cancel{QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")};
inline const Texts3 exportingPercent{QStringLiteral("내보내는 중... %1%"), QStringLiteral("エクスポート中... %1%"),
                                     QStringLiteral("Exporting... %1%")};
// In place of a count or a total while the list's first rows are shown
// and the rest is still being read.
inline const Texts3 counting{QStringLiteral("집계 중…"), QStringLiteral("集計中…"), QStringLiteral("Counting…")};
inline const Texts3 saveAsExcel{QStringLiteral("Excel 저장"), QStringLiteral("Excelに保存"), QStringLiteral("Save as Excel")};

// The count beside a card's title: "3건", "3件", "3 items".
QString rowCount(int count);
// The delete button of the selection: "3건 삭제", "3件削除", "Delete 3".
QString deleteCount(int count);
// "선택한 3건의 지출을 삭제하시겠습니까?"
QString deleteSelectedQuestion(int count);
// "2건 삭제, 1건 실패"
QString deletedAndFailed(int deleted, int failed);

}  // namespace quillet::expense_tab_text
