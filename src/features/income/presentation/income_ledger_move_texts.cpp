/*
 * Builds the texts of a ledger move: ledger names, the confirmation with its buttons, and the
 * messages for success, a blocked start and a failure. The wordings go to tr3 in the order Korean,
 * Japanese, English, and a new text must keep that order. Ledger names are passed in as finished
 * strings, which incomeLedgerName can supply from a ledger and the list of groups. Nothing is
 * stored between calls.
 */
#include "features/income/presentation/income_ledger_move_texts.h"

#include "features/income/domain/income_ledger_move_service.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "l10n/app_language.h"

namespace quillet {

QString incomeLedgerName(const LedgerRef& ledger, const QList<SharedLedgerGroup>& groups) {
    if (!ledger.isShared()) return tr3(QStringLiteral("기본 가계부"), QStringLiteral("基本の家計簿"), QStringLiteral("Main ledger"));
    for (const SharedLedgerGroup& group : groups)
        if (group.id == *ledger.sharedGroupId) return group.name;
    // A shared ledger that is not in the given list still gets a general name: with groups "g1"
    // and "g2", the ledger "g3" is called "Separate".
    return tr3(QStringLiteral("별도"), QStringLiteral("サブ"), QStringLiteral("Separate"));
}

namespace income_ledger_move_texts {

QString confirmTitle(const QString& targetName) {
    // The Korean particle is written as "(으)로" because its form depends on the last sound of the
    // name, which is not known here.
    return tr3(QStringLiteral("'") + targetName + QStringLiteral("'(으)로 옮길까요?"),
               QStringLiteral("「") + targetName + QStringLiteral("」へ移動しますか？"),
               QStringLiteral("Move to '") + targetName + QStringLiteral("'?"));
}

QString confirmBody(bool fromPersonal, const QString& sourceName, const QString& targetName) {
    // The main ledger is named in the fixed wording here, so sourceName goes unused in this case.
    // Moves out of a shared ledger, also those back to the personal one, take the text below with
    // both names.
    if (fromPersonal)
        return tr3(QStringLiteral("이 수입을 '") + targetName + QStringLiteral("' 가계부로 옮겨요. 기본 가계부의 통계에서는 빠져요."),
                   QStringLiteral("この収入を「") + targetName + QStringLiteral("」へ移動します。基本の家計簿の統計からは外れます。"),
                   QStringLiteral("This income will move to the '") + targetName +
                       QStringLiteral("' ledger and leave your main ledger's stats."));
    return tr3(QStringLiteral("이 수입을 '") + sourceName + QStringLiteral("'에서 '") + targetName +
                   QStringLiteral("'(으)로 옮겨요. 원래 가계부의 통계에서는 빠져요."),
               QStringLiteral("この収入を「") + sourceName + QStringLiteral("」から「") + targetName +
                   QStringLiteral("」へ移動します。元の家計簿の統計からは外れます。"),
               QStringLiteral("This income will move from '") + sourceName + QStringLiteral("' to '") + targetName +
                   QStringLiteral("' and leave the original ledger's stats."));
}

QString cancelButton() { return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }

QString moveButton() { return tr3(QStringLiteral("옮기기"), QStringLiteral("移動"), QStringLiteral("Move")); }

QString moved(const QString& targetName) {
    return tr3(QStringLiteral("'") + targetName + QStringLiteral("'(으)로 옮겼어요"),
               QStringLiteral("「") + targetName + QStringLiteral("」へ移動しました"),
               QStringLiteral("Moved to '") + targetName + QStringLiteral("'"));
}

QString blocked(IncomeLedgerMoveBlock block) {
    // Any block other than ledgerUnavailable gets the connection text, so a new kind of block
    // needs its own branch before that return.
    if (block == IncomeLedgerMoveBlock::ledgerUnavailable)
        return tr3(QStringLiteral("이 가계부를 찾을 수 없어요. 가계부 목록을 확인해 주세요."),
                   QStringLiteral("この家計簿が見つかりません。家計簿一覧を確認してください。"),
                   QStringLiteral("This ledger isn't available. Check your ledger list."));
    return tr3(QStringLiteral("별도 가계부가 관련된 이동은 인터넷 연결이 필요해요."),
               QStringLiteral("別家計簿が関わる移動にはインターネット接続が必要です。"),
               QStringLiteral("Moving to or from a separate ledger needs an internet connection."));
}

QString sourceMissing() {
    return tr3(QStringLiteral("원본 지출을 찾을 수 없어요. 다른 기기나 멤버가 이미 삭제했을 수 있어요."),
               QStringLiteral("元の支出が見つかりません。他の端末やメンバーが削除した可能性があります。"),
               QStringLiteral("The original expense wasn't found. It may have been deleted on another device or by a member."));
}

QString failure(const QString& message) {
    // The kind of failure is recognised by comparing the whole message text. A message with
    // anything added to it would miss both constants and fall through to the later cases.
    if (message == IncomeLedgerMoveService::kSourceMissing) return sourceMissing();
    if (message == IncomeLedgerMoveService::kBothSidesUnknown)
        return tr3(QStringLiteral("이동 중 오류가 났어요. 두 가계부에 지출이 모두 남아 있을 수 있으니 확인해 주세요."),
                   QStringLiteral("移動中にエラーが発生しました。両方の家計簿に支出が残っている可能性があるため確認してください。"),
                   QStringLiteral("Something went wrong while moving. The expense may exist in both ledgers—please check."));
    // A refusal for lack of rights is recognised by the shared ledger's own helper, not by a
    // constant of the move service.
    if (isSharedLedgerNotAuthorized(message))
        return tr3(QStringLiteral("다른 멤버가 기록한 지출은 작성자와 관리자만 수정·삭제할 수 있어요."),
                   QStringLiteral("他のメンバーが記録した支出は、記録した本人と管理者のみ編集・削除できます。"),
                   QStringLiteral("Only the person who recorded an expense and the admins can edit or delete it."));
    // An unrecognised message is not shown to the user; this general text takes its place.
    return tr3(QStringLiteral("가계부 이동에 실패했어요. 다시 시도해 주세요."), QStringLiteral("移動できませんでした。もう一度お試しください。"),
               QStringLiteral("Couldn't move the expense. Please try again."));
}

}  // namespace income_ledger_move_texts

}  // namespace quillet
