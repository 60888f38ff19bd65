/*
 * Turns one set of budget inputs into a panel of labelled figures. The entry function at the end
 * picks one of three layouts: a simple projection when there is no figure for today, otherwise the
 * daily or the monthly breakdown. A builder then appends rows to the panel's column in the order
 * its methods are called. The sums come from shared helpers and from the day's entity; this code
 * chooses which rows appear and with what sign and colour. Nothing is refreshed afterwards, so
 * changed inputs need a newly built section.
 */
#include "features/budget/presentation/desktop/budget_report_calc_section.h"

#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/budget_calc_figures.h"
#include "features/budget/presentation/desktop/budget_report_widgets.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/dashboard/presentation/cumulative_recovery_text.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QColor kRed{0xEF, 0x44, 0x44};
const QColor kGreen{0x22, 0xC5, 0x5E};

QColor errorColour() { return kRed; }

// Lives just for the building of one panel. It keeps references to the inputs and to their
// formatter, so neither may go away before it does, and the formatter pointer must not be null.
// The widgets it makes belong to the panel and outlast the builder.
class CalcBuilder {
public:
    CalcBuilder(const BudgetCalcInputs& inputs, QWidget* panel, QVBoxLayout* column)
        : _in(inputs), _fmt(*inputs.formatter), _panel(panel), _column(column) {}

    // Icon, label taking the free width, value; a row with an action ends in a chevron.
    void row(const QString& name, const QString& icon, const QString& label, const QString& value,
             std::function<void()> onTap = {}, std::optional<QColor> valueColour = {}, bool isResult = false) {
        // Must be read before the next line moves onTap away; testing onTap after that would look
        // at a moved-from function.
        const bool tappable = bool(onTap);
        auto* line = new TappableRow(std::move(onTap), _panel);
        line->setObjectName(name);
        if (tappable) {
            line->setMinimumHeight(48);
            // Gives the row one spoken name made of label, value and action, such as "Monthly
            // Budget $900, View details".
            line->setAccessibleName(label + QLatin1Char(' ') + value + QStringLiteral(", ") +
                                    tr3(QStringLiteral("상세 보기"), QStringLiteral("詳細を見る"), QStringLiteral("View details")));
        }
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(8);
        const AppColors& colours = AppColors::of(_panel);
        auto* glyph = new QLabel(IconFont::glyph(icon), line);
        glyph->setFont(IconFont::font(18));
        setLabelColour(glyph, isResult ? AppColors::primary : colours.textSecondary);
        layout->addWidget(glyph);
        QLabel* text = isResult ? plainLabel(label, name + QStringLiteral("_label"), line, 14, QFont::DemiBold)
                                : mutedLabel(label, name + QStringLiteral("_label"), line);
        layout->addWidget(text, 1);
        QLabel* shown = plainLabel(value, name + QStringLiteral("_value"), line, isResult ? 16 : 14,
                                   isResult ? QFont::Bold : QFont::Medium);
        // An explicit colour wins. Without one, a result row's value takes the primary colour and
        // an ordinary row's the normal text colour.
        setLabelColour(shown, valueColour.value_or(isResult ? AppColors::primary : colours.textPrimary));
        layout->addWidget(shown);
        if (tappable) {
            auto* chevron = new QLabel(IconFont::glyph(QStringLiteral("chevron_right")), line);
            chevron->setFont(IconFont::font(16));
            // A copy is dimmed, so the theme's own colour stays as it is.
            QColor muted = colours.textSecondary;
            muted.setAlphaF(0.6);
            setLabelColour(chevron, muted);
            layout->addWidget(chevron);
        }
        _column->addWidget(line);
    }
    void note(const QString& name, const QString& text) {
        QLabel* label = mutedLabel(text, name, _panel);
        // Indents the note to sit under the labels of the rows: an icon of about 18 plus the
        // spacing of 8 makes 26.
        label->setContentsMargins(26, 0, 0, 4);
        _column->addWidget(label);
    }
    void divider() { _column->addWidget(reportDivider(_panel)); }

