#pragma once

#include "features/shared_ledger/domain/shared_income.h"
#include "platform/state/provider.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;

namespace quillet {

class ProviderContainer;
class SwipeableDeleteItem;

// The month-list row of one shared income: the source (or the category) over
// the category, and the amount. A tap opens the group's income editor; a
// swipe deletes it on the backend. `onChanged` runs after the editor returned
// true and after every delete, whether it worked or not.
class SharedIncomeListItem : public QWidget {
    Q_OBJECT
public:
    using CategoryNames = std::shared_ptr<const QHash<QString, QString>>;

    SharedIncomeListItem(ProviderContainer& container, SharedIncome income, CategoryNames categoryNames,
                         std::function<void()> onChanged, QWidget* parent = nullptr);

    const SharedIncome& income() const { return _income; }
    SwipeableDeleteItem* swipe() const { return _swipe; }
    QLabel* titleLabel() const { return _title; }
    QLabel* categoryLabel() const { return _category; }
    bool isTappable() const;
    QCoro::Task<> openEditor();
    // Deletes as the swipe action does after a yes.
    QCoro::Task<> deleteIncome();

private:
    ProviderContainer& _container;
    SharedIncome _income;
    std::function<void()> _onChanged;
    SwipeableDeleteItem* _swipe = nullptr;
    QLabel* _title = nullptr;
    QLabel* _category = nullptr;
};

// Installs the row above as the month list's shared income row.
Override sharedIncomeRowFactoryOverride();

}  // namespace quillet
