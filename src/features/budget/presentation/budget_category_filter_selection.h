#pragma once

#include "models/category.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quillet {

// The checked ids of the included-categories sheet. An absent or empty
// initial selection opens with every offered category checked; confirming
// with every one checked gives the empty set, which means no filter.
class BudgetCategoryFilterSelection {
public:
    BudgetCategoryFilterSelection(QList<Category> categories, const std::optional<QSet<QString>>& initial);

    const QSet<QString>& selected() const { return _selected; }
    const QList<Category>& categories() const { return _categories; }
    bool isSelected(const QString& id) const { return _selected.contains(id); }
    bool allSelected() const;
    void toggleAll();
    void setChecked(const QString& id, bool checked);
    bool canConfirm() const { return !_selected.isEmpty(); }
    // The sheet's result on OK.
    QSet<QString> confirmed() const { return allSelected() ? QSet<QString>{} : _selected; }

private:
    QSet<QString> allIds() const;

    QList<Category> _categories;
    QSet<QString> _selected;
};

}  // namespace quillet
