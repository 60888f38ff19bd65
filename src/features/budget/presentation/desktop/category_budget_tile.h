#pragma once

#include "features/budget/presentation/category_budget_settings_state.h"

#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;

namespace quillet {

// Asks before a category budget is removed; true only for "Delete".
QCoro::Task<bool> confirmCategoryBudgetDelete(QWidget* parent, QString categoryName);

// One category row of the category budget settings: icon, name and an
// inline amount field. The row reports a new amount when editing ends
// (none removes the budget), and keeps what the user types while new data
// arrives.
class CategoryBudgetTile : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(std::optional<qint64>)> onBudgetChanged;
        std::function<void(const QString&)> onEmojiChanged;
        std::function<void()> onDelete;
    };

    CategoryBudgetTile(CategoryBudgetItem item, QString currencySymbol, Actions actions, QWidget* parent = nullptr);
    // Reports the amount being typed, unless detach() came first.
    ~CategoryBudgetTile() override;

    const CategoryBudgetItem& item() const { return _item; }
    // New data from the view model: the field follows unless the user is typing in it.
    void setItem(CategoryBudgetItem item);
    bool isEditing() const { return _isEditing; }
    QLineEdit* amountField() const { return _field; }
    // Reports what is being typed now (the screen closes before its rows do).
    void flush();
    // Drops the actions, so a row that outlives its screen reports nothing.
    void detach() { _actions = {}; }

    void finishEditing();
    void deleteBudget();
    void showEmojiPicker();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveAmount();
    void updateFieldText();
    void renderSlot();
    void crossFadeSlot(QWidget* previous);
    void endSlotFade();
    static void setOpacity(QWidget* content, double opacity);
    void renderIcon();
    void renderAmountColour();

    CategoryBudgetItem _item;
    Actions _actions;
    bool _isEditing = false;
    std::optional<qint64> _lastSavedAmount;
    QToolButton* _icon = nullptr;
    QLabel* _name = nullptr;
    QLineEdit* _field = nullptr;
    QStackedLayout* _slot = nullptr;
    QWidget* _done = nullptr;
    QWidget* _delete = nullptr;
    QWidget* _hidden = nullptr;
    QVariantAnimation* _slotFade = nullptr;
    QWidget* _fadingOut = nullptr;  // the slot's old content while it fades
};

}  // namespace quillet
