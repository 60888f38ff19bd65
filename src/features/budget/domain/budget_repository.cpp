/*
 * Supplies the repository's default queries, each built on a pure virtual read of the whole list
 * and then narrowed in memory, so an implementation may override them with a narrower read. A
 * failed read ends the query.
 */
#include "features/budget/domain/budget_repository.h"

#include "base/log.h"
#include "features/budget/domain/budget_period_resolver.h"

namespace quillet {

Result<QList<BudgetCycle>> BudgetRepository::listCyclesOverlapping(const QDateTime& now, const QDateTime& from, const QDateTime& to) {
    const Result<QList<BudgetCycle>> all = listAllCyclesForPicker(now);
    if (all.isFailure()) return all;
    return Success<QList<BudgetCycle>>{cyclesOverlapping(all.value(), from, to)};
}

Result<std::optional<BudgetPeriodSettingsEntity>> BudgetRepository::getPeriodSettingsAt(const QDateTime& instant) {
    const Result<QList<BudgetPeriodSettingsEntity>> rows = getPeriodSettingsAsc();
    if (rows.isFailure()) return rows.failure();
    // No row in effect is still a Success, holding an empty optional; only a failed read is a
    // Failure.
    return Success<std::optional<BudgetPeriodSettingsEntity>>{BudgetPeriodResolver::settingsAt(instant, rows.value())};
}

std::optional<QStringList> resolveIncludedCategoryIdsAt(BudgetRepository& repository, const QDateTime& instant) {
    const Result<std::optional<BudgetPeriodSettingsEntity>> read = repository.getPeriodSettingsAt(instant);
    if (read.isFailure()) {
        log::info(QStringLiteral("BudgetIncludedCategories"), QStringLiteral("설정 조회 실패 → 전체 카테고리 폴백"));
        return std::nullopt;
    }
    const std::optional<BudgetPeriodSettingsEntity>& settings = read.value();
    // An empty filter counts as no filter, so a caller that gets a list can rely on at least one
    // id.
    if (settings && settings->includedCategoryIds && !settings->includedCategoryIds->isEmpty())
        return settings->includedCategoryIds;
    return std::nullopt;
}

}  // namespace quillet
