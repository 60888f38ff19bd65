/*
 * Supplies the texts shown around ledger entries: ledger names, notices, and the wording for
 * failed writes and blocked or failed moves. Each wording is passed to tr3 in the order Korean,
 * Japanese, English. The functions keep no state; those that take a failure message or a block
 * reason pick a text by it, and the more general ones serve as fallbacks for the more specific, as
 * when moveFailureText() hands what it does not know to sharedWriteFailureText().
 */
#include "features/expense/presentation/shared_entry_texts.h"

#include "features/expense/domain/expense_ledger_move_service.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "l10n/app_language.h"

namespace quillet::shared_entry {

// A ledger without a group id is the main one. For a shared ledger the name comes from the given
// groups, so the result is only as current as that list.
QString ledgerName(const LedgerRef& ledger, const QList<SharedLedgerGroup>& groups) {
    if (!ledger.sharedGroupId) return tr3(QStringLiteral("기본 가계부"), QStringLiteral("基本の家計簿"), QStringLiteral("Main ledger"));
    for (const SharedLedgerGroup& group : groups) {
        if (group.id == *ledger.sharedGroupId) return group.name;
    }
    // The group is not in the list, for instance because the list is empty; a general word stands
    // in so that sentences built around the name still read properly.
    return tr3(QStringLiteral("별도"), QStringLiteral("サブ"), QStringLiteral("Separate"));
}

// Only the authorization failure has a wording of its own here. For anything else the caller's
// fallback comes back unchanged, so it should already be localized and fit the action that failed.
QString sharedWriteFailureText(const QString& failureMessage, const QString& fallback) {
    if (!isSharedLedgerNotAuthorized(failureMessage)) return fallback;
    return tr3(QStringLiteral("다른 멤버가 기록한 지출은 작성자와 관리자만 수정·삭제할 수 있어요."),
               QStringLiteral("他のメンバーが記録した支出は、記録した本人と管理者のみ編集・削除できます。"),
               QStringLiteral("Only the person who recorded an expense and the admins can edit or delete it."));
}

// Translates two known codes by exact match. Any other message is returned as it came, so a code
// added elsewhere reaches the user untranslated until it gets a branch here.
QString localizedErrorMessage(const QString& message) {
    if (message == QLatin1String("entry-conversion-original-missing"))
        return tr3(QStringLiteral("원본 항목을 찾을 수 없어 변경하지 못했습니다. 이미 삭제되었을 수 있어요."),
                   QStringLiteral("元の項目が見つからず変更できませんでした。すでに削除された可能性があります。"),
                   QStringLiteral("Couldn't convert — the original entry was not found. It may have been deleted."));
    if (message == QLatin1String("entry-conversion-not-convertible"))
        return tr3(QStringLiteral("이 항목은 지출/수입 간 변경할 수 없어요."), QStringLiteral("この項目は支出/収入間で変更できません。"),
                   QStringLiteral("This entry can't be converted between expense and income."));
    return message;
}

QString accountRequiredText() {
    return tr3(QStringLiteral("별도 가계부는 백업과 공유를 위해 계정 연결 후 사용할 수 있어요. 함께 쓰는 멤버도 최신 버전에서만 별도 가계부를 볼 수 있어요."),
               QStringLiteral("サブ家計簿はバックアップと共有のため、アカウント連携後に利用できます。一緒に使うメンバーも最新バージョンでのみサブ家計簿を表示できます。"),
               QStringLiteral("A separate ledger needs an account connection for backup and sharing. Members can see separate ledgers only on the latest app version."));
}

// ledgerMoveBlockText() returns this text as well, so a change of wording shows in both places.
QString ledgerUnavailableText() {
    return tr3(QStringLiteral("이 가계부를 찾을 수 없어요. 가계부 목록을 확인해 주세요."),
               QStringLiteral("この家計簿が見つかりません。家計簿一覧を確認してください。"),
               QStringLiteral("This ledger isn't available. Check your ledger list."));
}

QString categoriesLoadFailedText() {
    return tr3(QStringLiteral("가계부 카테고리를 불러오지 못했어요."), QStringLiteral("家計簿カテゴリーを読み込めませんでした。"),
               QStringLiteral("Could not load ledger categories."));
}

// The text depends on what the reader can do: someone who can manage content is told to add
// categories, while others learn that the owner or an admin has to open the screen first.
QString noCategoriesText(bool canManageContent) {
    if (canManageContent)
        return tr3(QStringLiteral("가계부 지출을 등록하려면 가계부 카테고리를 먼저 추가해 주세요."),
                   QStringLiteral("家計簿支出を追加する前に、家計簿カテゴリーを追加してください。"),
                   QStringLiteral("Add ledger categories before adding ledger expenses."));
    return tr3(QStringLiteral("아직 가계부 카테고리가 없어요.\n소유자 또는 관리자가 이 화면에 들어오면 기본 카테고리가 만들어져요."),
               QStringLiteral("まだ家計簿カテゴリーがありません。\nオーナーまたは管理者がこの画面を開くと基本カテゴリーが作成されます。"),
               QStringLiteral("No ledger categories yet.\nDefault categories are created when the owner or an admin opens this screen."));
}

QString loadFailedText() {
    return tr3(QStringLiteral("가계부 지출을 불러오지 못했어요."), QStringLiteral("家計簿支出を読み込めませんでした。"),
               QStringLiteral("Could not load the ledger expense."));
}

QString saveFailedText() {
    return tr3(QStringLiteral("가계부 지출을 저장하지 못했어요."), QStringLiteral("家計簿支出を保存できませんでした。"),
               QStringLiteral("Could not save the ledger expense."));
}

QString deleteFailedText() {
    return tr3(QStringLiteral("가계부 지출을 삭제하지 못했어요."), QStringLiteral("家計簿支出を削除できませんでした。"),
               QStringLiteral("Could not delete the ledger expense."));
}

QString savedText() {
    return tr3(QStringLiteral("가계부 지출을 저장했어요."), QStringLiteral("家計簿支出を保存しました。"), QStringLiteral("Ledger expense saved."));
}

QString photoAttachFailedText() {
    return tr3(QStringLiteral("사진을 첨부하지 못했어요"), QStringLiteral("写真を添付できませんでした"), QStringLiteral("Couldn't attach the photo"));
}

QString seriesDeletedText(int count) {
    // The number is joined in per language because its place differs: 3 comes first in "3
    // installment expenses deleted" but follows the noun in Korean and Japanese.
    const QString n = QString::number(count);
    return tr3(QStringLiteral("할부 지출 ") + n + QStringLiteral("건이 삭제되었습니다"),
               QStringLiteral("分割支出") + n + QStringLiteral("件が削除されました"), n + QStringLiteral(" installment expenses deleted"));
}

// The name leads in Korean and Japanese, where an honorific is attached to it, and ends the line
// in English.
QString authorLineText(const QString& name) {
    return tr3(name + QStringLiteral("님이 등록"), name + QStringLiteral("さんが登録"), QStringLiteral("Added by ") + name);
}

// Explains a block that has already been decided; nothing is checked here. The switch has no
// default, so compilers that warn about unhandled enumerators can point out a new reason without a
// text.
QString ledgerMoveBlockText(ExpenseLedgerMoveBlock block) {
    switch (block) {
    case ExpenseLedgerMoveBlock::installment:
        return tr3(QStringLiteral("할부 지출은 가계부를 옮길 수 없어요. 회차가 나뉘어 있어 한 건만 옮기면 할부가 깨져요."),
                   QStringLiteral("分割払いの支出は家計簿を移動できません。1回分だけ移動すると分割が崩れます。"),
                   QStringLiteral("Installment expenses can't change ledgers. Moving one payment would break the series."));
    case ExpenseLedgerMoveBlock::fixedExpense:
        return tr3(QStringLiteral("고정지출로 등록된 지출은 옮길 수 없어요. 먼저 고정지출 연결을 해제해 주세요."),
                   QStringLiteral("固定支出に紐づく支出は移動できません。先に固定支出の連携を解除してください。"),
                   QStringLiteral("Expenses linked to a fixed expense can't be moved. Unlink the fixed expense first."));
    // Both reasons come down to the screen in use, so they share one text.
    case ExpenseLedgerMoveBlock::queueEdit:
    case ExpenseLedgerMoveBlock::conversion:
        return tr3(QStringLiteral("이 화면에서는 가계부를 바꿀 수 없어요."), QStringLiteral("この画面では家計簿を変更できません。"),
                   QStringLiteral("The ledger can't be changed on this screen."));
    case ExpenseLedgerMoveBlock::offline:
        return tr3(QStringLiteral("별도 가계부가 관련된 이동은 인터넷 연결이 필요해요."),
                   QStringLiteral("別家計簿が関わる移動にはインターネット接続が必要です。"),
                   QStringLiteral("Moving to or from a separate ledger needs an internet connection."));
    case ExpenseLedgerMoveBlock::ledgerUnavailable:
        return ledgerUnavailableText();
    case ExpenseLedgerMoveBlock::notCreator:
        return tr3(QStringLiteral("내가 등록한 지출만 기본 가계부로 옮길 수 있어요."),
                   QStringLiteral("自分が登録した支出のみ基本の家計簿へ移動できます。"),
                   QStringLiteral("Only expenses you added can be moved to your main ledger."));
    case ExpenseLedgerMoveBlock::hasAttachments:
        return tr3(QStringLiteral("사진 메모가 있는 지출은 별도 가계부로 옮길 수 없어요. 사진을 먼저 삭제해 주세요."),
                   QStringLiteral("写真メモのある支出は別家計簿へ移動できません。先に写真を削除してください。"),
                   QStringLiteral("Expenses with photo notes can't move to a separate ledger. Remove the photos first."));
    }
    // Reached only by a value without a case above; the caller then gets an empty string.
    return {};
}

QString moveBlockedTitle() {
    return tr3(QStringLiteral("가계부를 옮길 수 없어요"), QStringLiteral("この支出は移動できません"), QStringLiteral("Can't move this expense"));
}

// The target is a ledger's display name and is inserted as it is. The Korean particle is written
// "(으)로" because its form depends on the last sound of the name, which is not known here.
QString moveConfirmTitle(const QString& target) {
    return tr3(u'\'' + target + QStringLiteral("'(으)로 옮길까요?"), QStringLiteral("「") + target + QStringLiteral("」へ移動しますか？"),
               QStringLiteral("Move to '") + target + QStringLiteral("'?"));
}

// Both names are needed, and the source comes before the target in all three languages. Swapping
// the arguments would still compile and would describe the opposite move.
QString moveConfirmText(const QString& source, const QString& target) {
    return tr3(QStringLiteral("이 지출을 '") + source + QStringLiteral("'에서 '") + target + QStringLiteral("'(으)로 옮겨요. 원래 가계부의 통계에서는 빠져요."),
               QStringLiteral("この支出を「") + source + QStringLiteral("」から「") + target + QStringLiteral("」へ移動します。元の家計簿の統計からは外れます。"),
               QStringLiteral("This expense will move from '") + source + QStringLiteral("' to '") + target +
                   QStringLiteral("' and leave the original ledger's stats."));
}

// With the flag set, the text still reports a completed move and adds that the receipt image
// stayed behind because it is not on this device.
QString movedText(const QString& target, bool imageLeftBehind) {
    if (imageLeftBehind)
        return tr3(u'\'' + target + QStringLiteral("'(으)로 옮겼어요. 영수증 이미지는 이 기기에 없어 옮기지 못했어요."),
                   QStringLiteral("「") + target + QStringLiteral("」へ移動しました。レシート画像はこの端末にないため移動できませんでした。"),
                   QStringLiteral("Moved to '") + target + QStringLiteral("'. The receipt image isn't on this device, so it wasn't moved."));
    return tr3(u'\'' + target + QStringLiteral("'(으)로 옮겼어요"), QStringLiteral("「") + target + QStringLiteral("」へ移動しました"),
               QStringLiteral("Moved to '") + target + u'\'');
}

// An empty optional means there is nothing to tell the user, as while a move is still in flight;
// callers must not treat it as success or as an empty text. Every other message yields a text.
std::optional<QString> moveFailureText(const QString& failureMessage) {
    if (failureMessage == ExpenseLedgerMoveService::kInFlight) return std::nullopt;
    if (failureMessage == ExpenseLedgerMoveService::kSourceMissing)
        return tr3(QStringLiteral("원본 지출을 찾을 수 없어요. 다른 기기나 멤버가 이미 삭제했을 수 있어요."),
                   QStringLiteral("元の支出が見つかりません。他の端末やメンバーが削除した可能性があります。"),
                   QStringLiteral("The original expense wasn't found. It may have been deleted on another device or by a member."));
    // Here the outcome of the move is uncertain, so the user is asked to look in both ledgers and
    // not simply to try again, which the general text below suggests.
    if (failureMessage == ExpenseLedgerMoveService::kBothSidesUnknown)
        return tr3(QStringLiteral("이동 중 오류가 났어요. 두 가계부에 지출이 모두 남아 있을 수 있으니 확인해 주세요."),
                   QStringLiteral("移動中にエラーが発生しました。両方の家計簿に支出が残っている可能性があるため確認してください。"),
                   QStringLiteral("Something went wrong while moving. The expense may exist in both ledgers—please check."));
    if (failureMessage == ExpenseLedgerMoveService::kImageCopyFailed)
        return tr3(QStringLiteral("영수증 이미지를 옮기지 못해 이동을 멈췄어요. 저장 공간을 확인하고 다시 시도해 주세요."),
                   QStringLiteral("レシート画像をコピーできず、移動を中止しました。保存容量を確認してもう一度お試しください。"),
                   QStringLiteral("The move stopped because the receipt image couldn't be copied. Check your storage and try again."));
    // Last step for messages not matched above: an authorization failure gets the text about
    // authors and admins, and the rest get the general request to try again.
    return sharedWriteFailureText(failureMessage, tr3(QStringLiteral("가계부 이동에 실패했어요. 다시 시도해 주세요."),
                                                      QStringLiteral("移動できませんでした。もう一度お試しください。"),
                                                      QStringLiteral("Couldn't move the expense. Please try again.")));
}

}  // namespace quillet::shared_entry
