/*
 * Runs cloud synchronisation for the screens and turns its outcome into one SyncUiState that they
 * watch. syncNow and startDesktopSync both pass through ensureCloudSyncEnabled, then show syncing,
 * call the service and hand a Success to settleSuccess, which reloads the data before the state
 * becomes synced or error. These coroutines may outlive the view model, so they hold a QPointer to
 * it and test it again after a wait.
 */
#include "features/sync/presentation/sync_view_model.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_service.h"
#include "features/sync/domain/sync_telemetry.h"
#include "features/sync/data/cloud_sync_settings_notifier.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "services/categories_notifier.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <QLocale>
#include <QPointer>

namespace quillet {

namespace {

constexpr auto kSyncViewModelTag = u"SyncViewModel";
constexpr auto kVmTag = u"SyncVM";
const QString kTimeoutReason = QStringLiteral("desktop_start_sync_timeout");

QString messageOf(const std::exception_ptr& error) { return describeException(error); }

// Which of the pull and the time limit came first.
struct StartSyncRace {
    // Set by whichever side ends first; the other side sees it and leaves the outcome alone.
    bool settled = false;
    std::optional<Result<SyncResult>> result;
    // Set only when the pull threw, and then result is empty; once settled otherwise, result holds
    // a value.
    std::exception_ptr error;
};

}  // namespace

const Provider<SyncViewModel> syncViewModelProvider{
    [](Ref& ref) { return std::make_shared<SyncViewModel>(ref.container()); }, QStringLiteral("syncViewModelProvider")};

SyncViewModel::SyncViewModel(ProviderContainer& container, QObject* parent)
    : QObject(parent),
      _container(&container),
      _service(container.read(syncServiceProvider)),
      _settings(container.read(cloudSyncSettingsProvider)) {}

SyncViewModel::SyncViewModel(QObject* parent) : QObject(parent) {}
SyncViewModel::~SyncViewModel() = default;

void SyncViewModel::setState(SyncUiState state) {
    _state = std::move(state);
    emit stateChanged();
    if (std::holds_alternative<SyncSynced>(_state)) emit synced();
}

// Answers whether a run may start. Unless the view model is gone, a no has already been put into
// telemetry and the error state here, so callers just return false. With enableIfDisabled the
// setting is switched on and then read again, since only the second reading shows whether the
// change took hold.
QCoro::Task<bool> SyncViewModel::ensureCloudSyncEnabled(bool enableIfDisabled) {
    QPointer<SyncViewModel> self(this);
    std::shared_ptr<CloudSyncSettingsNotifier> settings = _settings;
    bool enabled = false;
    if (settings) enabled = co_await settings->ensureLoadedEnabled();
    if (!self) co_return false;
    if (!enabled && enableIfDisabled && settings) {
        co_await settings->setEnabled(true);
        enabled = co_await settings->ensureLoadedEnabled();
        if (!self) co_return false;
    }
    if (enabled) co_return true;
    if (_service) _service->setSessionActive(false);
    const QString reason = enableIfDisabled ? QStringLiteral("cloud_sync_enable_failed") : QStringLiteral("cloud_sync_disabled");
    SyncTelemetry::instance().syncBlocked(reason);
    setState(SyncError{reason});
    co_return false;
}

QCoro::Task<void> SyncViewModel::notifyDataChanged() {
    QPointer<SyncViewModel> self(this);
    try {
        if (_container) {
            // Held across the wait: the container may let the entry go meanwhile.
            const std::shared_ptr<CategoriesNotifier> categories = _container->read(categoriesProvider);
            co_await categories->refresh();
        }
        if (self && _container) {
            notifyExpenseDataChanged(*_container);
            log::info(kVmTag, QStringLiteral("Data version incremented for UI refresh"));
        }
    } catch (const std::exception& error) {
        // The failure ends here: a screen that could not reload does not turn a finished sync into
        // an error.
        log::warning(kVmTag, QStringLiteral("Notify data changed failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<bool> SyncViewModel::settleSuccess(SyncResult result) {
    QPointer<SyncViewModel> self(this);
    co_await notifyDataChanged();
    if (!self) co_return false;
    if (_settings) co_await _settings->refreshMeta();
    if (!self) co_return false;
    // A Success can still carry errors. The screens have reloaded by now, but the run counts as
    // failed and its messages are shown one per line.
    if (result.hasErrors()) {
        setState(SyncError{result.errors.join(QLatin1Char('\n'))});
        co_return false;
    }
    setState(SyncSynced{result});
    co_return true;
}

QCoro::Task<bool> SyncViewModel::syncNow() {
    QPointer<SyncViewModel> self(this);
    const bool enabled = co_await ensureCloudSyncEnabled(false);
    if (!enabled) co_return false;
    if (!self || !_service) co_return false;
    setState(SyncSyncing{});
    std::shared_ptr<SyncService> service = _service;
    const Result<SyncResult> outcome = co_await service->syncNow();
    if (!self) co_return false;
    if (outcome.isFailure()) {
        // The service's in-progress answer is not shown as an error: the state goes back to idle,
        // though the caller still gets false.
        if (outcome.message() == SyncService::kInProgress) setState(SyncIdle{});
        else setState(SyncError{outcome.message()});
        co_return false;
    }
    co_return co_await settleSuccess(outcome.value());
}

QCoro::Task<bool> SyncViewModel::startDesktopSync(QString userId) {
    QPointer<SyncViewModel> self(this);
    std::exception_ptr escaped;
    try {
        const bool enabled = co_await ensureCloudSyncEnabled(true);
        if (!enabled) co_return false;
        if (!self || !_service) co_return false;
        setState(SyncSyncing{});
        std::shared_ptr<SyncService> service = _service;
        // Nothing below takes this back: the session stays active even when the pull fails or
        // times out.
        service->setSessionActive(true, userId);

        auto race = std::make_shared<StartSyncRace>();
        auto signal = std::make_shared<SyncRaceSignal>();
        // The lambda is a temporary that dies at the end of this statement while its coroutine may
        // still be suspended. What it needs therefore comes in as parameters, which are kept in
        // the coroutine frame; captures would dangle.
        fireAndForget(
            [](std::shared_ptr<SyncService> pulling, std::shared_ptr<StartSyncRace> race, std::shared_ptr<SyncRaceSignal> signal) -> QCoro::Task<void> {
                std::optional<Result<SyncResult>> result;
                std::exception_ptr error;
                try {
                    result.emplace(co_await pulling->smartPull());
                } catch (...) {
                    error = std::current_exception();
                }
                // A pull that ends after the time limit changes nothing here.
                if (race->settled) co_return;
                race->settled = true;
                race->result = std::move(result);
                race->error = error;
                emit signal->settled();
            }(service, race, signal),
            QStringLiteral("SyncViewModel"));
        // After 90 seconds an unsettled race gets a Failure as its result, so the code below
        // treats a timeout like a failed pull.
        singleShot(kDesktopStartSyncTimeoutMs, signal.get(), [race, signal] {
            if (race->settled) return;
            race->settled = true;
            SyncTelemetry::instance().syncBlocked(kTimeoutReason);
            race->result.emplace(Failure(kTimeoutReason));
            emit signal->settled();
        });
        // The pull may have finished before this line and already sent its signal. Waiting then
        // would never end, since the timer also keeps quiet once the race is settled.
        if (!race->settled) co_await qCoro(signal.get(), &SyncRaceSignal::settled);
        // Thrown again before self is tested, so that the error is logged even when the view model
        // is gone.
        if (race->error) std::rethrow_exception(race->error);
        if (!self) co_return false;
        const Result<SyncResult> outcome = *race->result;
        if (outcome.isFailure()) {
            setState(SyncError{outcome.message()});
            co_return false;
        }
        co_return co_await settleSuccess(outcome.value());
    } catch (...) {
        escaped = std::current_exception();
    }
    log::error(kSyncViewModelTag, QStringLiteral("Desktop start sync failed: %1\n(no stack trace)").arg(messageOf(escaped)));
    if (self) setState(SyncError{messageOf(escaped)});
    co_return false;
}

QString SyncViewModel::formatLastSyncAt(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const QDateTime now = Clock::current().now().toLocalTime();
    const QLocale locale;
    const QString timeOfDay = locale.toString(local, QStringLiteral("HH:mm"));
    if (local.date() == now.date()) return tr3(QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today")) + QLatin1Char(' ') + timeOfDay;
    // One day back is 86 400 seconds: at 10:00 on 4 March this gives 3 March, so a sync at 23:59
    // on the 3rd reads as yesterday.
    if (local.date() == now.addSecs(-86400).date()) {
        return tr3(QStringLiteral("어제"), QStringLiteral("昨日"), QStringLiteral("Yesterday")) + QLatin1Char(' ') + timeOfDay;
    }
    // Reached only by dates other than today and yesterday. On 1 January a sync from 31 December
    // is still "Yesterday"; on 2 January it gets the pattern with the year.
    const bool sameYear = local.date().year() == now.date().year();
    QString pattern;
    switch (locale.language()) {
        case QLocale::Korean: pattern = sameYear ? QStringLiteral("M월 d일 HH:mm") : QStringLiteral("yyyy년 M월 d일 HH:mm"); break;
        case QLocale::Japanese: pattern = sameYear ? QStringLiteral("M月d日 HH:mm") : QStringLiteral("yyyy年M月d日 HH:mm"); break;
        default: pattern = sameYear ? QStringLiteral("MMM d HH:mm") : QStringLiteral("MMM d, yyyy HH:mm"); break;
    }
    // The patterns hold only letters that Qt's date-time format reads the
    // same way (y, M, d, H, m), so they are used as they stand.
    return locale.toString(local, pattern);
}

}  // namespace quillet
