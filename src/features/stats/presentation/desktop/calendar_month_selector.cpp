/*
 * Builds the row of arrows, month box and today chip, and turns clicks into reported months. A
 * click does not alter the shown month by itself: the target goes to the callback, and the label,
 * next arrow and chip change when setMonth is called. The current month is taken from the clock,
 * not stored.
 */
#include "features/stats/presentation/desktop/calendar_month_selector.h"

#include "features/stats/domain/stats_period_label.h"
#include "features/stats/presentation/desktop/stats_header_parts.h"
#include "features/stats/presentation/desktop/stats_step_keys.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"
#include "widgets/icon_tool_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quillet {

CalendarMonthSelector::CalendarMonthSelector(int year, int month, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _year(year), _month(month), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("stats_calendar_month_selector"));
    const AppColors& colours = AppColors::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The references captured here are used only while the constructor runs. The click handler
    // outlives it, so it takes its own copy of the month count.
    auto arrow = [&](const QString& name, const QString& icon, const QString& tip, int months) {
        QToolButton* button = iconToolButton(name, icon, colours.textPrimary, tip, this, 20);
        connect(button, &QToolButton::clicked, this, [this, months] { step(months); });
        return button;
    };
    _previous = arrow(QStringLiteral("stats_month_previous"), QStringLiteral("chevron_left"),
                      tr3(QStringLiteral("이전 달"), QStringLiteral("前月"), QStringLiteral("Previous month")), -1);
    row->addWidget(_previous);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("stats_month_box"));
    box->setStyleSheet(statsHeaderBoxStyle(box->objectName(), colours.isDark, QStringLiteral("6px 16px")));
    auto* inside = new QHBoxLayout(box);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(8);
    _label = new QLabel(box);
    _label->setObjectName(QStringLiteral("stats_month_label"));
    _label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 600; background: transparent; border: none; padding: 0;")
                              .arg(cssColour(colours.textPrimary)));
    inside->addWidget(_label);
    _today = statsTodayChip(QStringLiteral("stats_month_today"), box);
    connect(_today, &QToolButton::clicked, this, [this] {
        // Read at the click, so a selector left open past the end of a month still goes to the
        // month that is current by then.
        const QDate today = Clock::current().today();
        if (_onChanged) _onChanged(today.year(), today.month());
    });
    inside->addWidget(_today);
    row->addWidget(box);

    _next = arrow(QStringLiteral("stats_month_next"), QStringLiteral("chevron_right"),
                  tr3(QStringLiteral("다음 달"), QStringLiteral("翌月"), QStringLiteral("Next month")), 1);
    row->addWidget(_next);
    new StatsStepKeys(this, _previous, _next);
    // Comes last, because it writes to the label, the next arrow and the chip, which must exist by
    // now.
    setMonth(year, month);
}

// Does not call the callback, so the owner can use it while handling a reported month without
// starting a loop.
void CalendarMonthSelector::setMonth(int year, int month) {
    _year = year;
    _month = month;
    _label->setText(formatStatsMonthLabel(year, month));
    const QDate today = Clock::current().today();
    // The year counts as well: in April 2025, showing April 2024 leaves the next arrow enabled and
    // the chip visible.
    const bool current = year == today.year() && month == today.month();
    _next->setEnabled(!current);
    _today->setVisible(!current);
}

// Counts from the stored month, so January 2025 with -1 reports December 2024. Until setMonth is
// called, another step starts from the same month again.
void CalendarMonthSelector::step(int months) {
    // By the first of the month, so that the year turns with it.
    const QDate target = QDate(_year, _month, 1).addMonths(months);
    if (_onChanged) _onChanged(target.year(), target.month());
}

}  // namespace quillet
