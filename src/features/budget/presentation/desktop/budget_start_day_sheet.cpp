/*
 * Offers the possible start days as a grid of buttons and yields the one clicked. The constructor
 * builds all cells and marks the current choice; a click stores the pick in _choice and accepts
 * the dialog, and result() exposes it afterwards. pick() wraps building, opening and reading into
 * one awaitable call. If the sheet closes without a click on a cell, _choice stays empty.
 */
#include "features/budget/presentation/desktop/budget_start_day_sheet.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

BudgetStartDaySheet::BudgetStartDaySheet(int startDay, bool useLastDayOfMonth, QWidget* parent)
    : SheetFrame(QStringLiteral("budget_start_day_sheet"), parent) {
    body()->addWidget(sheetTitle(tr3(QStringLiteral("예산 시작일 선택"), QStringLiteral("予算開始日を選択"),
                                     QStringLiteral("Choose Start Day")),
                                 QStringLiteral("budget_start_day_title"), this));
    body()->addWidget(mutedLabel(tr3(QStringLiteral("매월 며칠부터 새 예산 기간을 시작할지 선택하세요"),
                                     QStringLiteral("毎月何日から新しい予算期間を開始するか選択してください"),
                                     QStringLiteral("Pick the day each month when your budget period starts")),
                                 QStringLiteral("budget_start_day_subtitle"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(360);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* grid = new QWidget(scroll);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(6);
    const AppColors& colours = AppColors::of(this);
    for (int number = 1; number <= 32; ++number) {
        const bool last = number == 32;
        // Just one cell is marked for a valid value. With (31, true) only "Last" is highlighted
        // although the day is 31 too; with (31, false) only the cell 31 is.
        const bool selected = last ? useLastDayOfMonth : !useLastDayOfMonth && number == startDay;
        auto* cell = new QPushButton(last ? tr3(QStringLiteral("말일"), QStringLiteral("末日"), QStringLiteral("Last"))
                                          : QString::number(number),
                                     grid);
        // cell() looks the button up by this name, so the two patterns have to match.
        cell->setObjectName(QStringLiteral("budget_start_day_cell_%1").arg(number));
        cell->setProperty("selected", selected);
        cell->setFixedSize(48, 48);
        cell->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %2;"
                                                      " border-radius: 10px; padding: 0; font-weight: 700; }")
                                           .arg(cssColour(QColor(0, 180, 180, 50)), AppColors::primary.name())
                                     : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                                      " border-radius: 10px; padding: 0; }")
                                           .arg(colours.textPrimary.name(), cssColour(colours.border)));
        // Seven cells to a row: 8 opens the second row, and 32 goes to row 4, column 3, right
        // after 31. The five rows take 5 * 48 + 4 * 6 = 264 pixels, within the scroll area's limit
        // of 360.
        cells->addWidget(cell, (number - 1) / 7, (number - 1) % 7);
        // The number and flag are captured by value, since the loop variables are gone when the
        // click arrives.
        connect(cell, &QPushButton::clicked, this, [this, number, last] {
            // Stored before accept(), because closing the dialog is what lets the waiting caller
            // go on and read the result. Day 31 and "Last" differ only in the flag, so callers
            // need both parts.
            _choice = last ? Choice{31, true} : Choice{number, false};
            accept();
        });
    }
    scroll->setWidget(grid);
    body()->addWidget(scroll);
    body()->addWidget(mutedLabel(tr3(QStringLiteral("* 선택한 날짜가 없는 달(예: 2월)은 그 달의 말일에 시작됩니다"),
                                     QStringLiteral("* 選択した日付がない月(2月など)はその月の末日に開始されます"),
                                     QStringLiteral("* If the selected day does not exist in a month (e.g., February), the "
                                                    "cycle starts on that month's last day")),
                                 QStringLiteral("budget_start_day_note"), this));
}

// Returns null for a number outside 1 to 32, as no button bears such a name.
QPushButton* BudgetStartDaySheet::cell(int number) const {
    return findChild<QPushButton*>(QStringLiteral("budget_start_day_cell_%1").arg(number));
}

QCoro::Task<std::optional<BudgetStartDaySheet::Choice>> BudgetStartDaySheet::pick(QWidget* parent, int startDay,
                                                                                  bool useLastDayOfMonth) {
    // This is not a coroutine itself: the sheet is built during the call, so the day and flag are
    // used before anything is awaited.
    return openForResult(new BudgetStartDaySheet(startDay, useLastDayOfMonth, parent));
}

}  // namespace quillet
