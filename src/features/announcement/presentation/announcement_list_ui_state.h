#pragma once

#include "features/announcement/domain/app_content_post.h"

#include <QList>
#include <QSet>
#include <QString>

#include <variant>

namespace quillet {

struct AnnouncementListLoading {
    bool operator==(const AnnouncementListLoading&) const = default;
};

// The posts in backend order and the ids that show the new dot; both are
// handed out read-only.
class AnnouncementListLoaded {
public:
    AnnouncementListLoaded(QList<AppContentPost> items, QSet<QString> newPostIds)
        : _items(std::move(items)), _newPostIds(std::move(newPostIds)) {}

    const QList<AppContentPost>& items() const { return _items; }
    const QSet<QString>& newPostIds() const { return _newPostIds; }

    bool operator==(const AnnouncementListLoaded&) const = default;

private:
    QList<AppContentPost> _items;
    QSet<QString> _newPostIds;
};

struct AnnouncementListEmpty {
    bool operator==(const AnnouncementListEmpty&) const = default;
};

struct AnnouncementListError {
    QString message;
    bool operator==(const AnnouncementListError&) const = default;
};

// The notice board's state.
using AnnouncementListUiState =
    std::variant<AnnouncementListLoading, AnnouncementListLoaded, AnnouncementListEmpty, AnnouncementListError>;

// "AnnouncementListUiState.loaded(items: [...], newPostIds: {...})" and the like, for logs and tests.
QString toString(const AnnouncementListUiState& state);

}  // namespace quillet
