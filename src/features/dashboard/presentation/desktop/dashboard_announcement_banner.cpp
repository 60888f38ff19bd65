#include "features/dashboard/presentation/desktop/dashboard_announcement_banner.h"

#include "base/fire_and_forget.h"
#include "features/announcement/presentation/widgets/announcement_banner_tap.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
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
        _shown.reset();
        hide();
        return;
    }
    const AppContentPost& first = posts.first();
    _shown = first;
    logImpressionIfNeeded(first);
    _title->setText(first.title);
    const bool tappable = first.action.type != AppContentActionType::none;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
    show();
}

void DashboardAnnouncementBanner::tap() {
    if (!_shown || _shown->action.type == AppContentActionType::none) return;
    fireAndForget(handleAnnouncementBannerTap(_container, this, *_shown), QStringLiteral("DashboardAnnouncementBanner.tap"));
}

void DashboardAnnouncementBanner::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DashboardAnnouncementBanner::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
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
