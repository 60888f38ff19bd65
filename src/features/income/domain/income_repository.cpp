#include "features/income/domain/income_repository.h"

namespace quillet {

Result<QList<Income>> IncomeRepository::getByMonth(int, int) {
    return Failure(QStringLiteral("Failed to load monthly incomes: incomes are not readable here"));
}

Result<QList<Income>> IncomeRepository::search(const QDateTime&, const QDateTime&, const std::optional<QString>&,
                                               const std::optional<QStringList>&) {
    return Failure(QStringLiteral("Failed to search incomes: incomes are not readable here"));
}

Result<void> IncomeRepository::remove(const QString&) {
    return Failure(QStringLiteral("Failed to delete income: incomes cannot be deleted here"));
}

Result<bool> IncomeRepository::hasAny() {
    return Failure(QStringLiteral("Failed to read incomes: incomes are not readable here"));
}

}  // namespace quillet
