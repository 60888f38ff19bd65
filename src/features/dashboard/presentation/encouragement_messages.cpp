#include "features/dashboard/presentation/encouragement_messages.h"

namespace quillet {

QString EncouragementMessages::getMessage(const DailyBudgetEntity& entity) {
    switch (entity.realTimeBudgetLevel()) {
        case BudgetLevel::comfortable: return QStringLiteral("아주 여유로워요!");
        case BudgetLevel::moderate: return QStringLiteral("잘하고 있어요!");
        case BudgetLevel::caution: return QStringLiteral("조금 아껴 쓰세요");
        case BudgetLevel::danger: break;
    }
    return QStringLiteral("예산 초과 위험! 절약하세요");
}

}  // namespace quillet
