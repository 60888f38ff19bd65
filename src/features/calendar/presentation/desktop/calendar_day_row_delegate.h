#pragma once

#include <QStyledItemDelegate>

#include <memory>

namespace quillet {

class CurrencyFormatter;

// Paints the rows of the calendar's day card (CalendarDayListModel): an
// expense with its category tile, badges, category, memo and time; the
// income heading; an income with its source and category.
class CalendarDayRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kExpenseRowHeight = 60;
    static constexpr int kHeadingRowHeight = 34;

    using QStyledItemDelegate::QStyledItemDelegate;

    void setFormatter(std::shared_ptr<const CurrencyFormatter> formatter) { _formatter = std::move(formatter); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::shared_ptr<const CurrencyFormatter> _formatter;
};

}  // namespace quillet
