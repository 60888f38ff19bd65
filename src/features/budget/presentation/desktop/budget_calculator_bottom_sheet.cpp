/*
 * Lets the user pick an income range and a budget style and turns the two into a recommended
 * amount. The chosen range and style are the only state behind the display: a click changes one of
 * them and then calls render, which redraws chips, badges, amount and the apply button from both.
 * The style section stays hidden until a range is picked. Applying stores the amount and accepts
 * the sheet; closing it another way leaves the result empty.
 */
#include "features/budget/presentation/desktop/budget_calculator_bottom_sheet.h"

#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/budget_calculator_presets.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Builds the style sheet of a chip, with selection taking precedence over the recommended outline.
// A selected chip is filled with the primary colour, has white text and a 1px border, even if it
// is the recommended one. An unselected recommended chip stays transparent with a 2px primary
// border, and any other chip gets a 1px border in the neutral colour.
QString chipStyle(const AppColors& colours, bool selected, bool outlinedPrimary) {
    const QString border = selected || outlinedPrimary ? AppColors::primary.name() : cssColour(colours.border);
    return QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4; border-radius: 12px;"
                          " padding: 10px 14px; text-align: left; }")
        .arg(selected ? AppColors::primary.name() : QStringLiteral("transparent"),
             selected ? QStringLiteral("white") : colours.textPrimary.name(), outlinedPrimary && !selected ? QStringLiteral("2") : QStringLiteral("1"),
             border);
}

}  // namespace

