/*
 * Shows three joined, checkable buttons for the budget mode with a line of description under them.
 * Data runs in two separate directions: setMode moves the check mark and the description to a
 * given mode, while a click goes out through the callback. A click checks its button but leaves
 * the stored mode and the description alone, so the owner has to answer the callback with setMode
 * to bring them along.
 */
#include "features/budget/presentation/desktop/budget_mode_segment.h"

#include "features/budget/presentation/basic_budget_settings_texts.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

// A position in this array is the id of its button, while setMode and segment look a button up by
// int(mode). The two agree only as long as the enum's values are 0, 1 and 2 in this same order.
constexpr BudgetAmountInputMode kModes[] = {BudgetAmountInputMode::monthly, BudgetAmountInputMode::daily,
                                            BudgetAmountInputMode::dailyCumulative};

}  // namespace

QString BudgetModeSegment::labelOf(BudgetAmountInputMode mode) { return basic_budget_texts::modeLabel(mode); }

QString BudgetModeSegment::descriptionOf(BudgetAmountInputMode mode) { return basic_budget_texts::modeDescription(mode); }

BudgetModeSegment::BudgetModeSegment(BudgetAmountInputMode mode, std::function<void(BudgetAmountInputMode)> onChanged,
                                     QWidget* parent)
    : QWidget(parent), _mode(mode), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("budget_mode_segment"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(plainLabel(tr3(QStringLiteral("방식"), QStringLiteral("方式"), QStringLiteral("Mode")),
                                 QStringLiteral("budget_mode_label"), this, 13, QFont::DemiBold));
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    _group = new QButtonGroup(this);
    // The group unchecks the previous button by itself. Clicking the checked button leaves it
    // checked and still reports its mode again.
    _group->setExclusive(true);
    const AppColors& colours = AppColors::of(parent);
    const QString border = cssColour(colours.border);
    const QString selectedText = (colours.isDark ? AppColors::primaryLight : AppColors::primaryDark).name();
    // The 3 here and the index 2 in the corner choice both follow from the length of kModes, so
    // another mode means changing them too.
    for (int index = 0; index < 3; ++index) {
        auto* button = new QPushButton(labelOf(kModes[index]), this);
        button->setObjectName(QStringLiteral("budget_mode_segment_%1").arg(index));
        button->setCheckable(true);
        button->setMinimumWidth(0);
        // Ignoring the size hint, with a zero minimum and equal stretch, gives the three buttons
        // the same width however long their translated labels are.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Squares the corners where buttons meet: the right side of the first, the left side of
        // the last and all four of the middle one.
        const QString corners = index == 0   ? QStringLiteral("border-top-right-radius: 0; border-bottom-right-radius: 0;")
                                : index == 2 ? QStringLiteral("border-top-left-radius: 0; border-bottom-left-radius: 0;")
                                             : QStringLiteral("border-radius: 0;");
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: palette(text); border: 1px solid %1;"
                                             " padding: 8px 6px; %2 }"
                                             "QPushButton:checked { background: %3; color: %4; font-weight: 600; }")
                                  .arg(border, corners, cssColour(QColor(0, 180, 180, 40)), selectedText));
        _group->addButton(button, index);
        row->addWidget(button, 1);
    }
    layout->addLayout(row);
    _description = mutedLabel(QString(), QStringLiteral("budget_mode_description"), this);
    layout->addWidget(_description);
    // idClicked comes from user clicks and not from setChecked, so calling setMode inside the
    // callback cannot loop. An empty callback is allowed.
    connect(_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (_onChanged) _onChanged(kModes[id]);
    });
    // Needs both the grouped buttons and the description label, so it runs after they are made.
    setMode(mode);
}

// The mode must be one of kModes: for an unknown id the group returns null, which is dereferenced
// here.
void BudgetModeSegment::setMode(BudgetAmountInputMode mode) {
    _mode = mode;
    _group->button(int(mode))->setChecked(true);
    _description->setText(descriptionOf(mode));
}

// Gives null when no button has the mode's id.
QPushButton* BudgetModeSegment::segment(BudgetAmountInputMode mode) const {
    return qobject_cast<QPushButton*>(_group->button(int(mode)));
}

}  // namespace quillet
