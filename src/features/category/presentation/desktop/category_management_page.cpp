/*
 * Builds the category page from a tab bar, a stack of two bodies and two floating buttons, all for
 * the same ledger. Everything that depends on the tab goes through selectTab, whether the change
 * comes from a click, a caller or the page's arguments. The buttons lie outside the layout and are
 * placed by hand over the bodies.
 */
#include "features/category/presentation/desktop/category_management_page.h"

#include "features/category/presentation/desktop/category_management_body.h"
#include "features/category/presentation/desktop/category_management_fab.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/page_header.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace quillet {

CategoryManagementPage::CategoryManagementPage(ProviderContainer& container, const QVariantMap& arguments,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CategoryManagementPage"));
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(8);
    layout->addWidget(new PageHeader(tr3(QStringLiteral("카테고리 관리"), QStringLiteral("カテゴリー管理"),
                                         QStringLiteral("Manage categories")),
                                     this));
    _tabs = new QTabBar(this);
    _tabs->setObjectName(QStringLiteral("category_tabs"));
    _tabs->setExpanding(true);
    _tabs->setDrawBase(false);
    _tabs->addTab(tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")));
    _tabs->addTab(tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")));
    const AppColors& colours = AppColors::of(this);
    _tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 10px 24px; color: %1; background: transparent; "
                                        "border: none; border-bottom: 2px solid %2; }"
                                        "QTabBar::tab:selected { color: %3; border-bottom: 2px solid %3; font-weight: bold; }")
                             .arg(colours.textSecondary.name(), colours.divider.name(), AppColors::primary.name()));
    layout->addWidget(_tabs);

    // The default reference stands for the personal ledger. The expense body and its button look
    // up the view model by this same key, which is how a click on the button reaches the body's
    // dialog.
    const LedgerRef personal;
    _bodies = new QStackedWidget(this);
    _expenseBody = new CategoryManagementBody(container, personal, false, _bodies);
    _incomeBody = new CategoryManagementBody(container, personal, true, _bodies);
    _bodies->addWidget(_expenseBody);
    _bodies->addWidget(_incomeBody);
    layout->addWidget(_bodies, 1);

    _expenseFab = new CategoryManagementFab(container, personal, false, this);
    _incomeFab = new CategoryManagementFab(container, personal, true, this);
    // Connected only now because adding the first tab already changes the current index, and
    // selectTab needs the bodies and buttons to exist.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) { selectTab(index == 1); });
    // Called directly since the expense tab is already current and would give no signal. A missing
    // argument converts to false and so opens expense.
    selectTab(arguments.value(QStringLiteral("isIncome")).toBool());
}

void CategoryManagementPage::selectTab(bool income) {
    // Setting the index emits currentChanged, which calls this method again; that inner call finds
    // the index matching and goes on, and the outer one then repeats the same settings without
    // effect.
    if (_tabs->currentIndex() != (income ? 1 : 0)) _tabs->setCurrentIndex(income ? 1 : 0);
    _bodies->setCurrentWidget(income ? _incomeBody : _expenseBody);
    _expenseFab->setActive(!income);
    _incomeFab->setActive(income);
    placeFabs();
}

void CategoryManagementPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFabs();
}

// Keeps both buttons 32 pixels from the right and bottom edges: on a page of 800 by 600, a 56
// pixel button lands at 712, 512. Raising them keeps them above the stack, which covers the same
// area.
void CategoryManagementPage::placeFabs() {
    for (QWidget* fab : {static_cast<QWidget*>(_expenseFab), static_cast<QWidget*>(_incomeFab)}) {
        fab->move(width() - fab->width() - 32, height() - fab->height() - 32);
        fab->raise();
    }
}

}  // namespace quillet
