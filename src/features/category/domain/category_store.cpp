/*
 * Scans the list in order, so reordering the defaults changes the pick, and a list with no other
 * default gives none.
 */
#include "features/category/domain/category_store.h"

namespace quillet {

std::optional<QString> CategoryStore::defaultMoveTargetId(const QList<Category>& categories, const QString& deletedId) {
    for (const Category& category : categories) {
        if (category.isDefault && category.id != deletedId) return category.id;
    }
    return std::nullopt;
}

}  // namespace quillet
