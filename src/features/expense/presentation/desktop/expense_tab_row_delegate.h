#pragma once

#include "features/payment_method/domain/payment_method_resolver.h"

#include <QStyledItemDelegate>

#include <memory>
#include <optional>

namespace quillet {

class CurrencyFormatter;

// Where the cells of a result row (and of the column header above the
// rows) sit: fixed date, icon and amount columns, the store taking two
// shares of the rest and, when wide, category and memo one share each.
struct ExpenseTabColumns {
    QRect check;  // empty outside selection mode
    QRect date;
    QRect icon;
    QRect main;
    QRect category;  // empty when compact
    QRect memo;      // empty when compact
    QRect amount;

    static constexpr int kCompactBelow = 560;
    static ExpenseTabColumns of(const QRect& row, bool compact, bool selectionMode);
};

// Paints one found expense: date and time, category tile, store with its
// badges, category and memo when wide, and the amount.
class ExpenseTabRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    void setFormatter(std::shared_ptr<const CurrencyFormatter> formatter) { _formatter = std::move(formatter); }

    void setCompact(bool compact) { _compact = compact; }
    void setPaymentMethods(std::optional<PaymentMethodResolver> resolver) { _paymentMethods = std::move(resolver); }
    void setToday(const QDate& today) { _today = today; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::shared_ptr<const CurrencyFormatter> _formatter;
    std::optional<PaymentMethodResolver> _paymentMethods;
    QDate _today = QDate::currentDate();
    bool _compact = false;
};

}  // namespace quillet
