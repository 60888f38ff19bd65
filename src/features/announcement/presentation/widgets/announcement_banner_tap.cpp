/*
 * Handles a banner tap in a fixed order: log it, dismiss the banner if its policy asks for that,
 * then await the post's action. The asking widget is held in a QPointer, which turns null if the
 * widget is destroyed on the way.
 */
#include "features/announcement/presentation/widgets/announcement_banner_tap.h"

#include "features/announcement/domain/announcement_providers.h"
#include "features/announcement/presentation/widgets/announcement_action_resolver.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

void dismissAnnouncementBanner(ProviderContainer& container, QPointer<QWidget> context, const AppContentPost& post) {
    container.read(announcementSeenStoreProvider)->dismissBanner(post);
    // The dismissal is recorded even when the widget is gone; only the refresh of the banner is
    // skipped then.
    if (context) container.invalidate(dashboardAnnouncementBannerProvider);
}

}  // namespace

QCoro::Task<void> handleAnnouncementBannerTap(ProviderContainer& container, QWidget* context, AppContentPost post) {
    QPointer<QWidget> asking(context);
    AnalyticsService::instance().logMoreMenuTapped(QStringLiteral("announcement_banner"));
    // This comes before the action is followed, so the dismissal does not depend on how the action
    // ends.
    if (post.bannerVisibilityPolicy == AppContentBannerVisibilityPolicy::hideAfterTap)
        dismissAnnouncementBanner(container, asking, post);
    QCoro::Task<void> following = AnnouncementActionResolver::open(asking, container, post, QStringLiteral("dashboard_banner"),
                                                                   QStringLiteral("banner_tap"), 0);
    co_await std::move(following);
}

}  // namespace quillet
