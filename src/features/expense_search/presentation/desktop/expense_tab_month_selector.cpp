/*
 * Lets the user step through months and shows the selected one. The month is held in
 * selectedMonthProvider, not in the widget: the arrows and the Today chip only write to the
 * provider, and its listener calls render(), which reads the value back. A change made elsewhere
 * therefore reaches the label in the same way.
 */
#include "features/expense_search/presentation/desktop/expense_tab_month_selector.h"

#include "core/time/calendar.h"
#include "features/dashboard/domain/selected_month_provider.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "widgets/icon_tool_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quillet {

// Numbers are not padded, so March is 3 and not 03. English leaves the switch for the last return,
// which also covers a value outside the three cases.
QString expenseTabMonthLabel(const QDate& month) {
    const QString year = QString::number(month.year());
    const QString number = QString::number(month.month());
    switch (currentLanguage()) {
        case AppLanguage::Korean: return year + QStringLiteral("년 ") + number + QStringLiteral("월");
        case AppLanguage::Japanese: return year + QStringLiteral("年") + number + QStringLiteral("月");
        case AppLanguage::English: break;
    }
    return number + QLatin1Char('/') + year;
}

ExpenseTabMonthSelector::ExpenseTabMonthSelector(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("expense_tab_month_selector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QColor glyph = AppColors::of(this).textPrimary;
    // The builder captures by reference because it is used only inside this constructor. The click
    // handler outlives it and so keeps its own copy of months.
    auto arrow = [&](const QString& name, const QString& icon, const QString& tip, int months) {
        QToolButton* button = iconToolButton(name, icon, glyph, tip, this);
        connect(button, &QToolButton::clicked, this, [this, months] { changeMonth(months); });
        return button;
    };
    row->addWidget(arrow(QStringLiteral("expense_tab_previous_month"), QStringLiteral("chevron_left"),
                         tr3(QStringLiteral("이전 달"), QStringLiteral("前月"), QStringLiteral("Previous month")), -1));
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("expense_tab_month"));
    _label->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;"));
    row->addWidget(_label);
    _today = new QToolButton(this);
    _today->setObjectName(QStringLiteral("expense_tab_today"));
    _today->setText(tr3(QStringLiteral("오늘"), QStringLiteral("今日"), QStringLiteral("Today")));
    _today->setCursor(Qt::PointingHandCursor);
    _today->setStyleSheet(QStringLiteral("QToolButton{color:#00B4B4;background:rgba(0,180,180,26);border:none;"
                                         "border-radius:10px;padding:2px 8px;font-size:11px;}"));
    connect(_today, &QToolButton::clicked, this, &ExpenseTabMonthSelector::goToToday);
    row->addWidget(_today);
    row->addWidget(arrow(QStringLiteral("expense_tab_next_month"), QStringLiteral("chevron_right"),
                         tr3(QStringLiteral("다음 달"), QStringLiteral("翌月"), QStringLiteral("Next month")), 1));
    // Registered once _label and _today exist, because render() writes to both. The direct call
    // below fills in the first month without waiting for a change.
    container.listen(selectedMonthProvider, this, [this](const QDateTime&) { render(); });
    render();
}

// The sum may leave the range 1 to 12: December plus 1 passes month 13 and January minus 1 passes
// month 0, so the carry into the year is left to normalizedDate(). Day 1 exists in every month,
// which a day such as 31 does not.
void ExpenseTabMonthSelector::changeMonth(int months) {
    const QDate month = _container.read(selectedMonthProvider).date();
    _container.setState(selectedMonthProvider, calendar::normalizedDate(month.year(), month.month() + months, 1).startOfDay());
}

// Stores the first of the month, the same form changeMonth() writes: on 17 March the value is the
// start of 1 March.
void ExpenseTabMonthSelector::goToToday() {
    const QDate today = Clock::current().today();
    _container.setState(selectedMonthProvider, QDate(today.year(), today.month(), 1).startOfDay());
}

// Year and month are both compared, so March of last year still shows the chip in March. Today is
// read afresh on each call, but nothing here calls render() when the date rolls over.
void ExpenseTabMonthSelector::render() {
    const QDate month = _container.read(selectedMonthProvider).date();
    const QDate today = Clock::current().today();
    _label->setText(expenseTabMonthLabel(month));
    _today->setVisible(month.year() != today.year() || month.month() != today.month());
}

}  // namespace quillet
