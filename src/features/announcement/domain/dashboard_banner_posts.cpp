/*
 * Gives the home's banner an empty list of posts, and records in the preferences when a post was
 * first exposed there.
 */
#include "features/announcement/domain/dashboard_banner_posts.h"

#include "core/shell/shell_providers.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const FutureProvider<QList<AppContentPost>> dashboardAnnouncementBannerProvider{
    [](Ref&) -> QCoro::Task<QList<AppContentPost>> { co_return QList<AppContentPost>{}; },
    QStringLiteral("dashboardAnnouncementBannerProvider")};

const Provider<AnnouncementSeenStore> announcementSeenStoreProvider{
    [](Ref& ref) { return std::make_shared<AnnouncementSeenStore>(ref.watch(sharedPreferencesProvider)); },
    QStringLiteral("announcementSeenStoreProvider")};

void AnnouncementSeenStore::markBannerFirstExposedIfAbsent(const AppContentPost& post) {
    const QString key = bannerFirstExposedKey(post.id);
    // The first time wins: exposed at 1000 and again at 5000, a post keeps 1000. The key holds the
    // id without the revision, so a new revision keeps the old time too.
    if (_preferences->contains(key)) return;
    _preferences->setInt(key, Clock::current().now().toMSecsSinceEpoch());
}

}  // namespace quillet
