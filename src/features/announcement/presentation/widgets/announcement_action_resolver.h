#pragma once

#include "features/announcement/domain/app_content_post.h"

#include <QString>

#include <optional>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class Navigator;
class ProviderContainer;

// Follows a post's action (its detail, a screen of the application, a web
// page, or nothing) for the detail screen's button, the start-up popup and
// the home banner, and reports what it did as one "app_content_action". A
// web page opens only over https; whatever cannot be followed opens the
// post's detail instead.
class AnnouncementActionResolver {
public:
    // `context` is the widget that asks: the navigation goes through the
    // navigator it is shown in, and nothing navigates once it is gone.
    static QCoro::Task<void> open(QWidget* context, ProviderContainer& container, AppContentPost post, QString surface,
                                  QString trigger, std::optional<int> position = std::nullopt);

    // Known targets as they are, any other as "unsupported"; none stays none.
    static std::optional<QString> safeActionTarget(const std::optional<QString>& target);
    // "/announcements/<slug, encoded>?source_surface=<surface>".
    static QString detailRoute(const AppContentPost& post, const QString& surface);
    // The navigator `context` is shown in (or is); none once it is gone.
    static Navigator* navigatorOf(const QWidget* context);

private:
    static std::optional<QString> routeForTarget(const std::optional<QString>& target, const AppContentPost& post,
                                                 const QString& surface);
    static void openDetail(QWidget* context, const AppContentPost& post, const QString& surface);
};

}  // namespace quillet