    // Reads as a subtraction from top to bottom: with a budget of 900 and 300 spent, the rows show
    // 900, then -300, then the remaining 600. The remainder is taken ready-made from the entity
    // and is not recomputed here. The review's total spending is used just for the projection in
    // the second box.
    void monthly(const DailyBudgetEntity& day) {
        const MonthlyProjection projection = monthlyProjection(day, _in.review.totalSpent);
        row(QStringLiteral("budget_calc_monthly_budget"), QStringLiteral("account_balance_wallet"),
            tr3(QStringLiteral("월 예산"), QStringLiteral("月予算"), QStringLiteral("Monthly Budget")), _fmt.format(day.monthlyBudget),
            _in.openBudgetSettings);
        // Spending is held as a positive amount and negated for display, here and in the daily
        // rows that subtract it.
        row(QStringLiteral("budget_calc_month_spent"), QStringLiteral("shopping_cart"),
            tr3(QStringLiteral("이번 달 지출"), QStringLiteral("今月の支出"), QStringLiteral("Spent This Month")),
            _fmt.formatSigned(-day.monthlySpent), _in.openCycleSearch, errorColour());
        divider();
        // Passes the normal text colour explicitly, because a result row would otherwise show its
        // value in the primary colour. The empty braces leave the row without an action.
        row(QStringLiteral("budget_calc_remaining"), QStringLiteral("savings"),
            tr3(QStringLiteral("남은 예산"), QStringLiteral("残り予算"), QStringLiteral("Remaining Budget")),
            _fmt.formatSigned(day.remainingMonthlyBudget), {}, AppColors::of(_panel).textPrimary, true);
        divider();
        auto* boxes = new QHBoxLayout;
        boxes->setSpacing(12);
        boxes->addWidget(summaryBox(QStringLiteral("budget_calc_today_box"), kGreen, QStringLiteral("today"),
                                    tr3(QStringLiteral("오늘 일예산"), QStringLiteral("今日の1日予算"), QStringLiteral("Today's Daily Budget")),
                                    _fmt.format(day.dailyLimit)));
        // Zero counts as a good outcome: 0 and 500 are green and go through formatWithPlus, while
        // -500 is red and goes through formatSigned.
        const qint64 balance = projection.projectedEndBalance;
        boxes->addWidget(summaryBox(QStringLiteral("budget_calc_projection_box"), balance < 0 ? errorColour() : kGreen,
                                    QStringLiteral("trending_up"),
                                    tr3(QStringLiteral("예상 월말 잔액"), QStringLiteral("予想月末残高"),
                                        QStringLiteral("Expected End-of-Month Balance")),
                                    balance < 0 ? _fmt.formatSigned(balance) : _fmt.formatWithPlus(balance)));
        _column->addLayout(boxes);
    }

