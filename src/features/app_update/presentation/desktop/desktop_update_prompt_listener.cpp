/*
 * Turns a recommended check result into one dialog. The subscription and a deferred first call
 * both lead to onCheck, which reads the provider itself, and two members keep the same version
 * from being prompted twice. The dialog runs in a detached coroutine that tests a guarded pointer
 * after each wait, since this widget may be destroyed meanwhile. Closing the dialog stores the
 * dismissal and then invalidates the check.
 */
#include "features/app_update/presentation/desktop/desktop_update_prompt_listener.h"

#include "base/fire_and_forget.h"
#include "core/router/navigator.h"
#include "core/shell/shell_providers.h"
#include "features/app_update/data/app_update_repository.h"
#include "features/app_update/data/supabase_update_data_source.h"
#include "features/app_update/presentation/app_update_check_provider.h"
#include "features/app_update/presentation/widgets/recommended_update_dialog.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "widgets/root_dialog_context.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace quillet {

DesktopUpdatePromptListener::DesktopUpdatePromptListener(ProviderContainer& container, NavigatorKey& navigatorKey, QWidget* child,
                                                         QWidget* parent)
    : SingleChildFrame(child, parent), _container(container), _navigatorKey(navigatorKey) {
    setObjectName(QStringLiteral("DesktopUpdatePromptListener"));
    _subscription = _container.listen(appUpdateCheckProvider, this, [this](const AsyncValue<UpdateCheckResult>&) { onCheck(); });
    // A result already there is taken right after this turn (the listener
    // and this path may both fire for one result; the second does nothing).
    QTimer::singleShot(0, this, &DesktopUpdatePromptListener::onCheck);
}

void DesktopUpdatePromptListener::onCheck() {
    const AsyncValue<UpdateCheckResult> check = _container.read(appUpdateCheckProvider);
    // A forced result is passed over here; only a recommended one with its configuration goes on.
    if (!check.hasValue() || check->type != UpdateType::recommended || !check->config) return;
    showRecommended(*check->config);
}

void DesktopUpdatePromptListener::showRecommended(const AppUpdateConfig& config) {
    if (_showing || _lastPromptedVersion == config.recommendedVersion) return;
    _showing = true;
    // Both members are set before the first wait, so a second call for the same result returns at
    // the guard above.
    _lastPromptedVersion = config.recommendedVersion;
    QPointer<DesktopUpdatePromptListener> self(this);
    // The pointer and the configuration are parameters, not captures: the lambda object is gone
    // once this statement ends, while parameters are copied into the coroutine frame and outlast
    // the waits.
    fireAndForget([](QPointer<DesktopUpdatePromptListener> self, AppUpdateConfig config) -> QCoro::Task<> {
        co_await delay(kShowDelayMs);
        if (!self) co_return;
        QWidget* context = self->dialogContext();
        if (!context) {
            // One more try 300 ms later, so a dialog context has 800 ms in all to appear.
            co_await delay(kRetryDelayMs);
            if (!self) co_return;
            context = self->dialogContext();
            if (!context) {
                // Given up for this version while the listener lives; nothing is dismissed.
                self->_showing = false;
                co_return;
            }
        }
        // Shared by the close callback and the code after the dialog: whichever runs first records
        // the dismissal, and the other finds true and returns.
        auto done = std::make_shared<bool>(false);
        ProviderContainer& container = self->_container;
        // Captures the guarded pointer, so a callback that arrives after this widget is destroyed
        // does nothing.
        std::function<void()> onClosed = [self, config, done] {
            if (self) self->markDismissed(config, done.get());
        };
        // Made first and awaited by name: g++ 12 destroys temporaries of a
        // co_await expression twice.
        QCoro::Task<void> shown = RecommendedUpdateDialog::show(context, container, config, std::move(onClosed));
        co_await std::move(shown);
        if (!self) co_return;
        self->markDismissed(config, done.get());
        self->_showing = false;
    }(self, config), QStringLiteral("DesktopUpdatePromptListener"));
}

QWidget* DesktopUpdatePromptListener::dialogContext() const {
    return rootDialogContext(_navigatorKey, const_cast<DesktopUpdatePromptListener*>(this));
}

void DesktopUpdatePromptListener::markDismissed(const AppUpdateConfig& config, bool* done) {
    if (*done) return;
    *done = true;
    // Built for this one write. The dismissal is kept in the preferences, where the check's own
    // repository finds it.
    AppUpdateRepository repository(_container.read(sharedPreferencesProvider),
                                   std::make_shared<SupabaseUpdateDataSource>(*_container.read(backendClientProvider)));
    // Must come before the invalidation: a check that ran first would not see the dismissal and
    // could recommend the same version again.
    repository.dismissRecommendedUpdate(config.recommendedVersion);
    _container.invalidate(appUpdateCheckProvider);
}

}  // namespace quillet
