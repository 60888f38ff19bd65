#pragma once

#include "models/income.h"

#include <QDate>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

namespace quillet {

class CurrencyFormatter;

// Paints one found income: date, the payments tile, the source (or the
// category), category and memo when wide, the amount with a plus and a
// delete button at the end.
class ExpenseTabIncomeRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 56;
    static constexpr int kDeleteWidth = 36;
    // The category name of an income row, empty while the names load.
    using CategoryName = std::function<QString(const Income&)>;

    using QStyledItemDelegate::QStyledItemDelegate;

    void setFormatter(std::shared_ptr<const CurrencyFormatter> formatter) { _formatter = std::move(formatter); }
    void setCompact(bool compact) { _compact = compact; }
    void setToday(const QDate& today) { _today = today; }
    void setCategoryName(CategoryName name) { _categoryName = std::move(name); }

    // Where the delete button of a row sits.
    QRect deleteButtonRect(const QRect& row) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::shared_ptr<const CurrencyFormatter> _formatter;
    CategoryName _categoryName;
    QDate _today = QDate::currentDate();
    bool _compact = false;
};

}  // namespace quillet
