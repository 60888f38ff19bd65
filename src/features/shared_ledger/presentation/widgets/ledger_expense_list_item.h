#pragma once

#include "features/expense/domain/ledger_expense_item.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillet {

class ExpenseListImageThumb;
class PaymentMethodResolver;
class ProviderContainer;
struct AppColors;

// The tags under a row's amount, in the order they stand.
enum class LedgerRowBadgeKind { installment, fixed, excluded };

struct LedgerRowBadge {
    LedgerRowBadgeKind kind;
    QString symbol;  // "💳", "📌", or empty
    QString text;
};

// What one ledger expense row shows, read once from either kind of item.
struct LedgerExpenseRowContent {
    QString iconName;
    QString title;
    QString categoryName;
    std::optional<QString> paymentMethodIcon;
    std::optional<QString> paymentMethodName;
    std::optional<QString> memo;
    QString amount;
    QList<LedgerRowBadge> badges;
    bool excluded = false;

    // A resolver not loaded yet (null) leaves the payment method out.
    static LedgerExpenseRowContent of(const LedgerExpenseItem& item, const QString& amount,
                                      const PaymentMethodResolver* resolver = nullptr);
};

// The colours a row paints with: an expense excluded from the budget is
// subdued as a whole.
struct LedgerExpenseRowInks {
    qreal iconOpacity;
    QColor title;   // and the amount
    QColor detail;  // category, payment method, memo
    QColor memoSeparator;

    static LedgerExpenseRowInks of(bool excluded, const AppColors& colors);
    static QColor badgeInk(LedgerRowBadgeKind kind, const AppColors& colors);
    static QColor badgeTile(LedgerRowBadgeKind kind, const AppColors& colors);
};

// One expense row of a ledger month, personal or shared: the category tile,
// the title over the category, payment method and memo, the amount with its
// badges, and the photo strip under it. It follows the payment methods of
// the item's ledger (the personal ones, or its group's).
class LedgerExpenseListItem : public QWidget {
    Q_OBJECT
public:
    using FormatAmount = std::function<QString(qint64)>;

    LedgerExpenseListItem(ProviderContainer& container, LedgerExpenseItemPtr item, FormatAmount formatAmount,
                          QWidget* parent = nullptr);

    const LedgerExpenseItem& item() const { return *_item; }
    const LedgerExpenseRowContent& content() const { return _content; }
    ExpenseListImageThumb* thumbnailStrip() const { return _strip; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Row;
    QString _formatAmount() const;
    void applyResolver(const PaymentMethodResolver* resolver);

    LedgerExpenseItemPtr _item;
    FormatAmount _format;
    LedgerExpenseRowContent _content;
    Row* _row = nullptr;
    ExpenseListImageThumb* _strip = nullptr;
};

}  // namespace quillet
