/*
 * Supplies the wording for four situations in which a shared-ledger screen shows an explanation
 * instead of its content. Each function builds a fresh value from the language current at the
 * call, so a view has to ask again after a language change. The fields are filled by position as
 * icon, title, message and action label; all four are strings, so a wrong order would still
 * compile.
 */
#include "features/shared_ledger/presentation/shared_ledger_onboarding_texts.h"

#include "l10n/app_language.h"

namespace quillet {

// The button leads to the account settings, since connecting an account is the step that is needed
// before a separate ledger can be used.
SharedLedgerOnboardingText SharedLedgerOnboardingText::accountRequired() {
    return {QStringLiteral("account_circle"),
            tr3(QStringLiteral("계정 연결이 필요해요"), QStringLiteral("アカウント連携が必要です"), QStringLiteral("Connect an account first")),
            tr3(QStringLiteral("별도 가계부는 백업과 공유를 위해 계정 연결 후 사용할 수 있어요. 함께 쓰는 멤버도 최신 버전에서만 별도 가계부를 볼 수 있어요."),
                QStringLiteral("サブ家計簿はバックアップと共有のため、アカウント連携後に利用できます。一緒に使うメンバーも最新バージョンでのみサブ家計簿を表示できます。"),
                QStringLiteral("A separate ledger needs an account connection for backup and sharing. Members can see separate ledgers only "
                               "on the latest app version.")),
            tr3(QStringLiteral("계정 설정으로 이동"), QStringLiteral("アカウント設定へ移動"), QStringLiteral("Go to account settings"))};
}

// The message also points to custom budgets, for users who only want to split their own spending
// and need no second ledger.
SharedLedgerOnboardingText SharedLedgerOnboardingText::setupRequired() {
    return {QStringLiteral("group_add"),
            tr3(QStringLiteral("별도 가계부를 만들어 보세요"), QStringLiteral("サブ家計簿を作ってみましょう"), QStringLiteral("Create a separate ledger")),
            tr3(QStringLiteral("개인 가계부와 완전히 분리된 별도 장부예요. 법인카드·모임·공동 생활비처럼 내 소비와 섞이면 안 되는 지출을 관리하고, "
                               "원하면 다른 사람을 초대해 함께 쓸 수 있어요. 내 소비를 목적별로 나눠 보고 싶다면 맞춤 예산을 사용하세요."),
                QStringLiteral("個人の家計簿と完全に分かれた別の帳簿です。法人カード・グループ・共同の生活費など、自分の支出と混ざってはいけない支出の管理に使えます。"
                               "一人でも使えて、招待すれば一緒に使うこともできます。自分の支出を目的別に分けて見たい場合はカスタム予算をご利用ください。"),
                QStringLiteral("A ledger fully separated from your personal one — for spending that shouldn't mix with your own stats, like a "
                               "corporate card, a group fund, or shared household costs. Use it alone, or invite someone to share it. To "
                               "split your own spending by purpose, use custom budgets instead.")),
            tr3(QStringLiteral("가계부 관리로 이동"), QStringLiteral("家計簿の管理へ移動"), QStringLiteral("Go to ledger management"))};
}

// The title arrives already worded and is used as it is; only the message and the Retry label are
// chosen here. No cause is taken in, so different errors read the same.
SharedLedgerOnboardingText SharedLedgerOnboardingText::loadFailed(const QString& screenTitle) {
    return {QStringLiteral("error_outline"), screenTitle,
            tr3(QStringLiteral("별도 가계부 정보를 불러오지 못했어요."), QStringLiteral("サブ家計簿情報を読み込めませんでした。"),
                QStringLiteral("Could not load separate ledger information.")),
            tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry"))};
}

// Covers a deleted ledger and a lost membership with one text, without telling which of them
// applies. The button only goes back; picking another ledger is left to the user.
SharedLedgerOnboardingText SharedLedgerOnboardingText::notAvailable() {
    return {QStringLiteral("search_off"),
            tr3(QStringLiteral("이 가계부를 찾을 수 없어요"), QStringLiteral("この家計簿が見つかりません"), QStringLiteral("This ledger isn't available")),
            tr3(QStringLiteral("삭제됐거나 더 이상 멤버가 아니에요. 관리 화면에서 가계부를 다시 선택해 주세요."),
                QStringLiteral("削除されたか、メンバーではなくなりました。管理画面から家計簿を選び直してください。"),
                QStringLiteral("It was deleted or you're no longer a member. Pick a ledger again from the management screen.")),
            tr3(QStringLiteral("돌아가기"), QStringLiteral("戻る"), QStringLiteral("Back"))};
}

}  // namespace quillet
