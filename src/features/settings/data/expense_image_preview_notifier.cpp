/*
 * Turns one stored preference into a fixed flag when the provider builds the object; a value
 * stored later is not seen by that object.
 */
#include "features/settings/data/expense_image_preview_notifier.h"

#include "features/sync/data/sync_providers.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

namespace quillet {

// The null test comes first, so a missing store gives true and is not dereferenced.
ExpenseImagePreviewNotifier::ExpenseImagePreviewNotifier(const std::shared_ptr<Preferences>& preferences)
    : _enabled(!preferences || preferences->boolValue(kPreferenceKey, true)) {}

const Provider<const ExpenseImagePreviewNotifier> expenseImagePreviewProvider{
    [](Ref& ref) {
        return std::make_shared<const ExpenseImagePreviewNotifier>(sharedPreferencesOrNone(ref.container()));
    },
    QStringLiteral("expenseImagePreviewProvider")};

}  // namespace quillet
