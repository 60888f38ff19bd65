/*
 * Builds the three reminder services over the shared notification service, giving each a settings
 * store of its own. The stores are separate objects on the one ExpenseDatabase instance, so they
 * read and write the same row.
 */
#include "features/notification/domain/reminder_service_providers.h"

#include "core/currency/currency_provider.h"
#include "data/expense_database.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/challenge/data/challenge_providers.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/notification/data/notification_settings_data_source_impl.h"
#include "features/notification/domain/notification_service.h"
#include "platform/state/provider_container.h"

namespace quillet {

// Returns a new store on each call; it holds only a reference to the shared database, so nothing
// has to be kept in step between stores.
std::shared_ptr<NotificationSettingsDataSource> newNotificationSettingsStore() {
    return std::make_shared<NotificationSettingsDataSourceImpl>(ExpenseDatabase::instance());
}

const Provider<MorningReminderService> morningReminderServiceProvider{
    [](Ref& ref) {
        return std::make_shared<MorningReminderService>(
            NotificationService::instance(), newNotificationSettingsStore(),
            MorningReminderService::budgetCheckOver(ref.watch(budgetRepositoryProvider)));
    },
    QStringLiteral("morningReminderServiceProvider")};

const Provider<ChallengeEncouragementService> challengeEncouragementServiceProvider{
    [](Ref& ref) {
        // The results of these three are dropped: watching them only makes this provider depend on
        // them. The locale below is watched too, and its value is passed on.
        ref.watch(streakTrackingServiceProvider);
        ref.watch(expenseRepositoryProvider);
        ref.watch(currencyConfigProvider);
        return std::make_shared<ChallengeEncouragementService>(NotificationService::instance(), newNotificationSettingsStore(),
                                                               ref.watch(appLocaleProvider));
    },
    QStringLiteral("challengeEncouragementServiceProvider")};

// Watches nothing, so no other provider's change affects this service.
const Provider<ScheduledReminderService> scheduledReminderServiceProvider{
    [](Ref&) { return std::make_shared<ScheduledReminderService>(NotificationService::instance(), newNotificationSettingsStore()); },
    QStringLiteral("scheduledReminderServiceProvider")};

}  // namespace quillet
