#include "features/announcement/presentation/desktop/announcement_startup_popup_listener.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/shell/onboarding_v2_gate_service.h"
#include "features/announcement/domain/announcement_providers.h"
#include "features/announcement/presentation/widgets/announcement_action_resolver.h"
#include "features/announcement/presentation/widgets/announcement_popup_dialog.h"
#include "features/app_update/presentation/app_update_check_provider.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "widgets/root_dialog_context.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr QStringView kPopupTag = u"AnnouncementPopup";

// Clears the listener's busy flag however `show` ends, an error included.
struct PopupBusyRelease {
    std::function<void()> release;
    ~PopupBusyRelease() { release(); }
};

AppContentRef popupContentRef(const AppContentPost& post) {
    return AppContentRef{post.id, post.slug, wireOf(post.kind), QStringLiteral("startup_popup"), post.displayRevision};
}

}  // namespace

AnnouncementStartupPopupListener::AnnouncementStartupPopupListener(ProviderContainer& container, NavigatorKey& navigatorKey,
                                                                   QWidget* child, QWidget* parent)
    : SingleChildFrame(child, parent), _container(container), _navigatorKey(navigatorKey) {
    setObjectName(QStringLiteral("AnnouncementStartupPopupListener"));
    // Both react to changes only: this is what first asks for the popup
    // choice, and whichever of the two answers last opens the popup.
    _popupSubscription = _container.listen(startupAnnouncementPopupProvider, this,
                                           [this](const AsyncValue<std::optional<AppContentPost>>& choice) { onPopupChoice(choice); });
    _updateSubscription = _container.listen(appUpdateCheckProvider, this, [this](const AsyncValue<UpdateCheckResult>&) {
        onPopupChoice(_container.read(startupAnnouncementPopupProvider));
    });
}

void AnnouncementStartupPopupListener::onPopupChoice(const AsyncValue<std::optional<AppContentPost>>& choice) {
    // A reload carries the previous post while it runs; only a settled
    // choice counts, else a post shown in this run would pop up again.
    if (choice.isLoading || !choice.hasValue() || !*choice) return;
    // The onboarding has the first start to itself; the post stays eligible.
    if (_container.read(onboardingV2PendingProvider)) return;
    showIfUpdateAllows(**choice);
}

void AnnouncementStartupPopupListener::showIfUpdateAllows(const AppContentPost& post) {
    if (_busy) return;
    const AsyncValue<UpdateCheckResult> check = _container.read(appUpdateCheckProvider);
    if (!check.hasValue()) return;  // the check's own answer calls again
    if (check->type == UpdateType::forced || check->type == UpdateType::recommended) return;
    _busy = true;
    fireAndForget(show(QPointer<AnnouncementStartupPopupListener>(this), post), QStringLiteral("AnnouncementStartupPopupListener"));
}

QWidget* AnnouncementStartupPopupListener::dialogContext() { return rootDialogContext(_navigatorKey, this); }

QCoro::Task<void> AnnouncementStartupPopupListener::show(QPointer<AnnouncementStartupPopupListener> self, AppContentPost post) {
    PopupBusyRelease busy{[self] {
        if (self) self->_busy = false;
    }};
    co_await delay(kShowDelayMs);
    if (!self) co_return;
    ProviderContainer& container = self->_container;
    QCoro::Task<QString> version = container.future(announcementAppVersionProvider);
    const QString appVersion = co_await std::move(version);
    if (!self) co_return;
    const std::shared_ptr<AnnouncementSeenStore> store = container.read(announcementSeenStoreProvider);
    const std::shared_ptr<QSet<QString>> sessionShown = container.read(announcementPopupSessionShownProvider);

    QPointer<QWidget> context = self->dialogContext();
    if (!context) {
        co_await delay(kRetryDelayMs);
        if (!self) co_return;
        context = self->dialogContext();
    }
    if (!context) {
        // Nothing is recorded: the post is still eligible at the next start.
        log::info(kPopupTag, QStringLiteral("Navigator context unavailable; skip startup popup."));
        co_return;
    }

    AnalyticsService::instance().logAppContentImpression(popupContentRef(post), std::nullopt, QStringLiteral("startup_popup_listener"),
                                                         post.imageUrl && !post.imageUrl->isEmpty());
    QCoro::Task<bool> dialog = AnnouncementPopupDialog::show(context, post);
    const bool pressed = co_await std::move(dialog);
    if (!self) co_return;  // gone with the window: not recorded as shown
    store->markPopupShown(post, appVersion, *sessionShown);

    if (!pressed) {
        AnalyticsService::instance().logAppContentAction(popupContentRef(post), QStringLiteral("popup_dismiss"), wireOf(post.action.type),
                                                         AnnouncementActionResolver::safeActionTarget(post.action.target),
                                                         QStringLiteral("none"), QStringLiteral("dismissed"));
        co_return;
    }
    context = self->dialogContext();
    if (!context) co_return;
    QCoro::Task<void> opened = AnnouncementActionResolver::open(context, container, post, QStringLiteral("startup_popup"),
                                                                QStringLiteral("popup_cta_tap"));
    co_await std::move(opened);
}

}  // namespace quillet
