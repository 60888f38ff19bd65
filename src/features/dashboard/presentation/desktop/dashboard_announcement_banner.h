#pragma once

#include "features/announcement/domain/announcement_providers.h"

#include <QSet>
#include <QWidget>

class QLabel;

namespace quillet {

class ProviderContainer;

// The first banner post of the announcement board under the home's date,
// with 16 below; nothing while the posts load, after a failure or without
// posts. Each post revision is counted once per banner lifetime.
class DashboardAnnouncementBanner : public QWidget {
public:
    DashboardAnnouncementBanner(ProviderContainer& container, QWidget* parent = nullptr);

    const QSet<QString>& loggedImpressions() const { return _logged; }

private:
    void render(const QList<AppContentPost>& posts);
    void logImpressionIfNeeded(const AppContentPost& post);

    ProviderContainer& _container;
    QSet<QString> _logged;  // post id ":" display revision
    QLabel* _title = nullptr;
};

}  // namespace quillet
