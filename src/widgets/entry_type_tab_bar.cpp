/*
 * Shows two tabs of which one stays chosen for the life of the bar: a click on the other only runs
 * the callback, and the switch is left to the owner. The look comes from style sheets that
 * `applyLook` chooses by `_incomeSelected`, at construction and again at a palette change, not
 * from the buttons' checked state. One scale, held at 1 or more, sizes both the height and the
 * font.
 */
#include "widgets/entry_type_tab_bar.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include <cmath>

namespace quillet {

EntryTypeTabBar::EntryTypeTabBar(bool incomeSelected, std::function<void()> onOtherTab, double scale, QWidget* parent)
    : QWidget(parent), _incomeSelected(incomeSelected), _scale(std::max(1.0, scale)) {
    setObjectName(QStringLiteral("entryTypeTabBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _expense = new QPushButton(tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")), this);
    _expense->setObjectName(QStringLiteral("entry_type_expense_tab"));
    _income = new QPushButton(tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")), this);
    _income->setObjectName(QStringLiteral("entry_type_income_tab"));
    QPushButton* selected = _incomeSelected ? _income : _expense;
    QPushButton* other = _incomeSelected ? _expense : _income;
    for (QPushButton* tab : {_expense, _income}) {
        tab->setCheckable(true);
        tab->setChecked(tab == selected);
        tab->setFlat(true);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        row->addWidget(tab, 1);
    }
    // The current tab shows as chosen, not greyed out, and does nothing.
    selected->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Blocking the mouse is only half of it: without focus, the tab cannot be pressed with the
    // space bar either.
    selected->setFocusPolicy(Qt::NoFocus);
    other->setCursor(Qt::PointingHandCursor);
    connect(other, &QPushButton::clicked, this, [this, other, onOtherTab = std::move(onOtherTab)] {
        // A checkable button has already toggled itself when `clicked` arrives, so this takes the
        // check back.
        other->setChecked(false);  // stays the other tab until the switch happened
        if (onOtherTab) onOtherTab();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A scale of 1.5 gives 66. Both size hints repeat the sum, so a layout is told the same
    // height.
    setFixedHeight(int(std::lround(kBaseHeight * _scale)));
    applyLook();
}

QSize EntryTypeTabBar::sizeHint() const { return {QWidget::sizeHint().width(), int(std::lround(kBaseHeight * _scale))}; }

// A width of 0 lets the bar become narrower than its two labels ask for.
QSize EntryTypeTabBar::minimumSizeHint() const { return {0, int(std::lround(kBaseHeight * _scale))}; }

void EntryTypeTabBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A switch between light and dark redraws the labels in the new ink.
    if (event->type() == QEvent::PaletteChange) applyLook();
}

void EntryTypeTabBar::applyLook() {
    const AppColors& colours = AppColors::of(this);
    const int fontSize = int(std::lround(15 * _scale));
    // This first pass fills in the font size alone and puts %1, %2 and %3 back as text for the
    // second pass, which sets the bar colour, ink and weight. All four values go in one call,
    // since chained calls would replace the markers just put back.
    const QString look = QStringLiteral(
                             "QPushButton { background: transparent; border: none; border-bottom: 2px solid %1; color: %2;"
                             " font-size: %3px; font-weight: %4; padding: 0; }")
                             .arg(QStringLiteral("%1"), QStringLiteral("%2"), QString::number(fontSize), QStringLiteral("%3"));
    const QString selectedLook = look.arg(cssColour(AppColors::primary), cssColour(colours.textPrimary), QStringLiteral("700"));
    const QString otherLook = look.arg(cssColour(colours.divider), cssColour(colours.textSecondary), QStringLiteral("500"));
    _expense->setStyleSheet(_incomeSelected ? otherLook : selectedLook);
    _income->setStyleSheet(_incomeSelected ? selectedLook : otherLook);
}

}  // namespace quillet
