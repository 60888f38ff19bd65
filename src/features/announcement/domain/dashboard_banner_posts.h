#pragma once

#include "platform/state/provider.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quillet {

class Preferences;

// One post of the announcement board, as the home's banner reads it.
struct AppContentPost {
    QString id;
    QString slug;
    QString kindWireName;  // "notice", "event", ...
    std::optional<QString> imageUrl;
    int displayRevision = 0;
    QString title;
    bool operator==(const AppContentPost&) const = default;
};

// The posts for the home's banner, first shown first. Empty until the
// announcement board is fetched.
extern const FutureProvider<QList<AppContentPost>> dashboardAnnouncementBannerProvider;

// The debug menu's switch that shows a built-in sample post in the banner;
// such a post is neither stored nor counted.
inline const StateProvider<bool> debugDashboardBannerPreviewProvider{false,
                                                                     QStringLiteral("debugDashboardBannerPreviewProvider")};

// Remembers when a post was first seen as the banner.
class AnnouncementSeenStore {
public:
    explicit AnnouncementSeenStore(std::shared_ptr<Preferences> preferences) : _preferences(std::move(preferences)) {}

    static QString bannerFirstExposedKey(const QString& postId) {
        return QStringLiteral("announcement_banner_first_exposed_") + postId;
    }
    // Stores now (epoch milliseconds) unless a time is stored already.
    void markBannerFirstExposedIfAbsent(const AppContentPost& post);

private:
    std::shared_ptr<Preferences> _preferences;
};

extern const Provider<AnnouncementSeenStore> announcementSeenStoreProvider;

}  // namespace quillet
