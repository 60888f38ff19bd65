#pragma once

#include "features/announcement/domain/announcement_providers.h"

#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;

namespace quillet {

class ProviderContainer;

// The first banner post of the announcement board under the home's date,
// with 16 below; nothing while the posts load, after a failure or without
// posts. Each post revision is counted once per banner lifetime. A click (or
// Enter with the focus) follows the post's action; a post without one takes
// no click.
class DashboardAnnouncementBanner : public QWidget {
public:
    DashboardAnnouncementBanner(ProviderContainer& container, QWidget* parent = nullptr);

    const QSet<QString>& loggedImpressions() const { return _logged; }
    // The post shown, if any.
    const std::optional<AppContentPost>& shownPost() const { return _shown; }
    // What a click does (a post without an action takes none).
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render(const QList<AppContentPost>& posts);
    void logImpressionIfNeeded(const AppContentPost& post);

    ProviderContainer& _container;
    QSet<QString> _logged;  // post id ":" display revision
    std::optional<AppContentPost> _shown;
    QLabel* _title = nullptr;
};

}  // namespace quillet
