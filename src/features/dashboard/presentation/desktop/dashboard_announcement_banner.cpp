#include "features/dashboard/presentation/desktop/dashboard_announcement_banner.h"

#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

DashboardAnnouncementBanner::DashboardAnnouncementBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("dashboard_announcement_banner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    _title = plainLabel(QString(), QStringLiteral("dashboard_announcement_title"), this, 14, QFont::DemiBold);
    _title->setContentsMargins(16, 14, 16, 14);
    QColor tint = AppColors::primary;
    tint.setAlpha(0x1F);
    _title->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(cssColour(tint)));
    column->addWidget(_title);
    hide();
    container.listen(dashboardAnnouncementBannerProvider, this, [this](const AsyncValue<QList<AppContentPost>>& posts) {
        render(posts.hasValue() && !posts.hasError() && !posts.isLoading ? *posts : QList<AppContentPost>{});
    }, /*fireImmediately=*/true);
}

void DashboardAnnouncementBanner::render(const QList<AppContentPost>& posts) {
    if (posts.isEmpty()) {
        hide();
        return;
    }
    const AppContentPost& first = posts.first();
    logImpressionIfNeeded(first);
    _title->setText(first.title);
    show();
}

void DashboardAnnouncementBanner::logImpressionIfNeeded(const AppContentPost& post) {
    if (_container.read(debugDashboardBannerPreviewProvider)) return;
    _container.read(announcementSeenStoreProvider)->markBannerFirstExposedIfAbsent(post);
    const QString key = post.revisionKey();
    if (_logged.contains(key)) return;
    _logged.insert(key);
    AnalyticsService::instance().logAppContentImpression(
        AppContentRef{post.id, post.slug, wireOf(post.kind), QStringLiteral("dashboard_banner"), post.displayRevision}, 0,
        QStringLiteral("desktop_dashboard_banner"), post.imageUrl && !post.imageUrl->isEmpty());
}

}  // namespace quillet
