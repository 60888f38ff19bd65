/*
 * Picks one short sentence in the interface language for the budget level that the entity reports.
 */
#include "features/dashboard/presentation/encouragement_messages.h"

#include "l10n/app_language.h"

namespace quillet {

QString EncouragementMessages::getMessage(const DailyBudgetEntity& entity) {
    switch (entity.realTimeBudgetLevel()) {
        case BudgetLevel::comfortable:
            return tr3(QStringLiteral("아주 여유로워요!"), QStringLiteral("とても余裕があります！"),
                       QStringLiteral("Plenty of room today!"));
        case BudgetLevel::moderate:
            return tr3(QStringLiteral("잘하고 있어요!"), QStringLiteral("いい調子です！"),
                       QStringLiteral("You're doing well!"));
        case BudgetLevel::caution:
            return tr3(QStringLiteral("조금 아껴 쓰세요"), QStringLiteral("少し節約しましょう"),
                       QStringLiteral("Spend a little less"));
        // Danger leaves the switch for the return below, which thus also answers for a value
        // outside the enumeration. Without a default case, compilers can warn when a new level is
        // not handled.
        case BudgetLevel::danger: break;
    }
    return tr3(QStringLiteral("예산 초과 위험! 절약하세요"), QStringLiteral("予算オーバーの危険！節約しましょう"),
               QStringLiteral("Close to going over! Cut back"));
}

}  // namespace quillet
