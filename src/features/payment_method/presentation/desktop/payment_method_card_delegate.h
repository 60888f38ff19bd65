#pragma once

#include <QStyledItemDelegate>

namespace quillet {

class CurrencyFormatter;

// Paints one payment-method card of the management list: the type icon,
// name and type, edit and delete buttons, the drag handle when the list can
// be reordered, the total, the target's progress bar and the footer.
class PaymentMethodCardDelegate : public QStyledItemDelegate {
public:
    enum class Part { none, edit, remove, handle };

    PaymentMethodCardDelegate(const CurrencyFormatter& formatter, QObject* parent = nullptr);

    void setHandlesShown(bool shown) { _handles = shown; }
    bool handlesShown() const { return _handles; }

    // Which button of the card at `rect` lies under `point`.
    Part partAt(const QRect& rect, const QPoint& point) const;
    QRect partRect(const QRect& rect, Part part) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    static QString handleHint();

private:
    const CurrencyFormatter& _formatter;
    bool _handles = false;
};

}  // namespace quillet
