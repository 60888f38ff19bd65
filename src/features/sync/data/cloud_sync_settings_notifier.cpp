/*
 * Keeps the cloud sync setting and its sync history as one state object and announces each change
 * through stateChanged. Creating the provider starts load(), which reads the sync meta, stores the
 * setting as on and tells the push service. Loading and switching first publish a copy marked as
 * loading and then replace it with a result or, on an exception, with the old values plus a
 * message. Requests to turn sync off end up stored as on, so the interesting path of setEnabled is
 * turning it on again, which also resets the sync cursor.
 */
#include "features/sync/data/cloud_sync_settings_notifier.h"

#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/domain/sync_telemetry.h"
#include "platform/prefs/preferences.h"

#include <qcoro/qcorosignal.h>
#include <stdexcept>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr auto kSyncSettingsTag = u"CloudSyncSettings";
// This key decides for all three: clearAuthLostMarkers touches the other two only when it is set.
const QString kAuthLostPending = QStringLiteral("sync_auth_lost_pending");
const QString kAuthLostNotified = QStringLiteral("sync_auth_lost_notified");
const QString kAuthLostLastUserId = QStringLiteral("sync_auth_lost_last_user_id");

}  // namespace

// The default does nothing and finishes at once, so awaiting it costs nothing where no other value
// is provided.
const ValueProvider<DeactivateAllDesktopSessions> deactivateAllDesktopSessionsProvider{
    [](Ref&) -> DeactivateAllDesktopSessions { return []() -> QCoro::Task<void> { co_return; }; },
    QStringLiteral("deactivateAllDesktopSessionsProvider")};

const Provider<CloudSyncSettingsNotifier> cloudSyncSettingsProvider{
    [](Ref& ref) {
        auto notifier = std::make_shared<CloudSyncSettingsNotifier>(ref.container());
        // Nobody waits for this load, so a reader may meet a state that is not initialised;
        // ensureLoadedEnabled is the way to wait for it.
        fireAndForget(notifier->load(), QStringLiteral("CloudSyncSettings"));
        return notifier;
    },
    QStringLiteral("cloudSyncSettingsProvider")};

CloudSyncSettingsNotifier::CloudSyncSettingsNotifier(ProviderContainer& container, QObject* parent)
    : CloudSyncSettingsNotifier(container.read(syncRepositoryProvider), sharedPreferencesOrNone(container), container.read(syncPushServiceProvider),
                                container.read(deactivateAllDesktopSessionsProvider), parent) {}

CloudSyncSettingsNotifier::CloudSyncSettingsNotifier(std::shared_ptr<SyncRepository> repository, std::shared_ptr<Preferences> preferences,
                                                     std::shared_ptr<SyncPushService> pushService, DeactivateAllDesktopSessions deactivateAll,
                                                     QObject* parent)
    : QObject(parent),
      _repository(std::move(repository)),
      _preferences(std::move(preferences)),
      _pushService(std::move(pushService)),
      _deactivateAll(std::move(deactivateAll)) {}

// Leaves all collaborators null. load() then ends with an error message in the state instead of a
// crash.
CloudSyncSettingsNotifier::CloudSyncSettingsNotifier(QObject* parent) : QObject(parent) {}
CloudSyncSettingsNotifier::~CloudSyncSettingsNotifier() = default;

