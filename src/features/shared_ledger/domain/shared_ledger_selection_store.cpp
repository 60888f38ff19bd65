/*
 * Keeps each account's chosen group id in the preferences and offers it as a provider value. The
 * store trims ids on the way in and out and turns a refused write into an Error. The family
 * provider reads the store once per evaluation and does not watch the preferences, so whoever
 * writes through the store must invalidate that user's value afterwards.
 */
#include "features/shared_ledger/domain/shared_ledger_selection_store.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

SharedLedgerSelectionStore::SharedLedgerSelectionStore(std::shared_ptr<Preferences> preferences)
    : _preferences(std::move(preferences)) {}

QString SharedLedgerSelectionStore::keyFor(const QString& userId) {
    // User u1 gets "shared_ledger_selected_group_id.u1"; spaces around the id do not make a second
    // key.
    return kKeyPrefix + QLatin1Char('.') + userId.trimmed();
}

std::optional<QString> SharedLedgerSelectionStore::loadSelectedGroupId(const QString& userId) const {
    const std::optional<QString> stored = _preferences->getString(keyFor(userId));
    if (!stored || stored->trimmed().isEmpty()) return std::nullopt;
    return stored->trimmed();
}

void SharedLedgerSelectionStore::selectGroup(const QString& groupId, const QString& userId) const {
    const QString trimmed = groupId.trimmed();
    // Both calls answer whether the write succeeded, so one check below covers storing and
    // removing.
    const bool stored = trimmed.isEmpty() ? _preferences->remove(keyFor(userId)) : _preferences->setString(keyFor(userId), trimmed);
    if (!stored) throw Error(QStringLiteral("The preferences file could not be written"));
}

void SharedLedgerSelectionStore::clear(const QString& userId) const {
    if (!_preferences->remove(keyFor(userId))) throw Error(QStringLiteral("The preferences file could not be written"));
}

const Provider<SharedLedgerSelectionStore> sharedLedgerSelectionStoreProvider{
    [](Ref& ref) { return std::make_shared<SharedLedgerSelectionStore>(ref.read(sharedPreferencesProvider)); },
    QStringLiteral("sharedLedgerSelectionStoreProvider")};

const FutureFamilyProvider<std::optional<QString>, QString> sharedLedgerSelectedGroupIdProvider{
    [](Ref& ref, const QString& userId) -> QCoro::Task<std::optional<QString>> {
        const std::shared_ptr<SharedLedgerSelectionStore> store = ref.watch(sharedLedgerSelectionStoreProvider);
        std::optional<QString> selected = store->loadSelectedGroupId(userId);
        co_return selected;
    },
    QStringLiteral("sharedLedgerSelectedGroupIdProvider"), true};

}  // namespace quillet
