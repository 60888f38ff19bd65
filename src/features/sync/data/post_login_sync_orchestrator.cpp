/*
 * Chooses the sync that follows a sign-in from the cloud sync setting, the last sync version, two
 * merge flags in the preferences and the number of local rows. `trigger` looks for an unanswered
 * dialog first, then for a first login, and otherwise runs the normal sync. The flags keep that
 * state across app starts, and `resetForLogout` removes them. When a run is skipped because sync
 * is off, the service's session is set inactive. Standard exceptions end as a log line and a false
 * result.
 */
#include "features/sync/data/post_login_sync_orchestrator.h"

#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/data/sync_service.h"
#include "features/sync/data/cloud_sync_settings_notifier.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr auto kPostLoginSyncTag = u"PostLoginSync";

}  // namespace

const Provider<PostLoginSyncOrchestrator> postLoginSyncOrchestratorProvider{
    [](Ref& ref) { return std::make_shared<PostLoginSyncOrchestrator>(ref.container()); },
    QStringLiteral("postLoginSyncOrchestratorProvider")};

PostLoginSyncOrchestrator::PostLoginSyncOrchestrator(ProviderContainer& container, QObject* parent)
    : PostLoginSyncOrchestrator(container.read(syncServiceProvider), sharedPreferencesOrNone(container), container.read(cloudSyncSettingsProvider),
                                parent) {}

PostLoginSyncOrchestrator::PostLoginSyncOrchestrator(std::shared_ptr<SyncService> service, std::shared_ptr<Preferences> preferences,
                                                     std::shared_ptr<CloudSyncSettingsNotifier> settings, QObject* parent)
    : QObject(parent), _service(std::move(service)), _preferences(std::move(preferences)), _settings(std::move(settings)) {}

// Leaves the service, preferences and settings null, so an inherited `trigger` logs a failure and
// returns false.
PostLoginSyncOrchestrator::PostLoginSyncOrchestrator(QObject* parent) : QObject(parent) {}
PostLoginSyncOrchestrator::~PostLoginSyncOrchestrator() = default;

QCoro::Task<bool> PostLoginSyncOrchestrator::isCloudSyncEnabled() {
    if (!_settings) co_return false;
    const bool enabled = co_await _settings->ensureLoadedEnabled();
    co_return enabled;
}

// Success needs both the notifier's state after the change and a new `ensureLoadedEnabled` to say
// sync is on; an exception counts as still off.
QCoro::Task<bool> PostLoginSyncOrchestrator::enableCloudSyncForEmptyLocalLogin() {
    QString failure;
    try {
        if (!_settings) co_return false;
        co_await _settings->setEnabled(true);
        if (!_settings->state().enabled) co_return false;
        const bool enabled = co_await isCloudSyncEnabled();
        co_return enabled;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    log::warning(kPostLoginSyncTag, QStringLiteral("enable cloud sync failed: ") + failure);
    co_return false;
}

// Once the time is stored, a later `trigger` with version 0 and 12 local rows runs `syncNow`, if
// sync is on, instead of asking about a merge.
void PostLoginSyncOrchestrator::markDecided() {
    if (!_preferences) return;
    _preferences->setInt(kMergeDecidedAtKey, Clock::current().nowMillisecondsSinceEpoch());
    _preferences->remove(kMergePendingKey);
}

QCoro::Task<bool> PostLoginSyncOrchestrator::trigger(QString userId) {
    QString failure;
    try {
        if (!_service || !_preferences) throw std::runtime_error("post-login sync is not wired");
        const bool enabled = co_await isCloudSyncEnabled();
        const SyncMeta meta = _service->repository().getSyncMeta();
        const std::optional<qint64> decided = _preferences->getInt(kMergeDecidedAtKey);
        const bool pending = _preferences->boolValue(kMergePendingKey);

        // Tested before the version and the row count, so a dialog left unanswered comes back at
        // the next `trigger` whatever those say by then.
        if (pending) {
            emit firstLoginDialogRequired();
            log::info(kPostLoginSyncTag, QStringLiteral("Re-entering pending first-login dialog"));
            co_return false;
        }
        // Version 0, no decided time, 12 local rows and sync on lead to the dialog; the same with
        // 0 rows leads to a full pull; version 40 makes it a returning user.
        if (meta.lastSyncVersion <= 0 && !decided) {
            const int count = _service->repository().getTotalLocalRowCount();
            if (count > 0 && enabled) {
                log::info(kPostLoginSyncTag, QStringLiteral("First login, local has %1 rows → dialog required (pull deferred)").arg(count));
                // Stored before the signal, so closing the app with the dialog open does not lose
                // the question.
                _preferences->setBool(kMergePendingKey, true);
                emit firstLoginDialogRequired();
                co_return false;
            }
            // No merge flag is written here, so the question is still open for a later `trigger`
            // with sync on.
            if (count > 0) {
                log::info(kPostLoginSyncTag, QStringLiteral("Skip first login with local data: cloud sync disabled"));
                _service->setSessionActive(false);
                co_return false;
            }
            if (!enabled) {
                const bool nowEnabled = co_await enableCloudSyncForEmptyLocalLogin();
                if (!nowEnabled) {
                    log::info(kPostLoginSyncTag, QStringLiteral("Skip first login empty local: cloud sync disabled"));
                    _service->setSessionActive(false);
                    co_return false;
                }
                _service->setSessionActive(true, userId);
            }
            log::info(kPostLoginSyncTag, QStringLiteral("First login, empty local → fullPull"));
            const Result<SyncResult> pulled = co_await _service->fullPull();
            Q_UNUSED(pulled);
            markDecided();
            co_return true;
        }
        if (enabled) {
            log::info(kPostLoginSyncTag, QStringLiteral("Returning user → syncNow"));
            const Result<SyncResult> synced = co_await _service->syncNow();
            Q_UNUSED(synced);
            co_return true;
        }
        log::info(kPostLoginSyncTag, QStringLiteral("Skip returning user: cloud sync disabled"));
        _service->setSessionActive(false);
        co_return false;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    log::warning(kPostLoginSyncTag, QStringLiteral("trigger() failed: ") + failure);
    co_return false;
}

// A decided time left behind would send the next account with version 0 straight to `syncNow`,
// past the merge question.
void PostLoginSyncOrchestrator::resetForLogout() {
    if (!_preferences) return;
    _preferences->remove(kMergePendingKey);
    _preferences->remove(kMergeDecidedAtKey);
}

}  // namespace quillet
