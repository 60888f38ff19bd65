/*
 * Builds a row of checkable buttons, one for each offered period, and keeps exactly the owner's
 * choice checked. A click changes nothing here by itself: it reports the period through the
 * callback, and the look moves when the owner answers with setSelected. The stored selection is
 * what both paths compare against, so it has to change before the buttons do.
 */
#include "features/stats/presentation/desktop/desktop_category_period_chips.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "theme/scheme_colors.h"
#include "widgets/flow_layout.h"

#include <QPushButton>

namespace quillet {

namespace {

struct CategoryPeriodChipChoice {
    stats::PeriodFilter filter;
    const char* objectName;
};
// The chips appear in this order.
const CategoryPeriodChipChoice kCategoryPeriodChips[] = {
    {stats::PeriodFilter::thisWeek, "category_period_chip_thisWeek"},
    {stats::PeriodFilter::thisMonth, "category_period_chip_thisMonth"},
    {stats::PeriodFilter::lastMonth, "category_period_chip_lastMonth"},
};

QString categoryPeriodChipText(stats::PeriodFilter filter) {
    switch (filter) {
        case stats::PeriodFilter::thisWeek: return tr3(QStringLiteral("이번 주"), QStringLiteral("今週"), QStringLiteral("This week"));
        case stats::PeriodFilter::lastMonth: return tr3(QStringLiteral("지난 달"), QStringLiteral("先月"), QStringLiteral("Last month"));
        // The month in progress and any value without a chip share the text below.
        default: break;
    }
    return tr3(QStringLiteral("이번 달"), QStringLiteral("今月"), QStringLiteral("This month"));
}

}  // namespace

DesktopCategoryPeriodChips::DesktopCategoryPeriodChips(stats::PeriodFilter selected,
                                                       std::function<void(stats::PeriodFilter)> onChosen, QWidget* parent)
    : QWidget(parent), _selected(selected) {
    setObjectName(QStringLiteral("category_period_chips"));
    auto* flow = new FlowLayout(this, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Colours are read once, here, and written into each chip's style sheet; the parent is asked
    // first because it is the widget the caller has already placed.
    const SchemeColors& scheme = SchemeColors::of(parent ? parent : this);
    const AppColors& colours = AppColors::of(parent ? parent : this);
    for (const CategoryPeriodChipChoice& choice : kCategoryPeriodChips) {
        auto* chip = new QPushButton(categoryPeriodChipText(choice.filter), this);
        chip->setObjectName(QString::fromLatin1(choice.objectName));
        chip->setCheckable(true);
        // Keeps Enter in a dialog from pressing a chip.
        chip->setAutoDefault(false);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                                           "padding: 6px 12px; font-size: 13px; }"
                                           "QPushButton:checked { background: %4; color: white; border-color: %4; }")
                                .arg(cssColour(colours.surface), cssColour(scheme.onSurface), cssColour(scheme.outlineVariant),
                                     cssColour(AppColors::primary)));
        const stats::PeriodFilter filter = choice.filter;
        // Qt has already toggled the button when clicked arrives. With this month selected, a
        // click on last month checks that chip, the handler unchecks it, and it is checked again
        // only if the owner calls setSelected. A click on the selected chip is undone the same
        // way, so it can't be switched off.
        connect(chip, &QPushButton::clicked, this, [this, chip, onChosen, filter] {
            // The owner moves the check; a click never leaves a look of its own.
            chip->setChecked(filter == _selected);
            if (onChosen) onChosen(filter);
        });
        flow->addWidget(chip);
        _chips.append({choice.filter, chip});
    }
    // Without this, setSelected would see an equal value and return before marking the first chip.
    // If the caller passes custom, it does return early, and the chips rightly stay unchecked.
    _selected = stats::PeriodFilter::custom;  // none of the chips: each gets its look below
    setSelected(selected);
}

void DesktopCategoryPeriodChips::setSelected(stats::PeriodFilter filter) {
    if (filter == _selected) return;
    _selected = filter;
    for (const auto& [value, chip] : _chips) {
        const bool isSelected = value == filter;
        // Setting the check from code does not emit clicked, so this can't call the owner back.
        chip->setChecked(isSelected);
        chip->setIcon(isSelected ? IconFont::icon(QStringLiteral("check"), Qt::white, 16) : QIcon());
    }
}

QPushButton* DesktopCategoryPeriodChips::chip(stats::PeriodFilter filter) const {
    for (const auto& [value, chip] : _chips)
        if (value == filter) return chip;
    // No chip stands for a custom range, so callers must expect null for it.
    return nullptr;
}

// Fixed names, not the translated chip texts, so they stay the same in every interface language.
QString DesktopCategoryPeriodChips::filterName(stats::PeriodFilter filter) {
    switch (filter) {
        case stats::PeriodFilter::thisWeek: return QStringLiteral("thisWeek");
        case stats::PeriodFilter::thisMonth: return QStringLiteral("thisMonth");
        case stats::PeriodFilter::lastMonth: return QStringLiteral("lastMonth");
        case stats::PeriodFilter::custom: break;
    }
    return QStringLiteral("custom");
}

}  // namespace quillet
