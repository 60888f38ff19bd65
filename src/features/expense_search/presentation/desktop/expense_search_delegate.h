#pragma once

#include "features/expense/presentation/widgets/expense_list_item.h"

#include <QDate>
#include <QHash>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class CurrencyFormatter;
class ExpenseListImageStrips;
class LedgerSearchSource;
class PaymentMethodResolver;
struct Expense;
struct Income;

// Paints the rows of the search results: day headers, expense rows (the
// list item's layout inside day groups, the flat layout with a date column
// otherwise) and income rows. Texts from rows are drawn as plain text.
class ExpenseSearchDelegate : public QStyledItemDelegate {
public:
    struct Lookups {
        QString currencySymbol;
        std::shared_ptr<const CurrencyFormatter> formatter;
        std::shared_ptr<LedgerSearchSource> source;     // none until the page has one
        bool sharedLedger = false;                      // rows take category names from the source
        QHash<QString, QString> incomeCategoryNames;    // the loaded income categories
        const PaymentMethodResolver* paymentMethods = nullptr;
        QDate today;
        ExpenseListImageStrips* imageStrips = nullptr;  // the photo strips under expense rows
    };

    explicit ExpenseSearchDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void setLookups(Lookups lookups) { _lookups = std::move(lookups); }
    const Lookups& lookups() const { return _lookups; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kHeaderHeight = 36;
    static constexpr int kFlatRowHeight = 60;
    static constexpr int kImageStripInset = kExpenseRowImageStripInset;
    // The part of an expense row below its content, where its photo strip goes.
    static QRect imageStripArea(const QRect& rowRect, bool flat);

private:
    void paintHeader(QPainter& painter, const QRect& area, const QDate& day, const QWidget* widget) const;
    void paintFlatExpense(QPainter& painter, const QRect& area, const Expense& expense, const QWidget* widget) const;
    void paintIncome(QPainter& painter, const QRect& area, const Income& income, bool withDate,
                     const QWidget* widget) const;
    QString categoryNameOf(const QString& id) const;
    QString categoryIconOf(const QString& id) const;

    Lookups _lookups;
};

}  // namespace quillet