void CloudSyncSettingsNotifier::setState(CloudSyncSettingsState state) {
    // Stored before the signal, so slots that read the state see the new one.
    _state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> CloudSyncSettingsNotifier::load() {
    // A call during a running load, for instance from a slot of stateChanged, waits for that load
    // instead of starting a second one.
    if (_loading) {
        co_await qCoro(this, &CloudSyncSettingsNotifier::loadFinished);
        co_return;
    }
    _loading = true;
    try {
        co_await loadInternal();
    } catch (...) {
        // loadInternal keeps its errors in the state; nothing is left to escape.
    }
    // Cleared before the signal, so a waiter that resumes can start a new load. The catch above
    // makes sure this point is reached; otherwise waiters would hang and later calls would join
    // them.
    _loading = false;
    emit loadFinished();
}

QCoro::Task<void> CloudSyncSettingsNotifier::loadInternal() {
    // Starts from the current state, so the old values stay visible while loading.
    CloudSyncSettingsState loading = _state;
    loading.isLoading = true;
    loading.errorMessage.reset();
    setState(loading);
    QString failure;
    try {
        if (!_repository || !_preferences) throw std::runtime_error("cloud sync settings are not wired");
        const SyncMeta meta = _repository->getSyncMeta();
        const std::optional<bool> stored = _preferences->getBool(kEnabledKey);
        // A missing value and a stored false are both overwritten; an existing true is not written
        // again.
        if (!stored || !*stored) _preferences->setBool(kEnabledKey, true);
        if (_pushService) _pushService->setCloudSyncEnabled(true);
        // The leading bools are given by position, so reordering those fields in the struct would
        // still compile but change their meaning.
        setState(CloudSyncSettingsState{true, false, true, meta.hasHistory(), meta, std::nullopt});
        co_return;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    // Marked as initialised even though it failed, so ensureLoadedEnabled does not load again on
    // each call.
    setFailure(failure, /*initialized=*/true);
}

QCoro::Task<bool> CloudSyncSettingsNotifier::ensureLoadedEnabled() {
    if (!_state.initialized) co_await load();
    // After a failed load this is the value held before it, as setFailure leaves `enabled` alone.
    co_return _state.enabled;
}

QCoro::Task<void> CloudSyncSettingsNotifier::setEnabled(bool enabled) {
    CloudSyncSettingsState loading = _state;
    loading.isLoading = true;
    loading.errorMessage.reset();
    setState(loading);
    QString failure;
    try {
        if (!enabled) {
            // The desktop keeps cloud sync on: a request to turn it off is
            // stored as on and changes nothing else.
            co_await saveEnabledState(true);
            co_return;
        }
        try {
            if (!_repository) throw std::runtime_error("no repository");
            // Must come before saveEnabledState, which reads the meta again for the new state. A
            // failure here is only logged, so it does not keep sync from being turned on.
            _repository->resetSyncMeta();
            log::info(kSyncSettingsTag, QStringLiteral("Re-enable: sync_meta cursor reset"));
        } catch (const std::exception& error) {
            log::warning(kSyncSettingsTag, QStringLiteral("resetSyncMeta failed: ") + messageOf(error));
        }
        clearAuthLostMarkers();
        co_await saveEnabledState(true);
        // Reached only once the setting is saved, and `hasHistory` is by now the value read after
        // the reset.
        SyncTelemetry::instance().cloudSyncSettingChanged(true, _state.hasHistory);
        co_return;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    // Without the initialised flag: if nothing was loaded before, ensureLoadedEnabled still tries.
    setFailure(failure);
}

QCoro::Task<void> CloudSyncSettingsNotifier::saveEnabledState(bool enabled) {
    // Thrown for the caller to handle; setEnabled turns it into the error message of the state.
    if (!_preferences) throw std::runtime_error("cloud sync settings are not wired");
    _preferences->setBool(kEnabledKey, enabled);
    if (_pushService) _pushService->setCloudSyncEnabled(enabled);
    if (!enabled) {
        if (_pushService) _pushService->setSessionActive(false);
        if (_deactivateAll) co_await _deactivateAll();
    }
    // Without a repository an empty meta is published, and the setting itself is still saved.
    const SyncMeta meta = _repository ? _repository->getSyncMeta() : SyncMeta{};
    setState(CloudSyncSettingsState{true, false, enabled, meta.hasHistory(), meta, std::nullopt});
}

void CloudSyncSettingsNotifier::setFailure(const QString& message, bool initialized) {
    // Copies the current state, so the setting, the meta and the history survive a failure.
    CloudSyncSettingsState failed = _state;
    failed.isLoading = false;
    if (initialized) failed.initialized = true;
    failed.errorMessage = message;
    setState(failed);
}

void CloudSyncSettingsNotifier::clearAuthLostMarkers() {
    try {
        // Without a pending marker there was no loss to recover from, so neither telemetry nor log
        // reports one.
        if (!_preferences || !_preferences->boolValue(kAuthLostPending)) return;
        _preferences->remove(kAuthLostPending);
        _preferences->remove(kAuthLostNotified);
        _preferences->remove(kAuthLostLastUserId);
        SyncTelemetry::instance().authLostRecovered();
        log::info(kSyncSettingsTag, QStringLiteral("auth_lost pending cleared (recovered)"));
    } catch (const std::exception& error) {
        log::warning(kSyncSettingsTag, QStringLiteral("auth_lost pending clear failed: ") + messageOf(error));
    }
}

QCoro::Task<void> CloudSyncSettingsNotifier::refreshMeta() {
    QString failure;
    try {
        if (!_repository) throw std::runtime_error("no repository");
        const SyncMeta meta = _repository->getSyncMeta();
        // Only the meta and what follows from it are renewed; `enabled` stays as it was. No
        // loading state is published first, so listeners get a single change.
        CloudSyncSettingsState next = _state;
        next.isLoading = false;
        next.meta = meta;
        next.hasHistory = meta.hasHistory();
        next.initialized = true;
        next.errorMessage.reset();
        setState(next);
        co_return;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    setFailure(failure);
}

}  // namespace quillet
