/*
 * Builds a finished card from the amounts it is given, all within the constructor, and keeps none
 * of them, so a changed amount needs a new card. The per-day amount is worked out first and picks
 * the layout: a daily row with the cycle total below it, or a monthly row that may be followed by
 * its daily share. One helper builds the rows in either layout. The note on fixed expenses is
 * decided separately, after the rows.
 */
#include "features/budget/presentation/desktop/budget_summary_card.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "features/budget/presentation/basic_budget_form.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {

QString dailyLabel() { return tr3(QStringLiteral("하루 예산"), QStringLiteral("1日の予算"), QStringLiteral("Daily budget")); }

// Lays out emoji, texts and amount from left to right. The parts are named after objectName with
// _label, _sub or _amount added, so budget_summary_daily contains budget_summary_daily_amount. The
// caller still has to add the returned row to a layout.
QWidget* summaryRow(const QString& emoji, const QString& label, const QString& subLabel, const QString& amount,
                    QFont::Weight weight, const QString& objectName, QWidget* parent, const QColor& amountColour = {}) {
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->addWidget(plainLabel(emoji, QString(), row, 16));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(mutedLabel(label, objectName + QStringLiteral("_label"), row));
    if (!subLabel.isEmpty()) texts->addWidget(mutedLabel(subLabel, objectName + QStringLiteral("_sub"), row));
    // The stretch gives the texts the spare width, which keeps the amounts lined up at the right
    // edge from row to row.
    line->addLayout(texts, 1);
    QLabel* value = plainLabel(amount, objectName + QStringLiteral("_amount"), row, 15, weight);
    value->setWordWrap(false);
    // A default QColor is not valid, so a call without amountColour leaves the label's own colour
    // in place.
    if (amountColour.isValid()) value->setStyleSheet(QStringLiteral("color: %1;").arg(amountColour.name()));
    line->addWidget(value);
    return row;
}

}  // namespace

// Zero stands for no daily share, and the constructor tests for it. The guard also keeps a zero or
// negative day count out of the division. 50,000 over 30 days is 1,666.67 and gives 1,667; 10 over
// 31 days is 0.32 and gives 0, the same as no amount.
qint64 BudgetSummaryCard::perDayAmount(qint64 cycleTotal, int cycleDays) {
    return cycleDays >= 1 && cycleTotal >= 1 ? roundedQuotient(cycleTotal, cycleDays) : 0;
}

BudgetSummaryCard::BudgetSummaryCard(qint64 cycleTotal, const QList<FixedExpense>& fixedExpenses,
                                     const std::optional<QSet<QString>>& includedCategoryIds, bool dailyMode, int cycleDays,
                                     const CurrencyFormatter& formatter, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("budget_summary_card"));
    const AppColors& colours = AppColors::of(parent);
    // The selector names this one card because a QLabel is a QFrame too: a bare QFrame rule would
    // draw the border and fill around the labels inside as well.
    setStyleSheet(QStringLiteral("QFrame#budget_summary_card { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(colours.surface.name(), cssColour(colours.border)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    const qint64 perDay = perDayAmount(cycleTotal, cycleDays);
    const QString days = QString::number(cycleDays);
    // A total too small to round up to 1 per day also takes the else branch and shows as a monthly
    // amount without a daily row.
    if (dailyMode && cycleDays > 0 && perDay > 0) {
        column->addWidget(summaryRow(QStringLiteral("📆"), dailyLabel(), QString(), formatter.format(perDay), QFont::DemiBold,
                                     QStringLiteral("budget_summary_daily"), this));
        const QString total = tr3(QStringLiteral("이번 주기 총액 (") + dailyLabel() + QStringLiteral(" × ") + days + QStringLiteral("일)"),
                                  QStringLiteral("今期の合計 (") + dailyLabel() + QStringLiteral(" × ") + days + QStringLiteral("日)"),
                                  QStringLiteral("This cycle's total (") + dailyLabel() + QStringLiteral(" × ") + days +
                                      QStringLiteral(" days)"));
        column->addWidget(summaryRow(QStringLiteral("💰"), total, QString(), formatter.format(cycleTotal), QFont::Medium,
                                     QStringLiteral("budget_summary_total"), this));
    } else {
        column->addWidget(summaryRow(QStringLiteral("💰"), tr3(QStringLiteral("월 예산"), QStringLiteral("月予算"), QStringLiteral("Monthly Budget")),
                                     QString(), formatter.format(cycleTotal), QFont::Bold, QStringLiteral("budget_summary_monthly"),
                                     this));
        if (cycleDays > 0 && perDay > 0) {
            const QString divide = dailyMode ? QString()
                                             : tr3(QStringLiteral("가용예산 ÷ ") + days + QStringLiteral("일"),
                                                   QStringLiteral("使える予算 ÷ ") + days + QStringLiteral("日"),
                                                   QStringLiteral("Available ÷ ") + days + QStringLiteral(" days"));
            column->addWidget(summaryRow(QStringLiteral("📆"), dailyLabel(), divide, formatter.format(perDay), QFont::Medium,
                                         QStringLiteral("budget_summary_divide"), this, AppColors::primary));
        }
    }
    // Depends on the fixed expenses and categories, not on dailyMode, so the note can also stand
    // under the monthly rows.
    if (relevantFixedExpense(fixedExpenses, includedCategoryIds) > 0) {
        auto* note = new QFrame(this);
        note->setObjectName(QStringLiteral("budget_summary_fixed_note"));
        // Alpha 26 of 255 is a tint of about 10%. QColor::name() writes only red, green and blue,
        // so using it here would make the fill solid.
        note->setStyleSheet(QStringLiteral("QFrame#budget_summary_fixed_note { background: %1; border-radius: 10px; }")
                                .arg(cssColour(QColor(0, 180, 180, 26))));
        auto* line = new QHBoxLayout(note);
        line->setContentsMargins(10, 8, 10, 8);
        auto* icon = new QLabel(IconFont::glyph(QStringLiteral("info_outline")), note);
        icon->setFont(IconFont::font(18));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
        line->addWidget(icon, 0, Qt::AlignTop);
        line->addWidget(plainLabel(tr3(QStringLiteral("일예산 모드에서는 고정지출이 지출일 그날의 Quillet에서 자동으로 차감돼요"),
                                       QStringLiteral("日予算モードでは、固定費は支出日その日の「今日使えるお金」から自動で控除されます"),
                                       QStringLiteral("In daily mode, fixed expenses are auto-deducted from today's budget on payment day")),
                                   QStringLiteral("budget_summary_fixed_text"), note, 12),
                        1);
        column->addWidget(note);
    }
}

}  // namespace quillet