    // Serves both daily modes. In cumulative mode the rows read as a running sum: 150 allotted,
    // -100 spent before today, 50 carried, -20 spent today, 30 available. In the fixed mode the
    // allotment rows are missing, and today's spending follows the daily base directly. The
    // figures come ready-made from the entity and the helpers, and nothing here checks that they
    // add up.
    void daily(const DailyBudgetEntity& day) {
        const DailyBase base = dailyBase(day);
        row(QStringLiteral("budget_calc_daily_base"), QStringLiteral("today"),
            tr3(QStringLiteral("하루 예산 (오늘)"), QStringLiteral("1日の予算（今日）"), QStringLiteral("Today's daily budget")),
            _fmt.format(base.base), _in.openBudgetSettings);
        // The flag has to imply that dailySeedAmount is set, since the next line dereferences it
        // without a test.
        if (base.showSeedNote) {
            const QString seed = _fmt.format(*day.dailySeedAmount);
            const QString derived = _fmt.format(base.derivedRate);
            // With a set amount of 30 and a derived rate of 29, the English text reads "Set at
            // 30/day (this cycle's derived rate: 29)", each number in the formatter's style.
            note(QStringLiteral("budget_calc_seed_note"),
                 tr3(QStringLiteral("설정한 하루 ") + seed + QStringLiteral(" 유지 · 이번 주기 파생값은 ") + derived,
                     QStringLiteral("1日") + seed + QStringLiteral("を維持(今期の派生値は") + derived + QStringLiteral(")"),
                     QStringLiteral("Set at ") + seed + QStringLiteral("/day (this cycle's derived rate: ") + derived +
                         QStringLiteral(")")));
        }
        if (day.isCumulativeMode) {
            const RollingAllotment allotment = rollingAllotment(day);
            const QString days = QString::number(allotment.daysSoFar);
            row(QStringLiteral("budget_calc_allotted"), QStringLiteral("event"),
                tr3(QStringLiteral("주기 시작~오늘 배정 (") + days + QStringLiteral("일)"),
                    QStringLiteral("サイクル開始〜今日の配分（") + days + QStringLiteral("日）"),
                    QStringLiteral("Allocated cycle start–today (") + days + QStringLiteral(" days)")),
                _fmt.format(allotment.allotted));
            // Left out at zero, as on a cycle's first day, so the sum shows no empty step.
            if (allotment.spentBeforeToday > 0)
                row(QStringLiteral("budget_calc_spent_before_today"), QStringLiteral("history"),
                    tr3(QStringLiteral("어제까지 지출"), QStringLiteral("昨日までの支出"), QStringLiteral("Spent through yesterday")),
                    _fmt.formatSigned(-allotment.spentBeforeToday), _in.openCycleSearch, errorColour());
            divider();
            // This figure can fall below zero when earlier spending exceeds the allotment; it then
            // keeps its sign and turns red. Otherwise nullopt leaves the colour to row.
            row(QStringLiteral("budget_calc_carried"), QStringLiteral("sync_alt"),
                tr3(QStringLiteral("오늘 예산 (이월 반영)"), QStringLiteral("今日の予算（繰越反映）"), QStringLiteral("Today's budget (carried)")),
                _fmt.formatSigned(day.baseDailyLimitRaw), {},
                day.baseDailyLimitRaw < 0 ? std::optional<QColor>(errorColour()) : std::nullopt);
        }
        if (day.spentToday > 0)
            row(QStringLiteral("budget_calc_spent_today"), QStringLiteral("shopping_cart"),
                tr3(QStringLiteral("오늘 지출"), QStringLiteral("今日の支出"), QStringLiteral("Today's spending")),
                _fmt.formatSigned(-day.spentToday), _in.openTodaySearch, errorColour());
        divider();
        // As a result row with nullopt, the value is in the primary colour from zero upwards and
        // red below.
        row(QStringLiteral("budget_calc_available_today"), QStringLiteral("savings"),
            tr3(QStringLiteral("오늘 쓸 수 있는 돈"), QStringLiteral("今日使えるお金"), QStringLiteral("Available to spend today")),
            _fmt.formatSigned(day.remainingBudget), {},
            day.remainingBudget < 0 ? std::optional<QColor>(errorColour()) : std::nullopt, true);
        // Asked for in both daily modes; the helper decides whether there is something to say, and
        // an empty optional adds no line.
        const std::optional<QString> hint = cumulativeRecoveryText(day, _fmt, DailyBudgetService::calculateRecoveryGuide(day),
                                                                   currentLanguage());
        if (hint) {
            auto* line = new QHBoxLayout;
            auto* bulb = new QLabel(IconFont::glyph(QStringLiteral("lightbulb")), _panel);
            bulb->setFont(IconFont::font(14));
            // Top alignment keeps the bulb beside the first line when the hint takes up several.
            line->addWidget(bulb, 0, Qt::AlignTop);
            line->addWidget(mutedLabel(*hint, QStringLiteral("budget_calc_recovery_hint"), _panel), 1);
            _column->addLayout(line);
        }
        // Cumulative mode already lists earlier and current spending as separate steps, so the
        // cycle's total is added for the fixed mode alone. It stands after a divider, unsigned and
        // in the normal colour, because it is no part of the sum above it.
        if (!day.isCumulativeMode && _in.review.totalSpent > 0) {
            divider();
            row(QStringLiteral("budget_calc_cycle_spent"), QStringLiteral("receipt_long"),
                tr3(QStringLiteral("이번 주기 지출"), QStringLiteral("今サイクルの支出"), QStringLiteral("Spent this cycle")),
                _fmt.format(_in.review.totalSpent), _in.openCycleSearch);
        }
    }

