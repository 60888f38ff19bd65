#pragma once

#include "features/announcement/domain/app_content_post.h"
#include "platform/state/provider_container.h"

#include <QSet>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace quillet {

class NetworkImageView;

// "/announcements/:slug": one post in full. A post handed over by the route
// shows at once; otherwise it is asked for by its slug. The view is reported
// once per screen and revision, the backend's view count rises once per
// post and run. Every text of the post is shown as plain text.
class AnnouncementDetailScreen : public QWidget {
    Q_OBJECT

public:
    // The route's arguments: "slug", "post" (extra value) and "sourceSurface".
    AnnouncementDetailScreen(ProviderContainer& container, const QVariantMap& arguments, QWidget* parent = nullptr);
    ~AnnouncementDetailScreen() override;

    const QString& slug() const { return _slug; }
    const QString& sourceSurface() const { return _sourceSurface; }
    const std::optional<AppContentPost>& shownPost() const { return _shown; }
    // The button of an internal or external action; none otherwise.
    QPushButton* actionButton() const { return _actionButton; }
    NetworkImageView* imageView() const { return _image; }
    bool isShowingNotFound() const;

    // The source reported with the view: the known surfaces as they are, others "unknown".
    static QString safeSourceSurface(const QString& surface);

private:
    void showPost(const AppContentPost& post);
    void showNotFound();
    void logDetailViewedIfNeeded(const AppContentPost& post);
    void markDetailSeenIfNeeded(const AppContentPost& post);
    void incrementViewCountIfNeeded(const AppContentPost& post);

    ProviderContainer& _container;
    QString _slug;
    std::optional<AppContentPost> _handedPost;
    QString _sourceSurface;
    std::optional<AppContentPost> _shown;
    QSet<QString> _markedSeen;  // "id:revision"
    QSet<QString> _loggedViews;
    Subscription _detailWatch;

    QStackedLayout* _stack = nullptr;
    QWidget* _loadingPage = nullptr;
    QWidget* _notFoundPage = nullptr;
    QWidget* _contentPage = nullptr;
    QVBoxLayout* _column = nullptr;
    QPushButton* _actionButton = nullptr;
    NetworkImageView* _image = nullptr;
};

}  // namespace quillet