// The style starts at the default while the range starts empty, so picking a range is the one
// choice the user has to make before an amount can appear.
BudgetCalculatorBottomSheet::BudgetCalculatorBottomSheet(std::shared_ptr<const CurrencyFormatter> formatter, QWidget* parent)
    : SheetFrame(QStringLiteral("budget_calculator_sheet"), parent, 460),
      _formatter(std::move(formatter)),
      _style(budget_calculator::kDefaultStyle) {
    auto* titleRow = new QHBoxLayout;
    auto* bulb = new QLabel(IconFont::glyph(QStringLiteral("lightbulb")), this);
    bulb->setFont(IconFont::font(24));
    bulb->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::amber.name()));
    titleRow->addWidget(bulb);
    titleRow->addWidget(sheetTitle(tr3(QStringLiteral("예산 추천받기"), QStringLiteral("予算おすすめ"),
                                       QStringLiteral("Get Budget Recommendation")),
                                   QStringLiteral("budget_calculator_title"), this),
                        1);
    body()->addLayout(titleRow);
    body()->addWidget(mutedLabel(tr3(QStringLiteral("대략적인 소득 범위를 선택하면 추천해드려요"),
                                     QStringLiteral("大まかな収入範囲を選択するとおすすめします"),
                                     QStringLiteral("Select your approximate income range for a recommendation")) +
                                     QLatin1Char('\n') +
                                     tr3(QStringLiteral("(소득 정보는 저장되지 않아요)"), QStringLiteral("（収入情報は保存されません）"),
                                         QStringLiteral("(Your income info is not saved)")),
                                 QStringLiteral("budget_calculator_subtitle"), this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    column->addWidget(plainLabel(tr3(QStringLiteral("월 소득 범위"), QStringLiteral("月収入範囲"), QStringLiteral("Monthly Income Range")),
                                 QStringLiteral("budget_calculator_income_heading"), content, 14, QFont::DemiBold));
    const std::vector<IncomeRange>& ranges = _formatter->config().incomeRanges();
    for (int index = 0; index < int(ranges.size()); ++index) {
        auto* chip = new QPushButton(ranges[size_t(index)].label, content);
        chip->setObjectName(QStringLiteral("budget_income_range_%1").arg(index));
        // Push buttons in a dialog are auto-default, which would let Enter press one of them; this
        // is switched off here and on the sheet's other buttons.
        chip->setAutoDefault(false);
        // The index is captured by value because the loop variable changes. It is the position in
        // the currency's income ranges, and the same number later picks the chip to highlight and
        // the range to calculate with.
        connect(chip, &QPushButton::clicked, this, [this, index] { selectIncomeRange(index); });
        column->addWidget(chip);
        _rangeChips << chip;
    }

    _styleSection = new QWidget(content);
    _styleSection->setObjectName(QStringLiteral("budget_calculator_style_section"));
    auto* styleColumn = new QVBoxLayout(_styleSection);
    styleColumn->setContentsMargins(0, 8, 0, 0);
    styleColumn->addWidget(plainLabel(tr3(QStringLiteral("예산 스타일"), QStringLiteral("予算スタイル"), QStringLiteral("Budget Style")),
                                      QStringLiteral("budget_calculator_style_heading"), _styleSection, 14, QFont::DemiBold));
    auto* styles = new QHBoxLayout;
    // The presets must hold at least three entries, as both this loop and render look them up by
    // chip position.
    for (int index = 0; index < 3; ++index) {
        const BudgetStylePreset& preset = budget_calculator::presets()[size_t(index)];
        auto* holder = new QWidget(_styleSection);
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        // This text is only a starting value: the render call at the end of the constructor sets
        // it again or blanks it for each style.
        auto* badge = plainLabel(tr3(QStringLiteral("추천"), QStringLiteral("おすすめ"), QStringLiteral("Recommended")),
                                 QStringLiteral("budget_style_badge_%1").arg(index), holder, 11, QFont::DemiBold);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
        auto* chip = new QPushButton(budget_calculator::presetLabel(index) + QLatin1Char('\n') + preset.description, holder);
        chip->setObjectName(QStringLiteral("budget_style_%1").arg(index));
        chip->setAutoDefault(false);
        chip->setMinimumHeight(56);
        connect(chip, &QPushButton::clicked, this, [this, index] { selectStyle(index); });
        stack->addWidget(badge);
        stack->addWidget(chip);
        styles->addWidget(holder, 1);
        _styleChips << chip;
        _badges << badge;
    }
    styleColumn->addLayout(styles);
    auto* box = new QFrame(_styleSection);
    box->setObjectName(QStringLiteral("budget_recommendation_box"));
    // The object name in the selector keeps the tint on the box itself; a plain QFrame rule would
    // also reach the labels inside, since QLabel derives from QFrame.
    box->setStyleSheet(QStringLiteral("QFrame#budget_recommendation_box { background: %1; border-radius: 12px; }")
                           .arg(cssColour(QColor(0, 180, 180, 30))));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->addWidget(mutedLabel(tr3(QStringLiteral("추천 예산"), QStringLiteral("おすすめ予算"), QStringLiteral("Recommended Budget")),
                                    QStringLiteral("budget_recommendation_caption"), box));
    _amount = plainLabel(QString(), QStringLiteral("budget_recommendation_amount"), box, 24, QFont::Bold);
    _amount->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    boxColumn->addWidget(_amount);
    _basis = mutedLabel(QString(), QStringLiteral("budget_recommendation_basis"), box);
    boxColumn->addWidget(_basis);
    styleColumn->addWidget(box);
    column->addWidget(_styleSection);
    column->addStretch(1);
    scroll->setWidget(content);
    body()->addWidget(scroll, 1);

    _apply = new QPushButton(tr3(QStringLiteral("이 금액으로 설정하기"), QStringLiteral("この金額に設定する"), QStringLiteral("Set this amount")),
                             this);
    _apply->setObjectName(QStringLiteral("budget_calculator_apply"));
    _apply->setAutoDefault(false);
    _apply->setMinimumHeight(52);
    connect(_apply, &QPushButton::clicked, this, &BudgetCalculatorBottomSheet::apply);
    body()->addWidget(_apply);
    // At most 85 % of the window it opens over.
    const int available = parent && parent->window() ? parent->window()->height() : 800;
    // The share is multiplied before it is divided, because 85 / 100 alone is 0 in integers. A
    // window 800 high gives 680, one of 1000 gives 850 and is cut to 720, and one of 500 gives 425
    // and is raised to 480, so the lower bound wins over the share in a low window. Without a
    // parent, 800 is assumed.
    resize(width(), std::min(720, std::max(480, available * 85 / 100)));
    // Has to come last, since render touches the chips, the labels and the apply button created
    // above.
    render();
}

// Calculated afresh from the current range and style on each call, so the amount shown and the
// amount applied come from the same calculation and nothing cached can go stale.
std::optional<qint64> BudgetCalculatorBottomSheet::recommendedBudget() const {
    return budget_calculator::recommendedBudget(_formatter->config(), _range, _style);
}

// The index must be a valid position in the income ranges, as render reads the range at that
// position. Nothing sets the range back to empty, so once one is chosen the style section stays
// visible.
void BudgetCalculatorBottomSheet::selectIncomeRange(int index) {
    _range = index;
    render();
}

// The index must be a valid preset position, 0 to 2 for the chips built here. The range is kept,
// so the amount changes at once if one was already picked.
void BudgetCalculatorBottomSheet::selectStyle(int index) {
    _style = index;
    render();
}

// Can be called directly as well as through the button, so it checks for an amount itself instead
// of relying on the button being disabled.
void BudgetCalculatorBottomSheet::apply() {
    const std::optional<qint64> amount = recommendedBudget();
    if (!amount) return;
    // Stored before accept, because accept finishes the dialog and whoever waits for that may read
    // the result straight away.
    _applied = amount;
    accept();
}

void BudgetCalculatorBottomSheet::render() {
    const AppColors& colours = AppColors::of(this);
    for (int index = 0; index < _rangeChips.size(); ++index) {
        // An empty range compares unequal to every index, so before the first choice no chip is
        // marked as selected.
        const bool selected = _range == index;
        _rangeChips[index]->setIcon(IconFont::icon(selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                                   selected ? QColor(Qt::white) : colours.textHint, 20));
        _rangeChips[index]->setStyleSheet(chipStyle(colours, selected, false));
    }
    _styleSection->setVisible(_range.has_value());
    for (int index = 0; index < _styleChips.size(); ++index) {
        const BudgetStylePreset& preset = budget_calculator::presets()[size_t(index)];
        const bool selected = _style == index;
        // The centring rule is appended after the chip style because, of two rules with equal
        // selectors, the later one wins over the left alignment set there.
        _styleChips[index]->setStyleSheet(chipStyle(colours, selected, preset.isRecommended) +
                                          QStringLiteral("QPushButton { text-align: center; }"));
        // The badge keeps its room so the chips stay level.
        _badges[index]->setText(preset.isRecommended && !selected
                                    ? tr3(QStringLiteral("추천"), QStringLiteral("おすすめ"), QStringLiteral("Recommended"))
                                    : QString());
    }
    const std::optional<qint64> amount = recommendedBudget();
    _apply->setEnabled(amount.has_value());
    // Checking the range as well makes it valid to dereference below. When there is no amount the
    // two labels keep their previous text.
    if (amount && _range) {
        _amount->setText(_formatter->format(*amount));
        _basis->setText(budget_calculator::basisLine(_formatter->config().incomeRanges()[size_t(*_range)],
                                                     budget_calculator::presets()[size_t(_style)]));
    }
}

QCoro::Task<std::optional<qint64>> BudgetCalculatorBottomSheet::show(QWidget* parent,
                                                                     std::shared_ptr<const CurrencyFormatter> formatter) {
    // The sheet takes over this reference to the formatter, so the formatter lives at least as
    // long as the sheet that calculates and formats with it.
    return openForResult(new BudgetCalculatorBottomSheet(std::move(formatter), parent));
}

}  // namespace quillet
