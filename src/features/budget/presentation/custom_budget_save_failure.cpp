/*
 * Turns the raw message of a failed save into a sentence for the user in the given language. Two
 * checks look for known causes in the message, and the first that matches decides the text.
 */
#include "features/budget/presentation/custom_budget_save_failure.h"

#include "features/shared_ledger/domain/shared_ledger_write_failure.h"

namespace quillet {

QString localizeCustomBudgetSaveFailure(AppLanguage language, const QString& message) {
    // A refusal wins even when the message also names a duplicate.
    if (isSharedLedgerNotAuthorized(message))
        return Texts3{QStringLiteral("이 작업은 소유자와 관리자만 할 수 있어요."), QStringLiteral("この操作はオーナーと管理者のみ行えます。"),
                      QStringLiteral("Only the owner and admins can do this.")}
            .in(language);
    if (isSharedLedgerDuplicate(message))
        return Texts3{QStringLiteral("같은 이름의 맞춤 예산이 이미 있어요. 다른 이름을 사용해주세요."),
                      QStringLiteral("同じ名前のカスタム予算がすでにあります。別の名前を使用してください。"),
                      QStringLiteral("A custom budget with this name already exists. Use a different name.")}
            .in(language);
    // A message that neither check recognises is not shown itself; the user reads this general
    // sentence in its place.
    return Texts3{QStringLiteral("맞춤 예산을 저장하지 못했어요."), QStringLiteral("カスタム予算を保存できませんでした。"),
                  QStringLiteral("Couldn't save the custom budget.")}
        .in(language);
}

}  // namespace quillet
