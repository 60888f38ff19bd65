/*
 * Decides whether a post still shows its badge, banner or popup, and records in the preferences
 * what the user did with it. Most entries are keyed by post id and display revision; one baseline
 * time is shared by all posts. Each mark or dismiss method writes the key that the matching query
 * reads, so the two sides must change together. Popups are also checked against a set owned by the
 * caller, which covers the current run.
 */
#include "features/announcement/domain/announcement_seen_store.h"

#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"

namespace quillet {

namespace {

// 3,600,000 ms. The 64-bit type matters for the products below: 25 days are 2,160,000,000 ms, more
// than a 32-bit int holds.
constexpr qint64 kMsPerHour = 60LL * 60 * 1000;

// For id "p1" at revision 2, the detail key is "app_content:detail_seen:v1:p1:2". Changing a part
// string orphans the entries already stored under it.
QString perPostKey(const char* part, const AppContentPost& post) {
    return QStringLiteral("app_content") + QLatin1String(part) + post.id + QLatin1Char(':') + QString::number(post.displayRevision);
}

}  // namespace

const QString AnnouncementSeenStore::badgeBaselineKey = QStringLiteral("app_content:badge_baseline:v1");

AnnouncementSeenStore::AnnouncementSeenStore(std::shared_ptr<Preferences> preferences, std::function<qint64()> nowMs)
    : _preferences(std::move(preferences)), _nowMs(std::move(nowMs)) {
    // Asks for the current clock on each call instead of capturing it once, so a clock replaced
    // later takes effect.
    if (!_nowMs) _nowMs = [] { return Clock::current().nowMillisecondsSinceEpoch(); };
}

QString AnnouncementSeenStore::detailSeenKey(const AppContentPost& post) { return perPostKey(":detail_seen:v1:", post); }
QString AnnouncementSeenStore::bannerDismissedKey(const AppContentPost& post) { return perPostKey(":banner_dismissed:v1:", post); }
QString AnnouncementSeenStore::bannerFirstExposedKey(const AppContentPost& post) {
    return perPostKey(":banner_first_exposed:v1:", post);
}
QString AnnouncementSeenStore::popupSeenKey(const AppContentPost& post) { return perPostKey(":popup_seen:v1:", post); }
// Adds the version to the plain popup key, for example "app_content:popup_seen:v1:p1:2:1.4.0", so
// an update makes the post eligible again.
QString AnnouncementSeenStore::popupSeenForVersionKey(const AppContentPost& post, const QString& appVersion) {
    return popupSeenKey(post) + QLatin1Char(':') + appVersion;
}
QString AnnouncementSeenStore::popupLastShownKey(const AppContentPost& post) { return perPostKey(":popup_last_shown:v1:", post); }

bool AnnouncementSeenStore::markDetailSeen(const AppContentPost& post) { return _preferences->setBool(detailSeenKey(post), true); }
bool AnnouncementSeenStore::isDetailSeen(const AppContentPost& post) const { return _preferences->boolValue(detailSeenKey(post)); }

// The comparison is strict: with a baseline of 1000, a post published at 1000 is old and one at
// 1001 is new until its detail is opened. Posts without a publication time get no badge.
bool AnnouncementSeenStore::isBadgeVisible(const AppContentPost& post) {
    if (!post.showsBadge() || !post.publishedAt) return false;
    const std::optional<qint64> baseline = _preferences->getInt(badgeBaselineKey);
    if (!baseline) {
        seedBadgeBaselineIfAbsent();
        return false;
    }
    return post.publishedAt->toMSecsSinceEpoch() > *baseline && !isDetailSeen(post);
}

// An existing baseline is never moved, as that would turn unread posts into old ones. True means a
// baseline is in place, whether found or just stored.
bool AnnouncementSeenStore::seedBadgeBaselineIfAbsent() {
    if (_preferences->getInt(badgeBaselineKey)) return true;
    return _preferences->setInt(badgeBaselineKey, _nowMs());
}

bool AnnouncementSeenStore::isBannerDismissed(const AppContentPost& post) const {
    return _preferences->boolValue(bannerDismissedKey(post));
}

// Three days are 259,200,000 ms, and the banner expires when exactly that much has passed. Without
// a limit or a recorded first showing it does not expire.
bool AnnouncementSeenStore::isBannerExposureExpired(const AppContentPost& post) const {
    const std::optional<int> days = post.bannerExposeDays();
    if (!days) return false;
    const std::optional<qint64> firstExposed = _preferences->getInt(bannerFirstExposedKey(post));
    if (!firstExposed) return false;
    return _nowMs() - *firstExposed >= qint64(*days) * 24 * kMsPerHour;
}

// Keeps the earliest time, so showing the banner again does not extend its period.
bool AnnouncementSeenStore::markBannerFirstExposedIfAbsent(const AppContentPost& post) {
    const QString key = bannerFirstExposedKey(post);
    if (_preferences->getInt(key)) return true;
    return _preferences->setInt(key, _nowMs());
}

bool AnnouncementSeenStore::dismissBanner(const AppContentPost& post) { return _preferences->setBool(bannerDismissedKey(post), true); }

// The session check comes before the frequency, so even an everyLaunch popup appears once per run
// when it is marked as shown.
bool AnnouncementSeenStore::shouldShowPopup(const AppContentPost& post, const QString& appVersion,
                                            const QSet<QString>& sessionShown) const {
    if (!post.popup.enabled) return false;
    if (sessionShown.contains(post.revisionKey())) return false;
    switch (post.popup.frequency) {
    case AppContentPopupFrequency::once: break;
    case AppContentPopupFrequency::everyLaunch: return true;
    case AppContentPopupFrequency::oncePerAppVersion:
        return !_preferences->boolValue(popupSeenForVersionKey(post, appVersion));
    case AppContentPopupFrequency::cooldown: {
        const std::optional<int> hours = post.popup.cooldownHours;
        if (!hours || *hours <= 0) break;  // no usable cooldown: as once
        const std::optional<qint64> lastShown = _preferences->getInt(popupLastShownKey(post));
        return !lastShown || _nowMs() - *lastShown >= qint64(*hours) * kMsPerHour;
    }
    }
    return !_preferences->boolValue(popupSeenKey(post));
}

// The session entry is made first, so the popup stays away for this run even if the preferences
// fail to store the write.
bool AnnouncementSeenStore::markPopupShown(const AppContentPost& post, const QString& appVersion, QSet<QString>& sessionShown) {
    sessionShown.insert(post.revisionKey());
    switch (post.popup.frequency) {
    case AppContentPopupFrequency::once: return _preferences->setBool(popupSeenKey(post), true);
    case AppContentPopupFrequency::everyLaunch: return true;
    case AppContentPopupFrequency::oncePerAppVersion: return _preferences->setBool(popupSeenForVersionKey(post, appVersion), true);
    case AppContentPopupFrequency::cooldown: {
        bool stored = _preferences->setInt(popupLastShownKey(post), _nowMs());
        const std::optional<int> hours = post.popup.cooldownHours;
        // Without usable hours shouldShowPopup falls back to the seen key, so that key is written
        // too. Calling setBool before testing stored makes sure it runs even when the first write
        // failed.
        if (!hours || *hours <= 0) stored = _preferences->setBool(popupSeenKey(post), true) && stored;
        return stored;
    }
    }
    return true;
}

// Expiry is tested before the policy, so it hides even an "always" banner. Tap and dismiss
// policies share one dismissed flag; hideAfterDetail also ends once the detail was opened.
bool shouldShowDashboardBanner(const AppContentPost& post, const AnnouncementSeenStore& store) {
    if (store.isBannerExposureExpired(post)) return false;
    switch (post.bannerVisibilityPolicy) {
    case AppContentBannerVisibilityPolicy::always: return true;
    case AppContentBannerVisibilityPolicy::hideAfterTap:
    case AppContentBannerVisibilityPolicy::hideAfterDismiss: return !store.isBannerDismissed(post);
    case AppContentBannerVisibilityPolicy::hideAfterDetail: return !store.isBannerDismissed(post) && !store.isDetailSeen(post);
    }
    return true;
}

}  // namespace quillet
