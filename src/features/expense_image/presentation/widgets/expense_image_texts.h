/*
 * Holds the receipt card's and image viewer's wording as functions that return a constant set of
 * three texts, ordered Korean, Japanese, English. Each set is a function-local static, so it is
 * built on the first call and every later call returns the same object; callers can keep the
 * reference. The caller picks the language afterwards with current(), as the viewer does for its
 * buttons and dialogs.
 */
#pragma once

#include "l10n/app_language.h"

namespace quillet::expense_image_texts {

// The words of the receipt card, the image viewer and the photo memos, in
// the interface's three languages.
inline const Texts3& sectionTitle() {
    static const Texts3 t{"영수증 사진", "レシート写真", "Receipt photo"};
    return t;
}
inline const Texts3& sectionLoading() {
    static const Texts3 t{"클라우드에서 사진을 불러오는 중…", "クラウドから写真を読み込み中…", "Loading photo from cloud…"};
    return t;
}
// The viewer page puts this in its missing label, both when the lookup gives no path and when the
// file cannot be decoded.
inline const Texts3& notAvailable() {
    static const Texts3 t{"사진을 불러올 수 없어요", "写真を読み込めませんでした", "Couldn't load the photo"};
    return t;
}
inline const Texts3& sectionExpired() {
    // The 60 days are written into the words in all three languages and not read from a constant,
    // so a change of the storage period has to be made here by hand. The line break is part of the
    // text, so the label that shows it needs room for two lines.
    static const Texts3 t{"클라우드 보관기간(60일)이 지나 서버에서 삭제되었어요.\n기기에 저장된 사진은 그대로예요.",
                          "クラウド保管期間(60日)が過ぎてサーバーから削除されました。\n端末に保存された写真はそのままです。",
                          "Deleted from the server after the 60-day cloud storage period.\nPhotos saved on your device are kept."};
    return t;
}
inline const Texts3& statusExpired() {
    static const Texts3 t{"클라우드 보관기간 만료 (기기 사진은 그대로)", "クラウド保管期間終了 (端末の写真はそのまま)",
                          "Cloud storage expired (photo on this device is kept)"};
    return t;
}
inline const Texts3& statusNotUploaded() {
    static const Texts3 t{"클라우드 업로드 대기 중", "クラウドアップロード待機中", "Waiting to upload to cloud"};
    return t;
}
inline const Texts3& statusDaysLeft() {
    // Ends in "D-" in every language so that the number of days can follow directly, as in "D-12".
    // A translation that puts words after the number would not fit this form.
    static const Texts3 t{"클라우드 보관 D-", "クラウド保管 D-", "Cloud storage D-"};
    return t;
}
inline const Texts3& receiptDeleteQuestion() {
    static const Texts3 t{"영수증 사진을 삭제할까요? 기기와 클라우드에서 모두 삭제되고 지출 내역은 유지됩니다.",
                          "レシート写真を削除しますか？端末とクラウドの両方から削除されます（支出記録は残ります）。",
                          "Delete this receipt photo? It will be removed from this device and the cloud; the expense record is kept."};
    return t;
}
// The viewer falls back to this question when an item brings no deleteMessage of its own.
inline const Texts3& memoDeleteQuestion() {
    static const Texts3 t{"이 사진 메모를 삭제할까요? 클라우드 사본도 함께 삭제됩니다.",
                          "この写真メモを削除しますか？クラウドのコピーも削除されます。",
                          "Delete this photo memo? The cloud copy will also be deleted."};
    return t;
}
inline const Texts3& cancel() {
    static const Texts3 t{"취소", "キャンセル", "Cancel"};
    return t;
}
// The confirming button of the delete dialog; delete itself is a C++ keyword and cannot name a
// function.
inline const Texts3& remove() {
    static const Texts3 t{"삭제", "削除", "Delete"};
    return t;
}
inline const Texts3& savePhoto() {
    static const Texts3 t{"사진 저장", "写真を保存", "Save photo"};
    return t;
}
inline const Texts3& shareAction() {
    static const Texts3 t{"공유", "共有", "Share"};
    return t;
}
// Serves twice in the viewer: as the delete button's tooltip and as the title of the confirmation.
inline const Texts3& deletePhoto() {
    static const Texts3 t{"이 사진 삭제", "この写真を削除", "Delete this photo"};
    return t;
}
inline const Texts3& shareImageOnly() {
    static const Texts3 t{"이미지만 공유", "画像のみ共有", "Share image only"};
    return t;
}
inline const Texts3& shareWithInfo() {
    static const Texts3 t{"지출 정보 담아 공유", "支出情報を載せて共有", "Share with expense info"};
    return t;
}
inline const Texts3& shareWithInfoSubtitle() {
    static const Texts3 t{"일시·금액·사용처·메모를 사진 위에 새겨요", "日時・金額・利用先・メモを写真に記載します",
                          "Stamps the date, amount, place and memo onto the photo"};
    return t;
}
inline const Texts3& saved() {
    static const Texts3 t{"사진을 저장했어요", "写真を保存しました", "Photo saved"};
    return t;
}
inline const Texts3& saveFailed() {
    static const Texts3 t{"사진 저장에 실패했어요", "写真の保存に失敗しました", "Failed to save photo"};
    return t;
}
inline const Texts3& originalTextTitle() {
    static const Texts3 t{"원본 텍스트 보기", "元のテキストを見る", "View original text"};
    return t;
}
inline const Texts3& addPhoto() {
    static const Texts3 t{"사진 추가", "写真を追加", "Add photo"};
    return t;
}
inline const Texts3& memoLimit() {
    // The limit of 10 is part of the words in each language and has to be kept equal to the limit
    // the attaching code applies.
    static const Texts3 t{"사진 메모는 최대 10장까지 첨부할 수 있어요", "写真メモは最大10枚まで添付できます",
                          "You can attach up to 10 photo memos"};
    return t;
}
inline const Texts3& attachFailed() {
    static const Texts3 t{"사진을 첨부하지 못했어요", "写真を添付できませんでした", "Couldn't attach the photo"};
    return t;
}

// Stamped on shared images in every language.
inline const QString kBrandLabel = QStringLiteral("Quillet");

}  // namespace quillet::expense_image_texts
