/*
 * Stacks a heading and four toggle tiles with thin lines between them, and shows the stored
 * settings on them. Each tile gets its own handler at construction, and render() later sets all
 * the values in one pass. The tiles, their object names and the values in render() are matched by
 * index alone, so their order must stay the same in all three places.
 */
#include "features/notification/presentation/widgets/notification_types_section.h"

#include "features/notification/presentation/widgets/notification_toggle_tile.h"
#include "l10n/app_language.h"
#include "models/notification_settings.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Draws the line as a background one pixel high; "border: none" removes the frame's own drawing,
// which would otherwise compete with it. The parent owns the returned frame.
QFrame* notificationTileDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColour(AppColors::of(parent).divider)));
    return line;
}

}  // namespace

// The handlers are moved out of toggles into the tiles. Until the first render() the tiles stay
// off and locked, as their own constructor leaves them.
NotificationTypesSection::NotificationTypesSection(Toggles toggles, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notification_types_section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    _heading = plainLabel(tr3(QStringLiteral("알림 유형"), QStringLiteral("通知タイプ"), QStringLiteral("Notification Type")),
                          QStringLiteral("notification_types_heading"), this, 13, QFont::DemiBold);
    _heading->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(_heading);

    _tiles[0] = new NotificationToggleTile(
        QStringLiteral("warning"), tr3(QStringLiteral("예산 알림"), QStringLiteral("予算通知"), QStringLiteral("Budget Alerts")),
        tr3(QStringLiteral("어제 초과 회고, 월예산 80% 경고 (아침 9시)"), QStringLiteral("前日の超過振り返り、月予算80%警告（朝9時）"),
            QStringLiteral("Yesterday's overspending review, 80% budget warning (9 AM)")),
        std::move(toggles.budgetWarning), this);
    _tiles[1] = new NotificationToggleTile(
        QStringLiteral("dark_mode"),
        tr3(QStringLiteral("저녁 리마인더"), QStringLiteral("夜のリマインダー"), QStringLiteral("Evening Reminder")),
        tr3(QStringLiteral("매일 오후 8시 남은 예산 또는 오늘 지출 알림"), QStringLiteral("毎日午後8時に残り予算または今日の支出を通知"),
            QStringLiteral("Remaining budget or today's spending at 8 PM daily")),
        std::move(toggles.evening), this);
    _tiles[2] = new NotificationToggleTile(
        QStringLiteral("calendar_view_week"),
        tr3(QStringLiteral("주간 리포트"), QStringLiteral("週間レポート"), QStringLiteral("Weekly Report")),
        tr3(QStringLiteral("매주 일요일 오전 10시 지난 주 정산"), QStringLiteral("毎週日曜日午前10時に先週の精算"),
            QStringLiteral("Last week's summary every Sunday at 10 AM")),
        std::move(toggles.weekly), this);
    _tiles[3] = new NotificationToggleTile(
        QStringLiteral("calendar_month"),
        tr3(QStringLiteral("월말 리포트"), QStringLiteral("月末レポート"), QStringLiteral("Monthly Report")),
        tr3(QStringLiteral("매월 마지막 날 오전 10시 월간 리뷰"), QStringLiteral("毎月最終日午前10時に月間レビュー"),
            QStringLiteral("Monthly review on the last day at 10 AM")),
        std::move(toggles.monthly), this);
    // Same order as _tiles, one name per tile; a fifth tile would need a fifth name, or the loop
    // would read past the end.
    static const char* const tileNames[] = {"notification_tile_budget", "notification_tile_evening",
                                            "notification_tile_weekly", "notification_tile_monthly"};
    for (size_t i = 0; i < _tiles.size(); ++i) {
        // A divider goes before each tile but the first, so four tiles get three lines and none
        // sits under the heading.
        if (i > 0) layout->addWidget(notificationTileDivider(this));
        _tiles[i]->setObjectName(QString::fromLatin1(tileNames[i]));
        layout->addWidget(_tiles[i]);
    }
}

void NotificationTypesSection::render(const NotificationSettings& settings) {
    const bool master = settings.masterEnabled;
    const AppColors& colors = AppColors::of(this);
    _heading->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(master ? AppColors::primary : colors.textHint)));
    // Listed in tile order: budget, evening, weekly, monthly. The evening tile shows
    // challengeEncouragementEnabled.
    const bool values[] = {settings.budgetWarningEnabled, settings.challengeEncouragementEnabled,
                           settings.weeklyReminderEnabled, settings.monthlyReminderEnabled};
    // With the master off and weekly on, the weekly tile gets false and false: shown off and
    // locked. The settings themselves are not changed, so rendering with the master on shows
    // weekly as on again.
    for (size_t i = 0; i < _tiles.size(); ++i) _tiles[i]->setValue(master && values[i], master);
}

}  // namespace quillet
