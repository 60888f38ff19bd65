#pragma once

#include "features/payment_method/domain/payment_method_resolver.h"

#include <QDate>
#include <QFrame>

#include <optional>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace quillet {

class ExpenseTabController;
class ProviderContainer;

// The left card of the expenses tab (280 wide): the search field, the
// period chips, the sort keys and, for expenses, the categories and the
// payment methods. It shows the controller's filters and hands every
// change to it; it keeps nothing of its own but the payment methods.
class ExpenseTabFilterPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;

    // Asks for a range of whole days; none when the user dismissed it.
    using RangePicker = std::function<std::optional<std::pair<QDate, QDate>>(QWidget* parent, const QDate& first,
                                                                            const QDate& last, const QDate& from,
                                                                            const QDate& to)>;

    ExpenseTabFilterPanel(ProviderContainer& container, ExpenseTabController& controller, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return _search; }
    // Tests answer the picker themselves.
    void setRangePicker(RangePicker picker) { _pickRange = std::move(picker); }
    // What a tap on the custom chip does.
    void openRangePicker();

private:
    void render();

    ExpenseTabController& _controller;
    std::optional<PaymentMethodResolver> _paymentMethods;
    RangePicker _pickRange;
    QLineEdit* _search = nullptr;
    QToolButton* _clear = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _bodyLayout = nullptr;
};

}  // namespace quillet