    // Works without a day entity, from the cycle, the review's totals and the current time. In a
    // 30-day cycle with 12 days elapsed, the first row shows "12d / 18d" in English.
    void fallback() {
        const SimpleProjection projection =
            simpleProjection(_in.cycle, _in.review.totalBudget, _in.review.totalSpent, _in.now);
        const QString elapsed = QString::number(projection.elapsedDays);
        const QString left = QString::number(projection.totalDays - projection.elapsedDays);
        simpleRow(QStringLiteral("budget_calc_days"), QStringLiteral("date_range"),
                  tr3(QStringLiteral("경과 / 남은 일수"), QStringLiteral("経過 / 残り日数"), QStringLiteral("Days Elapsed / Remaining")),
                  tr3(elapsed + QStringLiteral("일 / ") + left + QStringLiteral("일"),
                      elapsed + QStringLiteral("日 / ") + left + QStringLiteral("日"),
                      elapsed + QStringLiteral("d / ") + left + QStringLiteral("d")),
                  AppColors::of(_panel).textPrimary);
        divider();
        // Follows the same sign rule as the projection box in monthly.
        const qint64 balance = projection.projectedBalance;
        simpleRow(QStringLiteral("budget_calc_projection"), QStringLiteral("trending_up"),
                  tr3(QStringLiteral("예상 월말 잔액"), QStringLiteral("予想月末残高"), QStringLiteral("Expected End-of-Month Balance")),
                  balance < 0 ? _fmt.formatSigned(balance) : _fmt.formatWithPlus(balance), balance < 0 ? errorColour() : kGreen);
    }

private:
    // Returns the box instead of adding it to the column, so the caller can put two side by side.
    // The panel is its parent from the start, before a layout takes it in.
    QWidget* summaryBox(const QString& name, const QColor& colour, const QString& icon, const QString& label,
                        const QString& value) {
        auto* box = new QFrame(_panel);
        box->setObjectName(name);
        QColor tint = colour;
        tint.setAlphaF(0.1);
        // Selecting by object name keeps the tint on the frame itself; a rule without a selector
        // would also reach the labels inside. The name must therefore match the one set above.
        box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(name, cssColour(tint)));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(12, 10, 12, 10);
        auto* head = new QHBoxLayout;
        auto* glyph = new QLabel(IconFont::glyph(icon), box);
        glyph->setFont(IconFont::font(14));
        setLabelColour(glyph, colour);
        head->addWidget(glyph);
        head->addWidget(mutedLabel(label, name + QStringLiteral("_label"), box), 1);
        column->addLayout(head);
        QLabel* shown = plainLabel(value, name + QStringLiteral("_value"), box, 18, QFont::Bold);
        setLabelColour(shown, colour);
        column->addWidget(shown);
        return box;
    }
    // A row without an action for the fallback panel: the icon is in the primary colour, the label
    // is muted and the caller must supply the value's colour.
    void simpleRow(const QString& name, const QString& icon, const QString& label, const QString& value, const QColor& colour) {
        auto* line = new QWidget(_panel);
        line->setObjectName(name);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 4, 0, 4);
        auto* glyph = new QLabel(IconFont::glyph(icon), line);
        glyph->setFont(IconFont::font(18));
        setLabelColour(glyph, AppColors::primary);
        layout->addWidget(glyph);
        layout->addWidget(mutedLabel(label, name + QStringLiteral("_label"), line), 1);
        QLabel* shown = plainLabel(value, name + QStringLiteral("_value"), line, 16, QFont::DemiBold);
        setLabelColour(shown, colour);
        layout->addWidget(shown);
        _column->addWidget(line);
    }

    const BudgetCalcInputs& _in;
    const CurrencyFormatter& _fmt;
    QWidget* _panel;
    QVBoxLayout* _column;
};

}  // namespace

// The inputs are needed only during this call. The tap callbacks are the exception, and they are
// copied into their rows, so the caller may drop its inputs once the section is returned.
QWidget* buildBudgetCalcSection(const BudgetCalcInputs& inputs, QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("budget_calc_section"));
    auto* outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Has to come first, as both breakdowns below dereference today. The fallback panel stands
    // alone, without the section title.
    if (!inputs.today) {
        QWidget* panel = reportTintedPanel(QStringLiteral("budget_calc_fallback"), section);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(16, 12, 16, 12);
        // The temporary builder is gone after this statement, but its rows stay because the panel
        // owns them.
        CalcBuilder(inputs, panel, column).fallback();
        outer->addWidget(panel);
        return section;
    }
    outer->addWidget(reportSectionTitle(QStringLiteral("budget_calc_title"), QStringLiteral("calculate"),
                                        tr3(QStringLiteral("예산 계산"), QStringLiteral("予算計算"), QStringLiteral("Budget Calculation")),
                                        section));
    QWidget* panel = reportTintedPanel(QStringLiteral("budget_calc_panel"), section);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    CalcBuilder builder(inputs, panel, column);
    // isDailyMode covers the fixed and the cumulative variant; daily tells them apart by
    // isCumulativeMode.
    if (inputs.today->isDailyMode) builder.daily(*inputs.today);
    else builder.monthly(*inputs.today);
    outer->addWidget(panel);
    return section;
}

}  // namespace quillet
