#pragma once

#include "features/announcement/domain/announcement_repository_provider.h"
#include "features/announcement/domain/announcement_seen_store.h"
#include "features/announcement/domain/app_content_request.h"

#include <QList>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <optional>

namespace quillet {

// The shared state of the announcements: the context every request carries,
// the seen store, the per-run sets and one object per surface.

// Seeds the badge baseline when it is created.
extern const Provider<AnnouncementSeenStore> announcementSeenStoreProvider;
extern const ValueProvider<QString> announcementPlatformProvider;
extern const ValueProvider<QString> announcementLocaleTagProvider;
// The version name without the build number.
extern const FutureProvider<QString> announcementAppVersionProvider;
extern const ValueProvider<bool> announcementNewInstallProvider;
extern const ValueProvider<bool> announcementInternalTesterProvider;
extern const ValueProvider<QStringList> announcementCapabilitiesProvider;
// "id:revision" of the popups shown in this run.
extern const Provider<QSet<QString>> announcementPopupSessionShownProvider;
// Ids of the posts whose view was counted in this run.
extern const Provider<QSet<QString>> announcementViewCountedSessionProvider;
// The notice board's last loaded list; absent until it first loads.
extern const StateProvider<std::optional<QList<AppContentPost>>> announcementBoardCacheProvider;
// Up to 15 board posts for the badge while the board has not loaded.
extern const FutureProvider<QList<AppContentPost>> announcementBadgePreviewProvider;
// Whether the notices entry of the More tab shows its dot.
extern const ValueProvider<bool> announcementMenuBadgeProvider;
// The posts the dashboard may show as its banner; it shows the first.
extern const FutureProvider<QList<AppContentPost>> dashboardAnnouncementBannerProvider;
// A developer switch: two built-in posts in the banner, neither stored nor counted.
extern const StateProvider<bool> debugDashboardBannerPreviewProvider;
// The post to pop up at this start.
extern const FutureProvider<std::optional<AppContentPost>> startupAnnouncementPopupProvider;
// The detail of the post with a slug.
extern const FutureFamilyProvider<std::optional<AppContentPost>, QString> announcementDetailProvider;

inline constexpr int kAnnouncementBoardLimit = 50;
inline constexpr int kAnnouncementBadgePreviewLimit = 15;
inline constexpr int kDashboardBannerLimit = 5;
inline constexpr int kStartupPopupLimit = 5;

// "ko-KR", "ja-JP", "en-US"; the language alone without a country.
QString announcementLocaleTagOf(const QLocale& locale);
// The capabilities sent with every request, sorted by code unit.
QStringList announcementCapabilitiesOf(bool newInstall, bool internalTester);

// Fill a request from the context objects, which `ref` watches; call before
// the asking object's first wait.
QCoro::Task<AppContentRequest> buildAppContentRequest(Ref& ref, int limit, AppContentSurface surface);
QCoro::Task<AppContentDetailRequest> buildAppContentDetailRequest(Ref& ref, QString slug);
// The same from outside a build (a view model's reload): the context is read.
QCoro::Task<AppContentRequest> readAppContentRequest(ProviderContainer& container, int limit, AppContentSurface surface);

// The two fixed posts of the developer switch.
QList<AppContentPost> debugDashboardBannerPreviewPosts();

}  // namespace quillet
