/*
 * Writes a notice board state as one line of text. Each alternative of the variant has its own
 * form, and the loaded one adds its posts, reduced to id, slug, kind and revision, and the sorted
 * ids of the new ones.
 */
#include "features/announcement/presentation/announcement_list_ui_state.h"

#include <QStringList>

#include <algorithm>

namespace quillet {

namespace {

QString announcementItemsText(const QList<AppContentPost>& items) {
    QStringList parts;
    // The arg call with several texts fills its places in one pass, so a "%1" inside an id or slug
    // is not taken for a place.
    for (const AppContentPost& post : items)
        parts << QStringLiteral("AppContentPost(id: %1, slug: %2, kind: %3, displayRevision: %4)")
                     .arg(post.id, post.slug, textFormOf(post.kind), QString::number(post.displayRevision));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Sorted, so the same set always reads the same.
QString announcementIdsText(const QSet<QString>& ids) {
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return QLatin1Char('{') + sorted.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace

QString toString(const AnnouncementListUiState& state) {
    if (std::holds_alternative<AnnouncementListLoading>(state)) return QStringLiteral("AnnouncementListUiState.loading()");
    if (std::holds_alternative<AnnouncementListEmpty>(state)) return QStringLiteral("AnnouncementListUiState.empty()");
    if (const auto* error = std::get_if<AnnouncementListError>(&state))
        return QStringLiteral("AnnouncementListUiState.error(message: ") + error->message + QLatin1Char(')');
    // Loaded is what remains after the tests above. A new alternative needs its own test before
    // this line, or std::get throws std::bad_variant_access.
    const auto& loaded = std::get<AnnouncementListLoaded>(state);
    return QStringLiteral("AnnouncementListUiState.loaded(items: ") + announcementItemsText(loaded.items()) +
           QStringLiteral(", newPostIds: ") + announcementIdsText(loaded.newPostIds()) + QLatin1Char(')');
}

}  // namespace quillet
