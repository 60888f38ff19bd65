/*
 * Shows the budget's start day as a button-like tile and lets the user change it through a sheet.
 * A click starts showPickerSheet, which waits for the choice and passes it to the callback. The
 * tile's text changes only through setValue, so a pick becomes visible once the owner has accepted
 * it and set it back.
 */
#include "features/budget/presentation/desktop/budget_start_day_picker.h"

#include "base/fire_and_forget.h"
#include "features/budget/presentation/basic_budget_settings_texts.h"
#include "features/budget/presentation/desktop/budget_start_day_sheet.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quillet {

BudgetStartDayPicker::BudgetStartDayPicker(int startDay, bool useLastDayOfMonth, OnChanged onChanged, QWidget* parent)
    : QPushButton(parent), _startDay(startDay), _useLastDayOfMonth(useLastDayOfMonth), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("budget_start_day_picker"));
    setMinimumHeight(60);
    setStyleSheet(QStringLiteral("QPushButton#budget_start_day_picker { background: transparent; border: 1px solid %1;"
                                 " border-radius: 12px; padding: 8px 12px; text-align: left; }")
                      .arg(cssColour(AppColors::of(parent).border)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("event_repeat")), this);
    icon->setFont(IconFont::font(22));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(tr3(QStringLiteral("예산 시작일"), QStringLiteral("予算開始日"), QStringLiteral("Budget Cycle Start Day")),
                                QStringLiteral("budget_start_day_tile_title"), this, 14, QFont::DemiBold));
    _value = mutedLabel(QString(), QStringLiteral("budget_start_day_value"), this);
    texts->addWidget(_value);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(IconFont::glyph(QStringLiteral("chevron_right")), this);
    chevron->setFont(IconFont::font(20));
    row->addWidget(chevron);
    // Makes clicks on the icon and texts land on the button itself. It finds only labels that
    // already exist, so it has to stay after the last one is created.
    for (QLabel* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Fills the value label, which was created empty; it must exist by now because setValue writes
    // to it.
    setValue(startDay, useLastDayOfMonth);
    // A signal handler cannot await, so the task is started detached.
    connect(this, &QPushButton::clicked, this, [this] { fireAndForget(showPickerSheet(), QStringLiteral("BudgetStartDayPicker")); });
}

void BudgetStartDayPicker::setValue(int startDay, bool useLastDayOfMonth) {
    _startDay = startDay;
    _useLastDayOfMonth = useLastDayOfMonth;
    _value->setText(basic_budget_texts::startDayValue(startDay, useLastDayOfMonth));
}

QCoro::Task<void> BudgetStartDayPicker::showPickerSheet() {
    // The tile may be destroyed while the sheet is open. The guard is checked right after the
    // wait, before any member is touched.
    QPointer<BudgetStartDayPicker> self(this);
    const std::optional<BudgetStartDaySheet::Choice> choice = co_await BudgetStartDaySheet::pick(this, _startDay, _useLastDayOfMonth);
    // Closing the sheet without a pick reports nothing, so the owner's value stays as it was.
    if (!self || !choice) co_return;
    // The members are left alone here: until setValue is called, reopening the sheet highlights
    // the old day again.
    if (_onChanged) _onChanged(choice->first, choice->second);
}

}  // namespace quillet
