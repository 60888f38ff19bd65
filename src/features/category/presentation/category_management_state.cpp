/*
 * Filters the loaded categories for the page, walking the list anew on each call and returning
 * copies in list order.
 */
#include "features/category/presentation/category_management_state.h"

namespace quillet {

QList<Category> CategoryManagementLoaded::defaultCategories() const {
    QList<Category> found;
    for (const Category& category : categories)
        if (category.isDefault) found.append(category);
    return found;
}

// Reorder positions count within this list: in [default, A, B], A has index 0.
QList<Category> CategoryManagementLoaded::customCategories() const {
    QList<Category> found;
    for (const Category& category : categories)
        if (!category.isDefault) found.append(category);
    return found;
}

// An id that is not in the list excludes nothing, so the whole list comes back.
QList<Category> CategoryManagementLoaded::getMovableCategories(const QString& categoryId) const {
    QList<Category> found;
    for (const Category& category : categories)
        if (category.id != categoryId) found.append(category);
    return found;
}

}  // namespace quillet
