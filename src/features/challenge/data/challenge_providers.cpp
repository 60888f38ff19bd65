/*
 * Wires the challenge services to their repositories through the provider graph. Savings depends
 * on streak tracking, which depends on the no-spend service, so a change at the daily budget
 * service travels down that chain and rebuilds all three. Celebration depends on the statistics
 * repository alone.
 */
#include "features/challenge/data/challenge_providers.h"

#include "features/challenge/data/challenge_data_sources.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<NoSpendDayRepository> noSpendDayRepositoryProvider{
    [](Ref&) -> std::shared_ptr<NoSpendDayRepository> { return std::make_shared<NoSpendDayRepositoryImpl>(); },
    QStringLiteral("noSpendDayRepositoryProvider")};

const Provider<StreakRepository> streakRepositoryProvider{
    [](Ref&) -> std::shared_ptr<StreakRepository> { return std::make_shared<StreakRepositoryImpl>(); },
    QStringLiteral("streakRepositoryProvider")};

const Provider<NoSpendDayService> noSpendDayServiceProvider{
    [](Ref& ref) {
        // Both results are dropped: the calls only register the dependencies, and removing one
        // would stop the rebuild it triggers.
        ref.watch(noSpendDayRepositoryProvider);
        ref.watch(dailyBudgetServiceProvider);
        return std::make_shared<NoSpendDayService>();
    },
    QStringLiteral("noSpendDayServiceProvider")};

const Provider<StreakTrackingService> streakTrackingServiceProvider{
    [](Ref& ref) {
        // These two are watched for rebuilds only; the service itself is given just the statistics
        // repository.
        ref.watch(noSpendDayRepositoryProvider);
        ref.watch(noSpendDayServiceProvider);
        return std::make_shared<StreakTrackingService>(ref.watch(streakRepositoryProvider));
    },
    QStringLiteral("streakTrackingServiceProvider")};

const Provider<SavingsCalculatorService> savingsCalculatorServiceProvider{
    [](Ref& ref) {
        return std::make_shared<SavingsCalculatorService>(ref.watch(noSpendDayRepositoryProvider), ref.watch(streakTrackingServiceProvider));
    },
    QStringLiteral("savingsCalculatorServiceProvider")};

const Provider<CelebrationService> celebrationServiceProvider{
    [](Ref& ref) { return std::make_shared<CelebrationService>(ref.watch(streakRepositoryProvider)); },
    QStringLiteral("celebrationServiceProvider")};

}  // namespace quillet
