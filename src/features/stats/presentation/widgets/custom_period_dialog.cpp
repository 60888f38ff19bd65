/*
 * Lets the user settle on a date range, either by a quick chip or through a range calendar opened
 * on top. Both ways store the result in _chosen and then accept the dialog, while cancelling
 * leaves _chosen empty. showStatsCustomPeriodDialog() opens the dialog, waits for it to finish and
 * reads the result after an accept. The current time is passed in once and serves both the chips
 * and the calendar's limits, so they agree even if midnight passes while the dialog is open.
 */
#include "features/stats/presentation/widgets/custom_period_dialog.h"

#include "base/fire_and_forget.h"
#include "core/time/calendar.h"
#include "features/stats/domain/stats_period_service.h"
#include "l10n/app_language.h"
#include "l10n/interface_date.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/date_range_calendar_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/sheet_frame.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kDialogWidth = 400;
constexpr int kSideMargin = 24;

const StatsQuickChip kQuickChips[] = {StatsQuickChip::last1Month, StatsQuickChip::last3Months, StatsQuickChip::last6Months,
                                      StatsQuickChip::thisYear};

QString quickChipText(StatsQuickChip chip) {
    switch (chip) {
        case StatsQuickChip::last1Month: return tr3(QStringLiteral("최근 1개월"), QStringLiteral("直近1ヶ月"), QStringLiteral("Last month"));
        case StatsQuickChip::last3Months:
            return tr3(QStringLiteral("최근 3개월"), QStringLiteral("直近3ヶ月"), QStringLiteral("Last 3 months"));
        case StatsQuickChip::last6Months:
            return tr3(QStringLiteral("최근 6개월"), QStringLiteral("直近6ヶ月"), QStringLiteral("Last 6 months"));
        // Leaves the switch for the return below, which also gives every path through the function
        // a value.
        case StatsQuickChip::thisYear: break;
    }
    return tr3(QStringLiteral("올해"), QStringLiteral("今年"), QStringLiteral("This year"));
}

}  // namespace

CustomPeriodDialog::CustomPeriodDialog(QDateTime now, std::optional<QDateTime> earliestDataDate,
                                       std::optional<StatsDateRange> currentRange, QWidget* parent)
    : QDialog(parent), _now(std::move(now)), _earliest(std::move(earliestDataDate)), _current(std::move(currentRange)) {
    setObjectName(QStringLiteral("stats_custom_period_dialog"));
    setModal(true);
    setLocale(interfaceLocale());  // handed on to the range calendar
    const QString title = tr3(QStringLiteral("기간 설정"), QStringLiteral("期間指定"), QStringLiteral("Custom range"));
    setWindowTitle(title);
    setFixedWidth(kDialogWidth);
    const AppColors& colours = AppColors::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSideMargin, 20, kSideMargin, 16);
    layout->setSpacing(16);
    layout->addWidget(plainLabel(title, QStringLiteral("stats_custom_period_title"), this, 18, QFont::Bold));

    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.1);
    for (const StatsQuickChip value : kQuickChips) {
        auto* chip = new QPushButton(quickChipText(value), chips);
        chip->setObjectName(QStringLiteral("stats_quick_chip_") + statsQuickChipName(value));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them. All buttons here switch that off, so Enter does not pick a range or
        // cancel by accident.
        chip->setAutoDefault(false);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px; padding: 6px 14px; "
                                           "font-weight: 600; }")
                                .arg(cssColour(tint), AppColors::primary.name()));
        // The value is captured by copy because the loop variable is gone by the time of the
        // click.
        connect(chip, &QPushButton::clicked, this, [this, value] { chooseChip(value); });
        flow->addWidget(chip);
    }
    // A window's layout does not ask its rows' height for their width, so the
    // wrapped chips claim their lines here; the width is fixed.
    chips->setMinimumHeight(flow->heightForWidth(kDialogWidth - 2 * kSideMargin));
    layout->addWidget(chips);

    auto* pick = new QPushButton(IconFont::icon(QStringLiteral("calendar_month"), AppColors::primary, 18),
                                 tr3(QStringLiteral("직접 선택"), QStringLiteral("日付を選択"), QStringLiteral("Pick dates")), this);
    pick->setObjectName(QStringLiteral("stats_custom_period_pick_dates"));
    pick->setAutoDefault(false);
    pick->setMinimumHeight(44);
    pick->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 12px; "
                                       "color: %1; font-weight: 600; }")
                            .arg(AppColors::primary.name()));
    // A click handler cannot await, so the coroutine is started here and left to finish by itself;
    // pickDates() guards against a second click and against the dialog's end.
    connect(pick, &QPushButton::clicked, this, [this] { fireAndForget(pickDates(), QStringLiteral("StatsTab")); });
    layout->addWidget(pick);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("stats_custom_period_cancel"));
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    cancel->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    layout->addLayout(actions);
}

