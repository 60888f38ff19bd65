#pragma once

#include "features/expense/presentation/purchase_item_editing.h"
#include "models/purchase_item.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quillet {

class PurchaseItemTile;

// The purchase items of the expense being entered: a header with the count
// and an add button, an inline form that adds one item or changes one row,
// the rows, and the items' total or a warning when it differs from the
// expense amount. It never owns the list: the owner passes the items on
// every render and gets each change back as a new list. On the desktop the
// unit price is typed and a row's delete button shows under the mouse; with
// `onUnitPriceTap` the owner's keypad types it into `unitPriceValue`.
class PurchaseItemEditor : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void(QList<PurchaseItem>)> onItemsChanged;
        std::function<void(std::optional<int> editedIndex)> onUnitPriceTap;  // given: owner-keypad mode
        QPointer<UnitPriceValue> unitPriceValue;
        std::function<void()> onFormHidden;
        std::function<void(bool focused)> onNameFocusChanged;
        std::function<void()> onInteraction;
        bool isDesktop = false;
    };

    explicit PurchaseItemEditor(Inputs inputs, QWidget* parent = nullptr);

    // The owner's current items and amount.
    void setItems(QList<PurchaseItem> items, double expenseAmount);
    void setUnitPriceValue(UnitPriceValue* value);

    bool isFormOpen() const { return _formOpen; }
    void hideForm();
    void revealUnitPriceDisplay();
    void confirmUnitPrice();

    // The form's actions, as its controls run them.
    void showAddForm();
    void showEditForm(int index);
    void completeItem();
    void deleteItem(int index);  // after the row's confirmation
    void deleteEditingItem();
    void stepQuantity(int delta);

    bool usesOwnerKeypad() const { return static_cast<bool>(_inputs.onUnitPriceTap); }
    bool canComplete() const;
    std::optional<int> editedIndex() const { return _editedIndex; }
    int quantity() const { return _quantity; }
    qint64 enteredPrice() const;
    QLineEdit* nameField() const { return _name; }
    QLineEdit* unitPriceField() const { return _priceField; }
    QPushButton* completeButton() const { return _complete; }
    QToolButton* minusButton() const { return _minus; }
    QToolButton* plusButton() const { return _plus; }
    PurchaseItemTile* tileAt(int index) const;
    const QList<PurchaseItem>& items() const { return _items; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void rebuildRows();
    void clearForm();
    void onNameSubmitted();
    void focusNameLater();
    void reveal(QWidget* anchor, bool retry);

    Inputs _inputs;
    QList<PurchaseItem> _items;
    double _expenseAmount = 0;
    bool _formOpen = false;
    std::optional<int> _editedIndex;
    qint64 _unitPrice = 0;  // owner-keypad mode
    int _quantity = 1;

    QLabel* _title;
    QLabel* _badge;
    QToolButton* _add;
    QFrame* _form;
    QLabel* _formIcon;
    QLabel* _formTitle;
    QToolButton* _formDelete;
    QLineEdit* _name;
    QLineEdit* _priceField;
    QPushButton* _priceDisplay;
    QLabel* _quantityLabel;
    QToolButton* _minus;
    QToolButton* _plus;
    QPushButton* _complete;
    QFrame* _list;
    QVBoxLayout* _rows;
    QList<PurchaseItemTile*> _tiles;
    QLabel* _total;
    QFrame* _warning;
    QLabel* _warningText;
};

}  // namespace quillet
