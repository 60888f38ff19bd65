/*
 * Shows the first post of the announcement provider as a card and hides itself when there is
 * nothing to show. Each provider state goes through render, which records the impression, builds a
 * new card only when the post differs from _shown, and then updates _shown. tap reads _shown, so a
 * click acts on the post last rendered.
 */
#include "features/dashboard/presentation/desktop/dashboard_announcement_banner.h"

#include "base/fire_and_forget.h"
#include "features/announcement/presentation/widgets/announcement_banner_card.h"
#include "features/announcement/presentation/widgets/announcement_banner_tap.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

DashboardAnnouncementBanner::DashboardAnnouncementBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("dashboard_announcement_banner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    hide();
    container.listen(dashboardAnnouncementBannerProvider, this, [this](const AsyncValue<QList<AppContentPost>>& posts) {
        // Only a settled value is rendered. A reload or an error passes an empty list, which takes
        // down a standing card too.
        render(posts.hasValue() && !posts.hasError() && !posts.isLoading ? *posts : QList<AppContentPost>{});
    }, /*fireImmediately=*/true);
}

void DashboardAnnouncementBanner::render(const QList<AppContentPost>& posts) {
    if (posts.isEmpty()) {
        // Clearing _shown makes tap do nothing from here on, even if the old card still delivers a
        // click before it is deleted.
        _shown.reset();
        dropCard();
        hide();
        return;
    }
    const AppContentPost& first = posts.first();
    logImpressionIfNeeded(first);
    // An unchanged post keeps its card, so repeated provider values do not rebuild it.
    if (!_card || _shown != first) {
        dropCard();
        _card = new AnnouncementBannerCard(first, [this] { tap(); }, this);
        layout()->addWidget(_card);
    }
    _shown = first;
    show();
}

void DashboardAnnouncementBanner::dropCard() {
    if (!_card) return;
    // The card may be the one being clicked (a banner hidden after its tap):
    // it goes on the next turn, not inside its own event.
    QPointer<AnnouncementBannerCard> old = _card;
    _card = nullptr;
    layout()->removeWidget(old);
    old->hide();
    // The application is the timer's context, so the deletion does not depend on this banner
    // living on. If the banner goes first it takes the card with it, the QPointer turns null, and
    // the delete does nothing.
    QTimer::singleShot(0, QCoreApplication::instance(), [old] { delete old.data(); });
}

void DashboardAnnouncementBanner::tap() {
    if (!_shown || _shown->action.type == AppContentActionType::none) return;
    fireAndForget(handleAnnouncementBannerTap(_container, this, *_shown), QStringLiteral("DashboardAnnouncementBanner.tap"));
}

void DashboardAnnouncementBanner::logImpressionIfNeeded(const AppContentPost& post) {
    // While the preview provider reads true, neither the seen store nor the analytics is touched.
    if (_container.read(debugDashboardBannerPreviewProvider)) return;
    _container.read(announcementSeenStoreProvider)->markBannerFirstExposedIfAbsent(post);
    const QString key = post.revisionKey();
    // render runs for each provider state, so the set keeps one revision from being logged twice.
    if (_logged.contains(key)) return;
    _logged.insert(key);
    AnalyticsService::instance().logAppContentImpression(
        AppContentRef{post.id, post.slug, wireOf(post.kind), QStringLiteral("dashboard_banner"), post.displayRevision}, 0,
        QStringLiteral("desktop_dashboard_banner"), post.imageUrl && !post.imageUrl->isEmpty());
}

}  // namespace quillet
