#pragma once

#include "platform/state/provider.h"

namespace quillet {

class WeeklySummaryService;
class WeeklySummaryViewModel;

// The weekly summary over the personal statistics source; kept for the
// application's life and rebuilt with the source.
extern const Provider<WeeklySummaryService> weeklySummaryServiceProvider;

// Kept for the application's life, so that reopening the screen shows the
// week last viewed; a rebuilt service brings a new one at the current week.
extern const Provider<WeeklySummaryViewModel> weeklySummaryViewModelProvider;

}  // namespace quillet
