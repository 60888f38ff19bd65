/*
 * Builds the small widgets that the month bodies share: the refresh row, the weekly title, the
 * message card and the category donut. The first three are plain factories whose result belongs to
 * the given parent. placeMonthCategoryPie also changes the caller's column and returns the new
 * donut, which the caller must store over its old pointer, because the old donut is about to be
 * deleted.
 */
#include "features/stats/presentation/desktop/ledger_body_parts.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/shell/compare_toggle_notifier.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/refresh_tool_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

// The row's name comes from the button's: income_stats_refresh gives income_stats_refresh_row. The
// out pointer may be null when the caller has no use for the button.
QWidget* ledgerBodyRefreshRow(const QString& buttonName, QWidget* parent, QToolButton** button) {
    auto* row = new QWidget(parent);
    row->setObjectName(buttonName + QStringLiteral("_row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 0);
    layout->addStretch(1);
    QToolButton* refresh = refreshToolButton(buttonName, row);
    layout->addWidget(refresh);
    if (button) *button = refresh;
    return row;
}

QWidget* weeklyReportSectionTitle(const QString& objectName, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("view_week")), row);
    icon->setFont(IconFont::font(20));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(AppColors::primary)));
    layout->addWidget(icon);
    layout->addWidget(plainLabel(tr3(QStringLiteral("주간 리포트"), QStringLiteral("週間レポート"), QStringLiteral("Weekly Report")),
                                 objectName + QStringLiteral("_text"), row, 16, QFont::Bold));
    layout->addStretch(1);
    return row;
}

QLabel* ledgerMessageCard(const QString& message, const QString& objectName, QWidget* parent) {
    auto* card = new QLabel(message, parent);
    card->setObjectName(objectName);
    card->setTextFormat(Qt::PlainText);
    card->setAlignment(Qt::AlignCenter);
    card->setWordWrap(true);
    card->setMinimumHeight(96);
    const AppColors& colours = AppColors::of(parent);
    // The id selector relies on the object name set above and keeps the style on this label. The
    // colours are read once, when the card is built.
    card->setStyleSheet(QStringLiteral("QLabel#%1 { background: %2; color: %3; border-radius: 12px; padding: 24px; font-size: 14px; }")
                            .arg(objectName, cssColour(colours.surfaceMuted), cssColour(colours.textSecondary)));
    return card;
}

CategoryPieChart* placeMonthCategoryPie(ProviderContainer& container, CategoryPieChart::Options options, const QString& objectName,
                                        QVBoxLayout* column, CategoryPieChart* current, QWidget* parent) {
    // Replaces any callback the caller had set. The container is held by reference and must
    // outlive the donut. The new state reaches the donut through listeners of
    // compareToggleProvider, such as the one in IncomeStatsContent that renders again.
    options.onCompareToggle = [&container](bool) {
        fireAndForget(container.read(compareToggleProvider)->toggle(), QStringLiteral("StatsTab"));
    };
    auto* pie = new CategoryPieChart(container.read(currencyFormatterProvider), std::move(options), parent);
    pie->setObjectName(objectName);
    if (current) {
        column->replaceWidget(current, pie);
        // Hidden first because deleteLater waits for the event loop, and the old donut would
        // otherwise stay visible until then.
        current->hide();
        current->deleteLater();
    } else {
        column->insertWidget(0, pie);
    }
    return pie;
}

}  // namespace quillet
