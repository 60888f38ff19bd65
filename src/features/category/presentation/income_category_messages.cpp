/*
 * Supplies the texts for rejected income category names and failed changes, including the
 * duplicate check made before anything is sent to the store.
 */
#include "features/category/presentation/income_category_messages.h"

#include "l10n/app_language.h"

namespace quillet {

QString incomeCategoryDuplicateNameText() {
    return tr3(QStringLiteral("이미 존재하는 카테고리 이름입니다"), QStringLiteral("すでに存在するカテゴリー名です"),
               QStringLiteral("This category name already exists"));
}

std::optional<QString> validateIncomeCategoryName(const std::optional<QList<IncomeCategory>>& shown,
                                                  const QString& name, const QString& exceptId) {
    if (!shown) return std::nullopt;
    // Only the stored names are trimmed, so `name` has to arrive trimmed. A list that is not known
    // raises no objection and leaves the decision to the store.
    for (const IncomeCategory& category : *shown) {
        if (category.id != exceptId && category.name.trimmed() == name) return incomeCategoryDuplicateNameText();
    }
    return std::nullopt;
}

QString localizeIncomeCategoryFailure(const QString& message, const QString& fallback) {
    if (message.contains(QLatin1String("not_authorized")))
        return tr3(QStringLiteral("이 작업은 소유자와 관리자만 할 수 있어요."), QStringLiteral("この操作はオーナーと管理者のみ行えます。"),
                   QStringLiteral("Only the owner and admins can do this."));
    // Matching is by case-sensitive substring, hence the two spellings; both give the same text as
    // the check above.
    if (message.contains(QLatin1String("duplicate_unique")) || message.contains(QLatin1String("Duplicate")))
        return incomeCategoryDuplicateNameText();
    return fallback;
}

}  // namespace quillet
