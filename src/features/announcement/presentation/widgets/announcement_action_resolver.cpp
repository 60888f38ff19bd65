/*
 * Decides what a post's action does and carries it out: open an external address, go to a screen
 * of the app, show the post's detail, or nothing. open() is the entry point; it branches on the
 * action type, reports the outcome to analytics and then navigates. Whatever cannot be opened as
 * asked falls back to openDetail(). Locations are compared by path alone, so a page that is
 * already on top is not pushed again because of a different query.
 */
#include "features/announcement/presentation/widgets/announcement_action_resolver.h"

#include "core/router/navigator.h"
#include "core/router/route_state.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "widgets/url_launcher.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The targets that may be reported under their own name. Being listed does not mean having a
// screen: "budget_settings", "gifticon" and "auto_expense" get no route from routeForTarget().
const QStringList kKnownAnnouncementTargets{
    QStringLiteral("announcement_board"), QStringLiteral("announcement_detail"), QStringLiteral("budget_settings"),
    QStringLiteral("account_pc"),         QStringLiteral("gifticon"),            QStringLiteral("feedback"),
    QStringLiteral("ai_usage"),           QStringLiteral("auto_expense"),        QStringLiteral("data_management")};

const QString kDetailDestination = QStringLiteral("announcement_detail");

QString pathOfLocation(const QString& location) { return parseLocation(location).path; }

// Encodes separators too, so a value cannot break the query apart: "a b&c" becomes "a%20b%26c".
// The result is pure ASCII, which makes the Latin-1 conversion lossless.
QString encodedQueryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

}  // namespace

// Keeps free text out of the reports: a missing target stays missing, and an unlisted one becomes
// "unsupported".
std::optional<QString> AnnouncementActionResolver::safeActionTarget(const std::optional<QString>& target) {
    if (!target) return std::nullopt;
    return kKnownAnnouncementTargets.contains(*target) ? *target : QStringLiteral("unsupported");
}

// Slug "spring sale" from surface "board" gives
// "/announcements/spring%20sale?source_surface=board". A slash inside the slug is encoded as well,
// so it cannot add a path segment.
QString AnnouncementActionResolver::detailRoute(const AppContentPost& post, const QString& surface) {
    return QStringLiteral("/announcements/") + encodedQueryValue(post.slug) + QStringLiteral("?source_surface=") +
           encodedQueryValue(surface);
}

// Accepts null, as a cleared QPointer yields, and also a context that is itself the navigator,
// which is tested before the lookup.
Navigator* AnnouncementActionResolver::navigatorOf(const QWidget* context) {
    if (!context) return nullptr;
    if (auto* navigator = dynamic_cast<Navigator*>(const_cast<QWidget*>(context))) return navigator;
    return Navigator::of(context);
}

// An empty result means either that there is no target or that it has no screen here; open()
// answers both with the detail.
std::optional<QString> AnnouncementActionResolver::routeForTarget(const std::optional<QString>& target,
                                                                  const AppContentPost& post, const QString& surface) {
    if (!target) return std::nullopt;
    if (*target == QLatin1String("announcement_board")) return QStringLiteral("/announcements");
    if (*target == QLatin1String("announcement_detail")) return detailRoute(post, surface);
    if (*target == QLatin1String("account_pc")) return QStringLiteral("/settings/account");
    if (*target == QLatin1String("ai_usage")) return QStringLiteral("/settings/usage");
    if (*target == QLatin1String("data_management")) return QStringLiteral("/settings/data");
    if (*target == QLatin1String("feedback")) {
        const std::pair<QString, QString> parameters[] = {{QStringLiteral("source"), QStringLiteral("app_content")},
                                                          {QStringLiteral("source_surface"), surface},
                                                          {QStringLiteral("ref_content_id"), post.id},
                                                          {QStringLiteral("ref_slug"), post.slug},
                                                          {QStringLiteral("ref_kind"), wireOf(post.kind)}};
        QStringList pairs;
        // The keys are fixed plain words, so only the values need encoding.
        for (const auto& [key, value] : parameters) pairs << key + QLatin1Char('=') + encodedQueryValue(value);
        return QStringLiteral("/feedback?") + pairs.join(QLatin1Char('&'));
    }
    return std::nullopt;  // no desktop screen: the detail instead
}

