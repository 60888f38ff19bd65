#include "features/budget/presentation/budget_category_filter_selection.h"

namespace quillet {

BudgetCategoryFilterSelection::BudgetCategoryFilterSelection(QList<Category> categories,
                                                             const std::optional<QSet<QString>>& initial)
    : _categories(std::move(categories)), _selected(initial.value_or(QSet<QString>{})) {
    if (_selected.isEmpty() && !_categories.isEmpty()) _selected = allIds();
}

QSet<QString> BudgetCategoryFilterSelection::allIds() const {
    QSet<QString> ids;
    for (const Category& category : _categories) ids.insert(category.id);
    return ids;
}

bool BudgetCategoryFilterSelection::allSelected() const {
    if (_categories.isEmpty() || _selected.size() != _categories.size()) return false;
    for (const Category& category : _categories)
        if (!_selected.contains(category.id)) return false;
    return true;
}

void BudgetCategoryFilterSelection::toggleAll() { _selected = allSelected() ? QSet<QString>{} : allIds(); }

void BudgetCategoryFilterSelection::setChecked(const QString& id, bool checked) {
    if (checked)
        _selected.insert(id);
    else
        _selected.remove(id);
}

}  // namespace quillet
