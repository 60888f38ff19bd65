#include "features/expense/presentation/desktop/desktop_expense_wrapper.h"

#include "features/expense/presentation/desktop/expense_tab_filter_panel.h"
#include "features/expense/presentation/desktop/expense_tab_result_panel.h"
#include "features/expense/presentation/expense_tab_controller.h"

#include <QHBoxLayout>

namespace quillet {

DesktopExpenseWrapper::DesktopExpenseWrapper(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _controller(new ExpenseTabController(container, {}, {}, this)) {
    setObjectName(QStringLiteral("DesktopExpenseWrapper"));
}

DesktopExpenseWrapper::~DesktopExpenseWrapper() = default;

void DesktopExpenseWrapper::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_filters) build();
}

void DesktopExpenseWrapper::build() {
    ProviderContainer& container = _container;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);
    _filters = new ExpenseTabFilterPanel(container, *_controller, this);
    layout->addWidget(_filters);
    _results = new ExpenseTabResultPanel(container, *_controller, this);
    layout->addWidget(_results, 1);
    _controller->start();
}

}  // namespace quillet
