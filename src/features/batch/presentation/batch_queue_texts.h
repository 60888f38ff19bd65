/*
 * Holds the queue page's wording: fixed texts as constants, each with a Korean, a Japanese and an
 * English string in that order, and functions for the texts that contain a count. The constants
 * keep all three languages side by side, and a reader such as copyFailures() asks for the text
 * through current() at the moment of use. Being inline, each constant is one object shared by the
 * source files that include the header.
 */
#pragma once

#include "l10n/app_language.h"

#include <QString>

namespace quillet::batch_queue_text {

// The words of the receipt queue page, in the three languages.
inline const Texts3 titleEmpty{QStringLiteral("지출 등록하기"), QStringLiteral("支出を登録する"), QStringLiteral("Register Expenses")};
inline const Texts3 selectFiles{QStringLiteral("파일 선택"), QStringLiteral("ファイル選択"), QStringLiteral("Select Files")};
inline const Texts3 selectAll{QStringLiteral("전체선택"), QStringLiteral("全選択"), QStringLiteral("Select all")};
inline const Texts3 deleteText{QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")};
inline const Texts3 editText{QStringLiteral("수정"), QStringLiteral("編集"), QStringLiteral("Edit")};
inline const Texts3 today{QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today")};
inline const Texts3 yesterday{QStringLiteral("어제"), QStringLiteral("昨日"), QStringLiteral("Yesterday")};
inline const Texts3 noStoreName{QStringLiteral("상호명 없음"), QStringLiteral("店舗名なし"), QStringLiteral("No store name")};
// The same words as chipAnalyzing and analyzingBanner in all three languages, but a separate
// constant: new wording here leaves the other two as they are.
inline const Texts3 rowAnalyzing{QStringLiteral("분석 중..."), QStringLiteral("分析中..."), QStringLiteral("Analyzing...")};
inline const Texts3 rowWaiting{QStringLiteral("대기 중..."), QStringLiteral("待機中..."), QStringLiteral("Waiting...")};
// Longer than chipFailed: this text says that the recognition failed, while the chip's text only
// says that something did.
inline const Texts3 rowFailed{QStringLiteral("인식 실패"), QStringLiteral("認識失敗"), QStringLiteral("Recognition Failed")};
inline const Texts3 chipPending{QStringLiteral("대기"), QStringLiteral("待機中"), QStringLiteral("Pending")};
inline const Texts3 chipAnalyzing{QStringLiteral("분석 중..."), QStringLiteral("分析中..."), QStringLiteral("Analyzing...")};
inline const Texts3 chipCompleted{QStringLiteral("완료"), QStringLiteral("完了"), QStringLiteral("Completed")};
inline const Texts3 chipFailed{QStringLiteral("실패"), QStringLiteral("失敗"), QStringLiteral("Failed")};
inline const Texts3 enterManually{QStringLiteral("직접 입력"), QStringLiteral("手動入力"), QStringLiteral("Enter manually")};
inline const Texts3 ocrTitle{QStringLiteral("OCR 텍스트"), QStringLiteral("OCRテキスト"), QStringLiteral("OCR Text")};
inline const Texts3 noSelection{QStringLiteral("항목을 선택하면 미리보기가 표시됩니다"),
                                QStringLiteral("項目を選択するとプレビューが表示されます"),
                                QStringLiteral("Select an item to preview")};
inline const Texts3 emptyTitle{QStringLiteral("지출을 모아보세요"), QStringLiteral("支出をまとめましょう"),
                               QStringLiteral("Collect your expenses")};
inline const Texts3 emptyExplanation{
    QStringLiteral("영수증 이미지를 드래그 앤 드롭하거나, 아래 버튼을 눌러 파일을 선택하세요."),
    QStringLiteral("レシート画像をドラッグ＆ドロップするか、下のボタンでファイルを選択してください。"),
    QStringLiteral("Drag and drop receipt images here, or use the button below to select files.")};
inline const Texts3 analyzingBanner{QStringLiteral("분석 중..."), QStringLiteral("分析中..."), QStringLiteral("Analyzing...")};
// The 10 is written into each of the three strings and is not tied to
// BatchQueuePageController::kMaxItems, which is also 10. A change of that limit has to be repeated
// here by hand.
inline const Texts3 limitReached{QStringLiteral("최대 10장까지만 추가할 수 있어요"), QStringLiteral("最大10枚まで追加できます"),
                                 QStringLiteral("You can add up to 10 images")};
// Ends in a colon and a space because it is a prefix: copyFailures() appends the count directly,
// so trimming these strings would run the words together.
inline const Texts3 gallerySelectionFailed{QStringLiteral("갤러리 선택 실패: "), QStringLiteral("ギャラリー選択失敗: "),
                                           QStringLiteral("Gallery selection failed: ")};
inline const Texts3 cannotSaveTitle{QStringLiteral("일괄저장 불가"), QStringLiteral("一括保存不可"), QStringLiteral("Cannot save all")};
inline const Texts3 cannotSaveRequest{QStringLiteral("다음 항목을 해결해주세요:"), QStringLiteral("次の項目を解決してください："),
                                      QStringLiteral("Please resolve the following items:")};
inline const Texts3 confirm{QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("Confirm")};
inline const Texts3 noItemsToSave{QStringLiteral("저장할 수 있는 항목이 없어요"), QStringLiteral("保存できる項目がありません"),
                                  QStringLiteral("No items to save")};
inline const Texts3 saveHint{QStringLiteral("저장 후에도 지출 목록에서 수정할 수 있어요."), QStringLiteral("保存後も支出一覧で修正できます。"),
                             QStringLiteral("You can edit expenses later in the expense list.")};
inline const Texts3 cancel{QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")};
inline const Texts3 save{QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")};
inline const Texts3 saving{QStringLiteral("저장 중..."), QStringLiteral("保存中..."), QStringLiteral("Saving...")};
// Ends in a colon and a space like gallerySelectionFailed, so that further text can follow it
// directly.
inline const Texts3 saveFailed{QStringLiteral("저장 실패: "), QStringLiteral("保存に失敗しました: "), QStringLiteral("Save failed: ")};
inline const Texts3 deleteSelectedTitle{QStringLiteral("선택 항목 삭제"), QStringLiteral("選択項目の削除"), QStringLiteral("Delete selected")};

// "N"-texts: the number goes where the language puts it.
QString title(int count);
// BatchQueueListModel puts this after a day header's text and adds the space between them itself,
// so the result starts with the number: 2 gives 2 items in English.
QString groupCount(int count);
QString saveAllButton(int count);
// This and the next two give a label with a count, not a full sentence. In English 2 gives
// Analyzing: 2, while Korean and Japanese add a counter word after the number.
QString blockedAnalyzing(int count);
QString blockedFailed(int count);
QString blockedWithoutAmount(int count);
// The place of the number changes with the language: 3 comes first in 3건 저장 and 3件保存, but after
// the verb in Save 3 items.
QString saveConfirmTitle(int count);
QString savedCount(int count);
QString deleteSelectedQuestion(int count);
// Only the opening words follow the language, since the part after the number is a fixed string.
QString copyFailures(int count);

}  // namespace quillet::batch_queue_text
