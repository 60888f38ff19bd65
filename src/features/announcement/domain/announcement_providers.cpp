/*
 * Assembles the context that announcement requests carry, loads the posts for the menu badge,
 * dashboard banner, startup popup and detail page, and filters them by what the user has already
 * seen. The providers at the end watch their dependencies synchronously, then hand shared pointers
 * and a pending request to a coroutine in the anonymous namespace. That coroutine waits for the
 * app version, asks the repository and turns a failure into an empty result. Watching must come
 * before the first wait, because the Ref is not passed into the loading coroutines. Banner, popup
 * and detail loads from the repository are reported to analytics; the badge preview is not.
 */
#include "features/announcement/domain/announcement_providers.h"

#include "base/json.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "services/device/platform_info.h"

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <stdexcept>

namespace quillet {

namespace {

const QString kNewInstallFirstRunKey = QStringLiteral("new_install_first_run_v1");

// Every request goes out with these; the order here does not matter, the
// list is sorted before it is sent.
const QStringList kAlwaysAnnouncedCapabilities{
    QStringLiteral("dashboard_banner_v1"),        QStringLiteral("kind:emergency_v1"),
    QStringLiteral("kind:event_v1"),              QStringLiteral("kind:feature_v1"),
    QStringLiteral("kind:legal_v1"),              QStringLiteral("kind:maintenance_v1"),
    QStringLiteral("kind:notice_v1"),             QStringLiteral("kind:update_v1"),
    QStringLiteral("notice_board_v1"),            QStringLiteral("startup_popup_v1"),
    QStringLiteral("target:account_pc"),          QStringLiteral("target:ai_usage"),
    QStringLiteral("target:announcement_board"),  QStringLiteral("target:announcement_detail"),
    QStringLiteral("target:data_management"),     QStringLiteral("target:feedback"),
};

// The part of a request that can be had without waiting. The app version is left out because its
// provider is a future; the two coroutines below add it.
struct AnnouncementRequestContext {
    QString locale;
    QString platform;
    QStringList capabilities;
};

// Each watch ties the provider being built to that value, so a change of locale, for instance,
// leads to a new request. Call it synchronously during a build; readAppContentRequest fills the
// same struct with plain reads.
AnnouncementRequestContext watchedContext(Ref& ref) {
    return {ref.watch(announcementLocaleTagProvider), ref.watch(announcementPlatformProvider),
            ref.watch(announcementCapabilitiesProvider)};
}

// The context is taken by value so that it lives in the coroutine frame across the wait. The
// container is only a reference and must outlive the task.
QCoro::Task<AppContentRequest> contentRequestAfterVersion(ProviderContainer& container, AnnouncementRequestContext context,
                                                          int limit, AppContentSurface surface) {
    const QString appVersion = co_await container.future(announcementAppVersionProvider);
    co_return AppContentRequest{surface, context.locale, context.platform, appVersion, context.capabilities, limit, std::nullopt};
}

// Holds its arguments like contentRequestAfterVersion: slug and context are kept in the frame, the
// container must stay alive. A detail request names its post by slug and has no surface or limit.
QCoro::Task<AppContentDetailRequest> detailRequestAfterVersion(ProviderContainer& container, AnnouncementRequestContext context,
                                                               QString slug) {
    const QString appVersion = co_await container.future(announcementAppVersionProvider);
    co_return AppContentDetailRequest{slug, context.locale, context.platform, appVersion, context.capabilities};
}

AnalyticsService& announcementAnalytics() { return AnalyticsService::instance(); }

// A failed load reaches no screen, only the load analytics.
void reportFailedAnnouncementLoad(const QString& surface, const QString& errorCode) {
    // The four empty arguments fill the places where a successful load passes its counts, so the
    // error code lands in the parameter after them.
    announcementAnalytics().logAppContentLoadResult(surface, false, {}, {}, {}, {}, errorCode);
}

// A failure gives an empty list and is not logged, so to the badge it looks the same as a board
// without posts.
QCoro::Task<QList<AppContentPost>> loadBadgePreview(std::shared_ptr<AnnouncementRepository> repository,
                                                    QCoro::Task<AppContentRequest> pendingRequest) {
    AppContentRequest request = co_await std::move(pendingRequest);
    const Result<QList<AppContentPost>> result = co_await repository->fetchContent(std::move(request));
    co_return result.isSuccess() ? result.value() : QList<AppContentPost>{};
}

// Keeps the repository's order and drops the posts that shouldShowDashboardBanner rejects.
// Repository and store are held as shared pointers by value, so both stay alive across the waits
// even if their providers let go of them meanwhile.
QCoro::Task<QList<AppContentPost>> loadDashboardBanner(std::shared_ptr<AnnouncementRepository> repository,
                                                       std::shared_ptr<AnnouncementSeenStore> store,
                                                       QCoro::Task<AppContentRequest> pendingRequest) {
    const QString surface = QStringLiteral("dashboard_banner");
    AppContentRequest request = co_await std::move(pendingRequest);
    const Result<QList<AppContentPost>> result = co_await repository->fetchContent(std::move(request));
    if (result.isFailure()) {
        reportFailedAnnouncementLoad(surface, result.message());
        co_return QList<AppContentPost>{};
    }
    QList<AppContentPost> kept;
    for (const AppContentPost& post : result.value())
        if (shouldShowDashboardBanner(post, *store)) kept.push_back(post);
    // With five posts loaded and two filtered out, this logs 3, 5 and 3.
    announcementAnalytics().logAppContentLoadResult(surface, true, int(kept.size()), int(result.value().size()), int(kept.size()));
    co_return kept;
}

// Picks the first post, in the repository's order, that the seen store lets through. It does not
// record the post as shown; that takes a call to markPopupShown by whoever displays it. The
// session set is shared and is consulted after the waits, so a popup recorded in the meantime is
// still left out.
QCoro::Task<std::optional<AppContentPost>> loadStartupPopup(ProviderContainer& container,
                                                            std::shared_ptr<AnnouncementRepository> repository,
                                                            std::shared_ptr<AnnouncementSeenStore> store,
                                                            std::shared_ptr<QSet<QString>> sessionShown,
                                                            QCoro::Task<AppContentRequest> pendingRequest) {
    const QString surface = QStringLiteral("startup_popup");
    AppContentRequest request = co_await std::move(pendingRequest);
    const Result<QList<AppContentPost>> result = co_await repository->fetchContent(std::move(request));
    if (result.isFailure()) {
        reportFailedAnnouncementLoad(surface, result.message());
        co_return std::nullopt;
    }
    // The request was moved into the repository call, so the version is asked for again here;
    // shouldShowPopup needs it for posts shown once per app version.
    const QString appVersion = co_await container.future(announcementAppVersionProvider);
    std::optional<AppContentPost> chosen;
    int eligible = 0;
    // Every post is weighed, also after the first eligible one: the count is reported.
    for (const AppContentPost& post : result.value()) {
        if (!store->shouldShowPopup(post, appVersion, *sessionShown)) continue;
        ++eligible;
        if (!chosen) chosen = post;
    }
    // With three posts of which the second and third are eligible, the second is chosen and the
    // numbers logged are 2, 3, 1 and 2.
    announcementAnalytics().logAppContentLoadResult(surface, true, eligible, int(result.value().size()), chosen ? 1 : 0, eligible);
    co_return chosen;
}

// A slug without a post is a successful load with count 0, while a failed load is logged with its
// error code. The caller gets nullopt in both cases and cannot tell them apart.
QCoro::Task<std::optional<AppContentPost>> loadDetail(std::shared_ptr<AnnouncementRepository> repository,
                                                      QCoro::Task<AppContentDetailRequest> pendingRequest) {
    const QString surface = QStringLiteral("detail");
    AppContentDetailRequest request = co_await std::move(pendingRequest);
    const Result<std::optional<AppContentPost>> result = co_await repository->fetchDetail(std::move(request));
    if (result.isFailure()) {
        reportFailedAnnouncementLoad(surface, result.message());
        co_return std::nullopt;
    }
    const int count = result.value() ? 1 : 0;
    announcementAnalytics().logAppContentLoadResult(surface, true, count, count, count);
    co_return result.value();
}

// Wraps the fixed posts in a task, so that the banner provider returns the same type with the
// developer switch on or off.
QCoro::Task<QList<AppContentPost>> debugPreviewTask() { co_return debugDashboardBannerPreviewPosts(); }

}  // namespace

// Joins the codes by hand because QLocale::name() separates them with an underscore and
// bcp47Name() may drop the territory. Without a territory the function returns early, which avoids
// a trailing hyphen.
QString announcementLocaleTagOf(const QLocale& locale) {
    const QString language = QLocale::languageToCode(locale.language());
    if (locale.territory() == QLocale::AnyTerritory) return language;
    return language + QLatin1Char('-') + QLocale::territoryToCode(locale.territory());
}

// Starts from the 16 fixed entries and adds one for each flag, so both flags together give 18.
// With an internal tester, "internal_tester_v1" sorts between "dashboard_banner_v1" and the
// "kind:" entries.
QStringList announcementCapabilitiesOf(bool newInstall, bool internalTester) {
    QSet<QString> capabilities(kAlwaysAnnouncedCapabilities.begin(), kAlwaysAnnouncedCapabilities.end());
    if (newInstall) capabilities.insert(QStringLiteral("new_install_v1"));
    if (internalTester) capabilities.insert(QStringLiteral("internal_tester_v1"));
    // A QSet has no defined iteration order, so without the sort equal capabilities could produce
    // different lists from one run to the next.
    QStringList sorted(capabilities.begin(), capabilities.end());
    std::sort(sorted.begin(), sorted.end());  // QString's < compares UTF-16 code units
    return sorted;
}

// Deliberately not a coroutine itself: all watches happen before it returns, and only the version
// is awaited, in the coroutine it starts. The Ref is therefore not needed once the task is handed
// back.
QCoro::Task<AppContentRequest> buildAppContentRequest(Ref& ref, int limit, AppContentSurface surface) {
    // The value is ignored here. The watch only makes the caller depend on the version, since the
    // coroutine fetches it through the container, which records no dependency for this Ref.
    ref.watch(announcementAppVersionProvider);
    return contentRequestAfterVersion(ref.container(), watchedContext(ref), limit, surface);
}

// Follows the same split as buildAppContentRequest: watch everything now, wait for the version
// afterwards.
QCoro::Task<AppContentDetailRequest> buildAppContentDetailRequest(Ref& ref, QString slug) {
    ref.watch(announcementAppVersionProvider);
    return detailRequestAfterVersion(ref.container(), watchedContext(ref), std::move(slug));
}

// Plain reads create no dependency, so a later change of locale or capabilities does not repeat
// the request; the caller has to ask again.
QCoro::Task<AppContentRequest> readAppContentRequest(ProviderContainer& container, int limit, AppContentSurface surface) {
    AnnouncementRequestContext context{container.read(announcementLocaleTagProvider), container.read(announcementPlatformProvider),
                                       container.read(announcementCapabilitiesProvider)};
    return contentRequestAfterVersion(container, std::move(context), limit, surface);
}

// Builds the posts through AppContentPost::fromJson, so they take the same parsing path as any
// other JSON post. The id doubles as the slug, and the policy "always" keeps a stored dismissal
// from mattering.
QList<AppContentPost> debugDashboardBannerPreviewPosts() {
    const auto preview = [](const char* id, const char* kind, const QString& title, const Json& summary, bool pinned, int priority) {
        return AppContentPost::fromJson(Json{{"id", id},
                                             {"slug", id},
                                             {"kind", kind},
                                             {"title", toStd(title)},
                                             {"summary", summary},
                                             {"banner_visibility_policy", "always"},
                                             {"display_revision", 1},
                                             {"pinned", pinned},
                                             {"priority", priority},
                                             {"popup", Json{{"enabled", false}, {"frequency", "once"}}},
                                             {"surfaces", Json{{"board", false}, {"banner", true}}},
                                             {"action", Json{{"type", "none"}}},
                                             {"payload", Json::object()}});
    };
    // The two posts differ on purpose: the first is pinned, with priority 10, a long title and a
    // summary; the second is not pinned, has priority 5 and a JSON null as its summary.
    return {preview("debug-preview-notice", "notice", QStringLiteral("공지 스트립 미리보기 — 제목이 길면 말줄임 처리됩니다"),
                    toStd(QStringLiteral("dense 모드라 이 요약 줄은 보이지 않아야 정상")), true, 10),
            preview("debug-preview-event", "event", QStringLiteral("두 번째 배너 — 5초 후 자동 순환 확인용"), nullptr, false, 5)};
}

const Provider<AnnouncementSeenStore> announcementSeenStoreProvider{
    [](Ref& ref) {
        // The baseline is seeded before the store is handed out, so whoever gets it from here can
        // compare against a starting time. On a first run, posts published up to that moment do
        // not count as new.
        auto store = std::make_shared<AnnouncementSeenStore>(ref.watch(sharedPreferencesProvider));
        store->seedBadgeBaselineIfAbsent();
        return store;
    },
    QStringLiteral("announcementSeenStoreProvider")};

const ValueProvider<QString> announcementPlatformProvider{[](Ref&) { return QStringLiteral("windows"); },
                                                         QStringLiteral("announcementPlatformProvider")};

const ValueProvider<QString> announcementLocaleTagProvider{
    [](Ref& ref) { return announcementLocaleTagOf(ref.watch(appLocaleProvider)); }, QStringLiteral("announcementLocaleTagProvider")};

// The lambda is itself a coroutine and captures nothing, so no captured state can dangle while its
// task is alive.
const FutureProvider<QString> announcementAppVersionProvider{
    [](Ref&) -> QCoro::Task<QString> { co_return PlatformInfo::instance().appVersion(); },
    QStringLiteral("announcementAppVersionProvider")};

const ValueProvider<bool> announcementNewInstallProvider{
    [](Ref& ref) {
        // Asking for the preferences can throw std::logic_error. Catching it here leaves
        // "new_install_v1" out of the capabilities instead of failing the whole request.
        try {
            return ref.watch(sharedPreferencesProvider)->boolValue(kNewInstallFirstRunKey);
        } catch (const std::logic_error&) {
            return false;  // no preferences store in this container
        }
    },
    QStringLiteral("announcementNewInstallProvider")};

// While this answers false, "internal_tester_v1" stays out of the capabilities.
const ValueProvider<bool> announcementInternalTesterProvider{[](Ref&) { return false; },
                                                               QStringLiteral("announcementInternalTesterProvider")};

// Depends on both flags, so a change of either rebuilds the list and, through watchedContext, the
// requests made with it.
const ValueProvider<QStringList> announcementCapabilitiesProvider{
    [](Ref& ref) {
        return announcementCapabilitiesOf(ref.watch(announcementNewInstallProvider), ref.watch(announcementInternalTesterProvider));
    },
    QStringLiteral("announcementCapabilitiesProvider")};

// Hands out one mutable set by shared pointer: an insert by the code that shows a popup is visible
// to a load that holds the same set. Nothing is written to disk, so a new run starts empty.
const Provider<QSet<QString>> announcementPopupSessionShownProvider{[](Ref&) { return std::make_shared<QSet<QString>>(); },
                                                                    QStringLiteral("announcementPopupSessionShownProvider")};

const Provider<QSet<QString>> announcementViewCountedSessionProvider{[](Ref&) { return std::make_shared<QSet<QString>>(); },
                                                                     QStringLiteral("announcementViewCountedSessionProvider")};

// Absent and empty mean different things: an absent list sends the menu badge to its own preview
// load, while an empty one is a loaded board without posts.
const StateProvider<std::optional<QList<AppContentPost>>> announcementBoardCacheProvider{
    std::optional<QList<AppContentPost>>(), QStringLiteral("announcementBoardCacheProvider")};

const FutureProvider<QList<AppContentPost>> announcementBadgePreviewProvider{
    [](Ref& ref) {
        auto repository = ref.watch(announcementRepositoryProvider);
        return loadBadgePreview(std::move(repository),
                                buildAppContentRequest(ref, kAnnouncementBadgePreviewLimit, AppContentSurface::board));
    },
    QStringLiteral("announcementBadgePreviewProvider")};

// Prefers the board's own list and falls back to the preview only while that list is absent. The
// dot shows as soon as one post is visible to the store's badge rule.
const ValueProvider<bool> announcementMenuBadgeProvider{
    [](Ref& ref) {
        const std::shared_ptr<AnnouncementSeenStore> store = ref.watch(announcementSeenStoreProvider);
        std::optional<QList<AppContentPost>> posts = ref.watch(announcementBoardCacheProvider);
        if (!posts) {
            // Watched only inside this branch, so with a loaded board the badge does not ask for
            // the preview at all.
            const AsyncValue<QList<AppContentPost>> preview = ref.watch(announcementBadgePreviewProvider);
            // A preview that is loading, failed or has no value counts as no posts, so the dot
            // stays off until there is something to judge.
            posts = preview.isLoading || preview.hasError() || !preview.hasValue() ? QList<AppContentPost>{} : *preview;
        }
        return std::any_of(posts->begin(), posts->end(), [&](const AppContentPost& post) { return store->isBadgeVisible(post); });
    },
    QStringLiteral("announcementMenuBadgeProvider")};

const StateProvider<bool> debugDashboardBannerPreviewProvider{false, QStringLiteral("debugDashboardBannerPreviewProvider")};

const FutureProvider<QList<AppContentPost>> dashboardAnnouncementBannerProvider{
    [](Ref& ref) -> QCoro::Task<QList<AppContentPost>> {
        // With the switch on, the function returns before it watches the repository or the store:
        // no request goes out and nothing is filtered or logged.
        if (ref.watch(debugDashboardBannerPreviewProvider)) return debugPreviewTask();
        auto repository = ref.watch(announcementRepositoryProvider);
        auto store = ref.watch(announcementSeenStoreProvider);
        return loadDashboardBanner(std::move(repository), std::move(store),
                                   buildAppContentRequest(ref, kDashboardBannerLimit, AppContentSurface::dashboardBanner));
    },
    QStringLiteral("dashboardAnnouncementBannerProvider")};

// Loads at most kStartupPopupLimit posts and yields one or none. The container goes along because
// the load needs the app version a second time, after the fetch.
const FutureProvider<std::optional<AppContentPost>> startupAnnouncementPopupProvider{
    [](Ref& ref) {
        auto repository = ref.watch(announcementRepositoryProvider);
        auto store = ref.watch(announcementSeenStoreProvider);
        auto sessionShown = ref.watch(announcementPopupSessionShownProvider);
        return loadStartupPopup(ref.container(), std::move(repository), std::move(store), std::move(sessionShown),
                                buildAppContentRequest(ref, kStartupPopupLimit, AppContentSurface::startupPopup));
    },
    QStringLiteral("startupAnnouncementPopupProvider")};

// One load per slug. The request coroutine receives its own copy of the slug, since the reference
// passed in need not outlive this call.
const FutureFamilyProvider<std::optional<AppContentPost>, QString> announcementDetailProvider{
    [](Ref& ref, const QString& slug) {
        auto repository = ref.watch(announcementRepositoryProvider);
        return loadDetail(std::move(repository), buildAppContentDetailRequest(ref, slug));
    },
    QStringLiteral("announcementDetailProvider")};

}  // namespace quillet
