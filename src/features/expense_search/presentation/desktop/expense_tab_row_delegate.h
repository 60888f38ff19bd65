#pragma once

#include "features/payment_method/domain/payment_method_resolver.h"

#include <QStyledItemDelegate>

#include <memory>
#include <optional>

namespace quillet {

class CurrencyFormatter;
class ExpenseListImageStrips;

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
    QRect trailing;  // the income rows' delete button; empty for expenses

    static constexpr int kCompactBelow = 560;
    static ExpenseTabColumns of(const QRect& row, bool compact, bool selectionMode, int trailingWidth = 0);
};

// Paints one found expense: date and time, category tile, store with its
// badges, category and memo when wide, and the amount; below them the
// expense's receipt and photo-memo strip, when it has one.
class ExpenseTabRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 64;
    static constexpr int kStripInsetCompact = 112;
    static constexpr int kStripInsetWide = 148;

    using QStyledItemDelegate::QStyledItemDelegate;

    void setFormatter(std::shared_ptr<const CurrencyFormatter> formatter) { _formatter = std::move(formatter); }

    void setCompact(bool compact) { _compact = compact; }
    void setPaymentMethods(std::optional<PaymentMethodResolver> resolver) { _paymentMethods = std::move(resolver); }
    void setToday(const QDate& today) { _today = today; }
    void setImageStrips(ExpenseListImageStrips* strips) { _strips = strips; }
    // The strip's place in a row: below the cells, indented from the left.
    QRect imageStripArea(const QRect& row) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::shared_ptr<const CurrencyFormatter> _formatter;
    std::optional<PaymentMethodResolver> _paymentMethods;
    ExpenseListImageStrips* _strips = nullptr;
    QDate _today = QDate::currentDate();
    bool _compact = false;
};

}  // namespace quillet
