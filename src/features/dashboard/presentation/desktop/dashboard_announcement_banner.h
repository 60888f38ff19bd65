#pragma once

#include "features/announcement/domain/announcement_providers.h"

#include <QSet>
#include <QWidget>

#include <optional>

namespace quillet {

class AnnouncementBannerCard;
class ProviderContainer;

// The first banner post of the announcement board under the home's date,
// as one banner card with 16 below; nothing while the posts load, after a
// failure or without posts. Each post revision is counted once per banner
// lifetime. A click on the card follows the post's action; a post without
// one takes no click.
class DashboardAnnouncementBanner : public QWidget {
public:
    DashboardAnnouncementBanner(ProviderContainer& container, QWidget* parent = nullptr);

    const QSet<QString>& loggedImpressions() const { return _logged; }
    // The post shown, if any.
    const std::optional<AppContentPost>& shownPost() const { return _shown; }
    AnnouncementBannerCard* card() const { return _card; }
    // What a click on the card does (a post without an action takes none).
    void tap();

private:
    void render(const QList<AppContentPost>& posts);
    void logImpressionIfNeeded(const AppContentPost& post);
    void dropCard();

    ProviderContainer& _container;
    QSet<QString> _logged;  // post id ":" display revision
    std::optional<AppContentPost> _shown;
    AnnouncementBannerCard* _card = nullptr;
};

}  // namespace quillet