// Works in local calendar days. With today at 10 March 2024 and no data the first day is 1 January
// 2019. With data from 15 January 2024, a current range of 1 to 31 January is cut to 15 to 31
// January. One that ended on 10 January would start on the 15th and end on the 10th, so no range
// is marked. Being static and given the time, it depends on no dialog state.
CustomPeriodDialog::PickerBounds CustomPeriodDialog::pickerBounds(const QDateTime& now,
                                                                  const std::optional<QDateTime>& earliestDataDate,
                                                                  const std::optional<StatsDateRange>& currentRange) {
    const QDate today = now.toLocalTime().date();
    QDate first = earliestDataDate ? earliestDataDate->toLocalTime().date() : QDate(today.year() - 5, 1, 1);
    // Data dated in the future still leaves today to pick.
    first = std::min(first, today);
    PickerBounds bounds{first, today, std::nullopt};
    if (currentRange) {
        const QDate start = std::max(currentRange->start.toLocalTime().date(), first);
        const QDate end = std::min(currentRange->end.toLocalTime().date(), today);
        if (start <= end) bounds.initial = std::make_pair(start, end);
    }
    return bounds;
}

void CustomPeriodDialog::chooseChip(StatsQuickChip chip) {
    const StatsPeriodRange range = StatsPeriodService::quickChipRange(chip, _now);
    // Set before accept(), because whoever waits for the dialog reads chosenRange() once it has
    // closed.
    _chosen = StatsDateRange{range.start(), range.effectiveEnd()};
    accept();
}

QCoro::Task<void> CustomPeriodDialog::pickDates() {
    // One calendar at a time: a second call while the first still waits ends here without effect.
    if (_picking) co_return;
    _picking = true;
    // The dialog can be destroyed while the calendar is awaited. The guarded pointer lives in the
    // coroutine, so it can be tested afterwards without touching a member.
    const QPointer<CustomPeriodDialog> alive(this);
    const PickerBounds bounds = pickerBounds(_now, _earliest, _current);
    const std::optional<DateRangeCalendarDialog::DayRange> picked =
        co_await DateRangeCalendarDialog::ask(this, bounds.first, bounds.last, bounds.initial);
    if (!alive) co_return;
    // Cleared before the result is looked at, so after a dismissed calendar the user can open it
    // again.
    _picking = false;
    // The dialog may have been closed under the open calendar; accepting it then would turn a
    // finished cancel into a choice.
    if (!picked || !isVisible()) co_return;
    // Widens the picked days to whole days: 3 to 5 March runs from the start of the 3rd to the end
    // of the 5th, and a single day still covers that full day.
    _chosen = StatsDateRange{calendar::startOfDay(picked->first), calendar::endOfDay(picked->second)};
    accept();
}

// The dates are taken by value so that they belong to the coroutine and do not depend on the
// caller's objects. `parent` is used before the first wait and not after it.
QCoro::Task<std::optional<StatsDateRange>> showStatsCustomPeriodDialog(QWidget* parent,
                                                                       std::optional<QDateTime> earliestDataDate,
                                                                       std::optional<StatsDateRange> currentRange,
                                                                       QDateTime now) {
    QPointer<CustomPeriodDialog> dialog =
        new CustomPeriodDialog(std::move(now), std::move(earliestDataDate), std::move(currentRange), parent);
    // The dialog is read again after the wait only on a true result; otherwise the function
    // answers with none and does not touch the pointer.
    if (!co_await openAndWait(dialog.data())) co_return std::nullopt;
    if (dialog->result() != QDialog::Accepted) co_return std::nullopt;
    co_return std::optional<StatsDateRange>(dialog->chosenRange());
}

}  // namespace quillet
