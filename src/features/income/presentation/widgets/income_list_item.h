#pragma once

#include "models/income.h"

#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;

namespace quillet {

class ProviderContainer;
class SwipeableDeleteItem;

// The month-list row of one personal income: the source (or the category)
// over the category and the amount in green. A tap opens the income editor;
// a swipe deletes after the common confirmation. `onChanged` runs after a
// delete and after the editor returned true.
class IncomeListItem : public QWidget {
    Q_OBJECT
public:
    // `categoryName`: none while the names are still loading, empty when the
    // income has no known category.
    IncomeListItem(ProviderContainer& container, Income income, std::optional<QString> categoryName,
                   std::function<void()> onChanged, QWidget* parent = nullptr);

    const Income& income() const { return _income; }
    // The category's name once known (empty: none), for rows built before.
    void setCategoryName(const std::optional<QString>& categoryName);
    SwipeableDeleteItem* swipe() const { return _swipe; }
    QCoro::Task<> openEditor();
    // Deletes as the swipe action does after a yes.
    QCoro::Task<> deleteIncome();

private:
    ProviderContainer& _container;
    Income _income;
    std::function<void()> _onChanged;
    SwipeableDeleteItem* _swipe;
    QLabel* _title;
    QLabel* _category;
    std::optional<QString> _givenCategoryName;
    std::optional<QString> _storedCategoryName;  // the stored category's name, deleted or not
};

}  // namespace quillet
