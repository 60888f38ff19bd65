#include "features/stats/presentation/desktop/calendar_month_selector.h"

#include "core/time/calendar.h"
#include "features/expense_search/presentation/desktop/expense_tab_month_selector.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/icon_tool_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quillet {

CalendarMonthSelector::CalendarMonthSelector(int year, int month, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _year(year), _month(month), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("stats_calendar_month_selector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QColor glyph = AppColors::of(this).textPrimary;
    auto arrow = [&](const QString& name, const QString& icon, const QString& tip, int months) {
        QToolButton* button = iconToolButton(name, icon, glyph, tip, this);
        connect(button, &QToolButton::clicked, this, [this, months] { step(months); });
        return button;
    };
    _previous = arrow(QStringLiteral("stats_month_previous"), QStringLiteral("chevron_left"),
                      tr3(QStringLiteral("이전 달"), QStringLiteral("前月"), QStringLiteral("Previous month")), -1);
    row->addWidget(_previous);
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("stats_month_label"));
    _label->setStyleSheet(QStringLiteral("font-size:14px;font-weight:600;"));
    row->addWidget(_label);
    _next = arrow(QStringLiteral("stats_month_next"), QStringLiteral("chevron_right"),
                  tr3(QStringLiteral("다음 달"), QStringLiteral("翌月"), QStringLiteral("Next month")), 1);
    row->addWidget(_next);
    setMonth(year, month);
}

void CalendarMonthSelector::setMonth(int year, int month) {
    _year = year;
    _month = month;
    _label->setText(expenseTabMonthLabel(QDate(year, month, 1)));
}

void CalendarMonthSelector::step(int months) {
    const QDate target = calendar::normalizedDate(_year, _month + months, 1);
    if (_onChanged) _onChanged(target.year(), target.month());
}

}  // namespace quillet
