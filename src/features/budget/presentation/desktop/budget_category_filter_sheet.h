#pragma once

#include "features/budget/presentation/budget_category_filter_selection.h"
#include "widgets/sheet_frame.h"

#include <QHash>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quillet {

// The checklist of the categories the budget counts, with select-all. It
// reads and writes nothing: OK closes it with the chosen ids (the empty set
// when every category is checked, meaning no filter), Cancel with nothing.
class BudgetCategoryFilterSheet : public SheetFrame {
    Q_OBJECT

public:
    BudgetCategoryFilterSheet(QList<Category> categories, const std::optional<QSet<QString>>& initial,
                              QWidget* parent = nullptr);

    static QCoro::Task<std::optional<QSet<QString>>> show(QWidget* parent, QList<Category> categories,
                                                          std::optional<QSet<QString>> initial);

    const BudgetCategoryFilterSelection& selection() const { return _selection; }
    const std::optional<QSet<QString>>& result() const { return _result; }
    QCheckBox* checkBox(const QString& categoryId) const { return _boxes.value(categoryId); }
    QPushButton* toggleAllButton() const { return _toggleAll; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* countLabel() const { return _count; }

private:
    void render();

    BudgetCategoryFilterSelection _selection;
    std::optional<QSet<QString>> _result;
    QHash<QString, QCheckBox*> _boxes;
    QHash<QString, QLabel*> _names;
    QLabel* _count = nullptr;
    QPushButton* _toggleAll = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _cancel = nullptr;
};

}  // namespace quillet
