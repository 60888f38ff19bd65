#pragma once

#include <QListView>

#include <functional>

namespace quillet {

class CurrencyFormatter;
class PaymentMethodCardDelegate;
class PaymentMethodListModel;

// The management list of payment-method cards. A press on a card's drag
// handle picks the card up at once (no long press); releasing it over
// another place reports the move, counted as the view model takes it.
class PaymentMethodCardList : public QListView {
public:
    PaymentMethodCardList(PaymentMethodListModel* model, const CurrencyFormatter& formatter, QWidget* parent = nullptr);

    std::function<void(int row)> onEdit;
    std::function<void(int row)> onDelete;
    // The old index and the new one in the list without the moved card.
    std::function<void(int oldIndex, int newIndex)> onReorder;

    PaymentMethodCardDelegate* cardDelegate() const { return _delegate; }
    void setHandlesShown(bool shown);
    // The centre of a card's button, for tests and accessibility tools.
    QPoint partCentre(int row, int part) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int dropSlot(const QPoint& point) const;

    PaymentMethodCardDelegate* _delegate;
    int _dragRow = -1;
    int _dropSlot = -1;  // before which row the card would land (rowCount: at the end)
};

}  // namespace quillet