void AnnouncementActionResolver::openDetail(QWidget* context, const AppContentPost& post, const QString& surface) {
    Navigator* navigator = navigatorOf(context);
    if (!navigator) return;
    const QString route = detailRoute(post, surface);
    // The detail already on top (whatever its query) stays as it is.
    if (pathOfLocation(navigator->currentLocation()) == pathOfLocation(route)) return;
    // The post travels with the route, so the detail can show it without asking for it by slug.
    navigator->push(route, post.toVariant());
}

// The post and the texts are taken by value and live in the coroutine's frame, while the container
// is a reference and must outlive the task. There is no co_await inside, so the work is done by
// the time the task is returned.
QCoro::Task<void> AnnouncementActionResolver::open(QWidget* context, ProviderContainer& container, AppContentPost post,
                                                   QString surface, QString trigger, std::optional<int> position) {
    // Turns null if the widget is destroyed along the way; navigatorOf() then finds nothing and no
    // page is pushed.
    QPointer<QWidget> asking(context);
    const std::optional<QString> safeTarget = safeActionTarget(post.action.target);
    // Shared by all branches, so they differ only in destination and result.
    const auto report = [&](const QString& destination, const QString& result) {
        AnalyticsService::instance().logAppContentAction(
            AppContentRef{post.id, post.slug, wireOf(post.kind), surface, post.displayRevision}, trigger,
            wireOf(post.action.type), safeTarget, destination, result, position);
    };
    switch (post.action.type) {
    case AppContentActionType::none:
        report(QStringLiteral("none"), QStringLiteral("ignored_none"));
        co_return;
    case AppContentActionType::external: {
        const std::optional<QUrl>& url = post.action.url;
        // Only valid https addresses leave the app; a missing, malformed or plain http one leads
        // to the detail.
        if (!url || !url->isValid() || url->scheme().toLower() != QLatin1String("https")) {
            report(kDetailDestination, QStringLiteral("blocked_external_url_fallback_detail"));
            openDetail(asking, post, surface);
            co_return;
        }
        const bool launched = container.read(urlLauncherProvider)->launch(*url);
        if (launched) {
            report(QStringLiteral("external"), QStringLiteral("launched_external"));
            co_return;
        }
        // The destination remains "external" here, since a launch was attempted, although the user
        // ends up on the detail.
        report(QStringLiteral("external"), QStringLiteral("external_launch_failed"));
        openDetail(asking, post, surface);
        co_return;
    }
    case AppContentActionType::internal: {
        const std::optional<QString> route = routeForTarget(post.action.target, post, surface);
        // A listed target without a screen ends here too: "gifticon" is reported by name with the
        // fallback result, an unlisted one as "unsupported".
        if (!route) {
            report(kDetailDestination, QStringLiteral("unsupported_target_fallback_detail"));
            openDetail(asking, post, surface);
            co_return;
        }
        Navigator* navigator = navigatorOf(asking);
        if (!navigator) co_return;  // gone: neither a report nor a page
        const QString destination = safeTarget.value_or(QStringLiteral("internal"));
        // With the feedback page on top, another feedback action is skipped even if it refers to a
        // different post, because only the query differs.
        if (pathOfLocation(navigator->currentLocation()) == pathOfLocation(*route)) {
            report(destination, QStringLiteral("skipped_same_route"));
            co_return;
        }
        report(destination, QStringLiteral("navigate_internal"));
        // Looked up afresh, as the report ran in between and the earlier pointer is not guarded.
        if (Navigator* still = navigatorOf(asking)) still->push(*route, post.toVariant());
        co_return;
    }
    case AppContentActionType::detail:
        // Reported before openDetail() decides, so the entry is written even when the detail is
        // already on top.
        report(kDetailDestination, QStringLiteral("navigate_detail"));
        openDetail(asking, post, surface);
        co_return;
    }
}

}  // namespace quillet
