#pragma once

#include "features/challenge/domain/celebration_service.h"
#include "features/challenge/domain/challenge_repositories.h"
#include "features/challenge/domain/savings_calculator_service.h"
#include "features/challenge/domain/streak_tracking_service.h"
#include "platform/state/provider.h"

namespace quillet {

// The phone's no-spend logic has no counterpart here: the desktop only reads
// what synchronisation brings. The object exists so that what watches it is
// rebuilt with the repositories it follows.
class NoSpendDayService {};

extern const Provider<NoSpendDayRepository> noSpendDayRepositoryProvider;
extern const Provider<StreakRepository> streakRepositoryProvider;
extern const Provider<NoSpendDayService> noSpendDayServiceProvider;
extern const Provider<StreakTrackingService> streakTrackingServiceProvider;
extern const Provider<SavingsCalculatorService> savingsCalculatorServiceProvider;
extern const Provider<CelebrationService> celebrationServiceProvider;

}  // namespace quillet
