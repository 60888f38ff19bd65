#pragma once

#include "features/notification/domain/challenge_encouragement_service.h"
#include "features/notification/domain/morning_reminder_service.h"
#include "features/notification/domain/notification_settings_data_source.h"
#include "features/notification/domain/scheduled_reminder_service.h"
#include "platform/state/provider.h"

namespace quillet {

// A new store object over the settings row of the one database; each
// reminder service and the settings page hold their own.
std::shared_ptr<NotificationSettingsDataSource> newNotificationSettingsStore();

// The three reminder services over NotificationService::instance, each with
// its own store object over the one database; they live as long as the window.
// Bound, like the store, in data/reminder_service_providers.cpp.
extern const Provider<MorningReminderService> morningReminderServiceProvider;
// Rebuilt when the streak service, the expense repository, the currency or
// the language change; its texts follow the application's language.
extern const Provider<ChallengeEncouragementService> challengeEncouragementServiceProvider;
extern const Provider<ScheduledReminderService> scheduledReminderServiceProvider;

}  // namespace quillet
