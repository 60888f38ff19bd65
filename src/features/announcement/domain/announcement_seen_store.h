#pragma once

#include "features/announcement/domain/app_content_post.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace quillet {

class Preferences;

// What the user did with each post on this machine (detail opened, banner
// dismissed or first shown, popup shown), kept in the preferences under keys
// of the post's id and display revision, so a post republished with a higher
// revision starts afresh. Reads answer from memory; a write returns whether
// the preferences stored it.
class AnnouncementSeenStore {
public:
    // `nowMs` defaults to the clock in force.
    explicit AnnouncementSeenStore(std::shared_ptr<Preferences> preferences, std::function<qint64()> nowMs = {});

    static QString detailSeenKey(const AppContentPost& post);
    static QString bannerDismissedKey(const AppContentPost& post);
    static QString bannerFirstExposedKey(const AppContentPost& post);
    static QString popupSeenKey(const AppContentPost& post);
    static QString popupSeenForVersionKey(const AppContentPost& post, const QString& appVersion);
    static QString popupLastShownKey(const AppContentPost& post);
    static const QString badgeBaselineKey;

    bool markDetailSeen(const AppContentPost& post);
    bool isDetailSeen(const AppContentPost& post) const;
    // New on the board: published after the baseline and not opened. Without
    // a baseline it seeds one and says no.
    bool isBadgeVisible(const AppContentPost& post);
    bool seedBadgeBaselineIfAbsent();

    bool isBannerDismissed(const AppContentPost& post) const;
    bool isBannerExposureExpired(const AppContentPost& post) const;
    bool markBannerFirstExposedIfAbsent(const AppContentPost& post);
    bool dismissBanner(const AppContentPost& post);

    bool shouldShowPopup(const AppContentPost& post, const QString& appVersion, const QSet<QString>& sessionShown) const;
    bool markPopupShown(const AppContentPost& post, const QString& appVersion, QSet<QString>& sessionShown);

private:
    std::shared_ptr<Preferences> _preferences;
    std::function<qint64()> _nowMs;
};

// Whether the dashboard still shows this banner post.
bool shouldShowDashboardBanner(const AppContentPost& post, const AnnouncementSeenStore& store);

}  // namespace quillet
