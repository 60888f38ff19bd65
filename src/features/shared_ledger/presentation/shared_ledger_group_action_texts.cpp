/*
 * Turns a role, a name or the result of a group action into a ready text, keeping no state. Texts
 * go to tr3 in the order Korean, Japanese, English, and a name is joined in separately for each
 * language because its place in the sentence differs. The claim and rename outcomes settle success
 * first, then look for a known refusal, and end in a generic text, so the raw failure message
 * never reaches the user.
 */
#include "features/shared_ledger/presentation/shared_ledger_group_action_texts.h"

#include "features/shared_ledger/domain/shared_ledger_invite_link.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "l10n/app_language.h"

namespace quillet::SharedLedgerGroupActionTexts {

QString cancel() { return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }

// Fills the five fields by position: title, question, note, success, failure. All are strings, so
// a swapped pair would still compile and put the wrong words in the dialog; both branches must
// keep the struct's order. Only the question contains the name, put in as given.
LeaveOrDelete leaveOrDelete(bool owner, const QString& name) {
    // Question and note both point the owner to a transfer first, since deleting takes the ledger
    // from all members.
    if (owner)
        return {tr3(QStringLiteral("별도 가계부 삭제"), QStringLiteral("サブ家計簿を削除"), QStringLiteral("Delete separate ledger")),
                tr3(name + QStringLiteral(" 별도 가계부를 삭제할까요? 모든 멤버가 더 이상 이 가계부 데이터를 볼 수 없어요. 본인만 나가려면 먼저 소유권을 이전하세요."),
                    name + QStringLiteral(" サブ家計簿を削除しますか？すべてのメンバーがこの家計簿データを見られなくなります。自分だけ退出したい場合は、先に所有権を移譲してください。"),
                    QStringLiteral("Delete ") + name +
                        QStringLiteral("? All members will no longer be able to view this ledger data. To leave only yourself, transfer ownership first.")),
                tr3(QStringLiteral("소유자가 삭제하면 모든 멤버가 더 이상 이 별도 가계부를 볼 수 없어요. 본인만 나가려면 먼저 다른 멤버에게 소유권을 이전하세요."),
                    QStringLiteral("所有者が削除すると、すべてのメンバーがこのサブ家計簿を見られなくなります。自分だけ退出したい場合は、先に他のメンバーへ所有権を移譲してください。"),
                    QStringLiteral("When the owner deletes a separate ledger, all members lose access to it. To leave only yourself, transfer "
                                   "ownership to another member first.")),
                tr3(QStringLiteral("별도 가계부를 삭제했어요."), QStringLiteral("サブ家計簿を削除しました。"), QStringLiteral("Deleted the separate ledger.")),
                tr3(QStringLiteral("별도 가계부를 삭제하지 못했어요."), QStringLiteral("サブ家計簿を削除できませんでした。"),
                    QStringLiteral("Could not delete the separate ledger."))};
    // An admin gets these texts as well, because only the owner flag is tested.
    return {tr3(QStringLiteral("별도 가계부 나가기"), QStringLiteral("サブ家計簿から退出"), QStringLiteral("Leave separate ledger")),
            tr3(name + QStringLiteral(" 별도 가계부에서 나갈까요? 내 화면에서만 사라지고, 다른 멤버의 가계부 데이터는 유지돼요."),
                name + QStringLiteral(" サブ家計簿から退出しますか？自分の画面からだけ消え、他のメンバーの家計簿データは維持されます。"),
                QStringLiteral("Leave ") + name + QStringLiteral("? It will disappear only for you, and other members will keep the ledger data.")),
            tr3(QStringLiteral("멤버가 나가면 내 화면에서만 별도 가계부가 사라지고, 다른 멤버의 가계부 데이터는 유지돼요."),
                QStringLiteral("メンバーが退出すると、自分の画面からだけサブ家計簿が消え、他のメンバーの家計簿データは維持されます。"),
                QStringLiteral("When a member leaves, the separate ledger disappears only for that member. Other members keep the ledger data.")),
            tr3(QStringLiteral("별도 가계부에서 나갔어요."), QStringLiteral("サブ家計簿から退出しました。"), QStringLiteral("Left the separate ledger.")),
            tr3(QStringLiteral("별도 가계부에서 나가지 못했어요."), QStringLiteral("サブ家計簿から退出できませんでした。"),
                QStringLiteral("Could not leave the separate ledger."))};
}

QString claimTitle() { return tr3(QStringLiteral("소유권 가져오기"), QStringLiteral("所有権を引き継ぐ"), QStringLiteral("Claim ownership")); }

// The inactivity condition is only told here, not checked; a refusal for it arrives later as
// "owner_still_active" in claimOutcome.
QString claimQuestion(const QString& name) {
    return tr3(name + QStringLiteral(" 별도 가계부의 소유권을 가져올까요? 소유자가 오랫동안 활동하지 않은 경우에만 가능해요."),
               name + QStringLiteral(" の所有権を引き継ぎますか？所有者が長期間活動していない場合のみ可能です。"),
               QStringLiteral("Claim ownership of ") + name + QStringLiteral("? This is only possible when the owner has been inactive for a long time."));
}

SharedLedgerOutcome claimOutcome(const Result<void>& result) {
    // The last value marks the outcome as neutral. The failures below leave it out, so it stays
    // false and they are told in red.
    if (result.isSuccess())
        return {tr3(QStringLiteral("소유권을 가져왔어요."), QStringLiteral("所有権を引き継ぎました。"), QStringLiteral("You are now the owner.")), true,
                true};
    // The words are searched for anywhere in the message, so text around them does no harm, but
    // their case must match.
    const QString& message = result.message();
    if (message.contains(QLatin1String("owner_still_active")))
        return {tr3(QStringLiteral("소유자가 아직 활동 중이라 가져올 수 없어요."), QStringLiteral("所有者がまだ活動中のため、引き継げません。"),
                    QStringLiteral("The owner is still active, so ownership can't be claimed.")),
                false};
    if (message.contains(QLatin1String("admin_priority")))
        return {tr3(QStringLiteral("관리자가 있는 가계부는 관리자만 소유권을 가져올 수 있어요."),
                    QStringLiteral("管理者がいる家計簿では、管理者のみ所有権を引き継げます。"),
                    QStringLiteral("When this ledger has admins, only an admin can claim ownership.")),
                false};
    // An empty message ends here too, as does any refusal whose words are not listed above.
    return {tr3(QStringLiteral("소유권을 가져오지 못했어요."), QStringLiteral("所有権を引き継げませんでした。"), QStringLiteral("Couldn't claim ownership.")),
            false};
}

SharedLedgerOutcome renameOutcome(const Result<void>& result) {
    if (result.isSuccess())
        return {tr3(QStringLiteral("이름을 변경했어요."), QStringLiteral("名前を変更しました。"), QStringLiteral("Name updated.")), true, true};
    // The shared helper decides what counts as a not-authorized refusal, so this text follows its
    // rule rather than a word listed here.
    if (isSharedLedgerNotAuthorized(result.message()))
        return {tr3(QStringLiteral("이름 변경은 소유자와 관리자만 할 수 있어요."), QStringLiteral("名前の変更は所有者と管理者のみ可能です。"),
                    QStringLiteral("Only the owner or admins can rename this ledger.")),
                false};
    return {tr3(QStringLiteral("이름을 변경하지 못했어요."), QStringLiteral("名前を変更できませんでした。"), QStringLiteral("Couldn't update the name.")),
            false};
}

// Takes a bare message, not a result, so it is for use after a failure only: even an empty message
// gives a red outcome.
SharedLedgerOutcome inviteFailure(const QString& message) {
    // The same sentence a refused join shows, so both sides of an invite read alike.
    if (message.contains(QLatin1String("group_full"))) return {sharedLedgerFullText(), false};
    return {tr3(QStringLiteral("초대 코드를 만들지 못했어요."), QStringLiteral("招待コードを作成できませんでした。"),
                QStringLiteral("Could not create an invite code.")),
            false};
}

// For the name "Trip" and the code "ab12", the English text opens with "You're invited to the
// 'Trip' separate ledger!", gives the link on the second line and ends with "(Invite code for
// manual entry: ab12)". Only the link goes through sharedLedgerInviteLink; the code in brackets is
// not altered.
QString inviteShareText(const SharedLedgerInvite& invite) {
    const QString& name = invite.groupName;
    const QString& code = invite.inviteCode;
    const QString link = sharedLedgerInviteLink(code);
    return tr3(name + QStringLiteral(" 별도 가계부에 초대해요!\n링크를 누르면 바로 참여할 수 있어요: ") + link +
                   QStringLiteral("\n(앱에서 직접 입력할 초대 코드: ") + code + QLatin1Char(')'),
               QStringLiteral("「") + name + QStringLiteral("」サブ家計簿に招待します！\nリンクをタップすると参加できます: ") + link +
                   QStringLiteral("\n（アプリで入力する招待コード: ") + code + QStringLiteral("）"),
               QStringLiteral("You're invited to the '") + name + QStringLiteral("' separate ledger!\nTap the link to join: ") + link +
                   QStringLiteral("\n(Invite code for manual entry: ") + code + QLatin1Char(')'));
}

// Compares the whole word with its case, so "Owner" or an empty role is labelled Member.
QString memberRoleLabel(const QString& role) {
    if (role == QLatin1String("owner")) return tr3(QStringLiteral("소유자"), QStringLiteral("所有者"), QStringLiteral("Owner"));
    if (role == QLatin1String("admin")) return tr3(QStringLiteral("관리자"), QStringLiteral("管理者"), QStringLiteral("Admin"));
    return tr3(QStringLiteral("멤버"), QStringLiteral("メンバー"), QStringLiteral("Member"));
}

// In English, "admin" gives "Admin" on another person's row and "Admin · You" on one's own.
QString memberSubtitle(const QString& role, bool isCurrentUser) {
    const QString label = memberRoleLabel(role);
    if (!isCurrentUser) return label;
    return label + tr3(QStringLiteral(" · 나"), QStringLiteral(" · 自分"), QStringLiteral(" · You"));
}

}  // namespace quillet::SharedLedgerGroupActionTexts
