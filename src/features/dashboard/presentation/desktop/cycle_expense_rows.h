#pragma once

#include "models/expense.h"

#include <QAbstractListModel>
#include <QDate>
#include <QStyledItemDelegate>

#include <memory>
#include <variant>

namespace quillet {

class CurrencyFormatter;
class ExpenseListImageStrips;

// The cycle's newest expenses grouped by day: a header per day (its date
// and what the budget counted of it) followed by the day's rows.
class CycleExpenseRowsModel : public QAbstractListModel {
public:
    struct DayHeader {
        QDate day;
        qint64 countedSum = 0;
    };
    using Row = std::variant<DayHeader, Expense>;

    static constexpr int kMaxExpenses = 20;
    static constexpr int kRowRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // Takes the 20 newest of the expenses and groups them.
    void setExpenses(QList<Expense> expenses);
    const QList<Row>& rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Row> _rows;
};

// Paints a day header or one expense row: icon, store, category and memo,
// the "고정" and "지출제외" badges and the amount, and below the row the
// expense's receipt and photo-memo strip when it has one.
class CycleExpenseRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kHeaderHeight = 32;
    static constexpr int kRowHeight = 52;
    static constexpr int kStripInset = 30;

    CycleExpenseRowDelegate(const CycleExpenseRowsModel& model, std::shared_ptr<const CurrencyFormatter> formatter,
                            QObject* parent = nullptr)
        : QStyledItemDelegate(parent), _model(model), _formatter(std::move(formatter)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setImageStrips(ExpenseListImageStrips* strips) { _strips = strips; }
    // The view repaints its rows after a currency change.
    void setFormatter(std::shared_ptr<const CurrencyFormatter> formatter) { _formatter = std::move(formatter); }
    // The strip's place in a row: below its content, indented from the left.
    QRect imageStripArea(const QRect& row) const;

private:
    void paintExpense(QPainter& painter, const QRect& area, const Expense& expense, const QWidget* widget) const;

    const CycleExpenseRowsModel& _model;
    std::shared_ptr<const CurrencyFormatter> _formatter;
    ExpenseListImageStrips* _strips = nullptr;
};

}  // namespace quillet
