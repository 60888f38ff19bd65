#pragma once

#include "models/expense.h"

#include <QWidget>

#include <optional>

class QPainter;
class QVBoxLayout;

namespace quillet {

class PaymentMethodResolver;
class ProviderContainer;
struct AppColors;

// What one expense row shows, worked out once so that the row widget and
// the list delegates paint the same thing.
struct ExpenseRowContent {
    QString iconName;
    QString store;
    QString categoryName;
    std::optional<QString> paymentMethodIcon;
    std::optional<QString> paymentMethodName;
    std::optional<QString> memo;
    QString amount;
    std::optional<QString> installmentBadge;  // "💳 2/6"
    bool fixedBadge = false;
    bool excluded = false;

    // `categoryName` and `categoryIcon` override the category cache's; a
    // resolver that is not loaded yet shows no payment method.
    static ExpenseRowContent of(const Expense& expense, const QString& currencySymbol,
                                const std::optional<QString>& categoryName = std::nullopt,
                                const std::optional<QString>& categoryIcon = std::nullopt,
                                const PaymentMethodResolver* resolver = nullptr);
};

// The memo the automatic registration of fixed expenses writes, in the
// current language; rows hide it.
QString fixedExpenseAutoRegistrationMemo();

// The amount of a row: the fraction dropped, grouped by commas, the symbol
// attached ("1,234원", "$1,234").
QString expenseRowAmountText(double amount, const QString& currencySymbol);

// Paints a row of kExpenseRowHeight into `area`; every text is drawn as
// plain text.
void paintExpenseRow(QPainter& painter, const QRect& area, const ExpenseRowContent& content, const AppColors& colors);
inline constexpr int kExpenseRowHeight = 68;
// The photo strip's distance from a row's left edge.
inline constexpr int kExpenseRowImageStripInset = 56;

// One personal expense as a row, tappable as a whole. Below the row there
// is room for the receipt thumbnail strip (setThumbnailStrip).
class ExpenseListItem : public QWidget {
    Q_OBJECT
public:
    ExpenseListItem(Expense expense, QString currencySymbol, std::optional<QString> categoryName = std::nullopt,
                    std::optional<QString> categoryIcon = std::nullopt, QWidget* parent = nullptr);

    const Expense& expense() const { return _expense; }
    const ExpenseRowContent& content() const { return _content; }
    // Shown under the row; the item takes ownership. Null removes it.
    void setThumbnailStrip(QWidget* strip);
    QWidget* thumbnailStrip() const { return _strip; }
    // Puts the receipt and photo-memo strip of the expense under the row.
    void showThumbnails(ProviderContainer& container, const std::optional<QString>& groupId);
    void setPaymentMethodResolver(const PaymentMethodResolver* resolver);
    // Without a tap action the row is shown but does nothing.
    void setTappable(bool tappable) { _tappable = tappable; }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Row;
    Expense _expense;
    QString _currencySymbol;
    std::optional<QString> _categoryName;
    std::optional<QString> _categoryIcon;
    ExpenseRowContent _content;
    Row* _row = nullptr;
    QVBoxLayout* _layout = nullptr;
    QWidget* _strip = nullptr;
    bool _tappable = true;
};

}  // namespace quillet
