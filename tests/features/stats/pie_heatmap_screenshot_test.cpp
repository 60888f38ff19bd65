/*
 * Draws the category pie chart and the cycle heatmap from fixed sample data and saves them as PNG
 * files. A double loop sets the language and the theme, builds a container with the matching
 * currency, puts each card into a fresh host widget and hands that host to one shared saving
 * lambda. The pictures are not compared with anything: the test fails when the folder or a file
 * can't be written, or when Korean text other than the sample names is painted in another
 * language. The theme belongs to the whole application, so it is set back at the end.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/stats/presentation/widgets/category_pie_chart.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The category pie chart (default and compare forms) and the cycle heatmap
// (plain and with amounts and over-spend marks) in the three languages and
// both themes under screenshots/pie_heatmap. Nothing of the Japanese or
// English forms may stay Korean but the category names.
TEST(PieHeatmapScreenshotTest, RendersBothCardsInEveryLanguageAndTheme) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/pie_heatmap"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
    // The amounts add up to 400000 and the last number is the share of that sum, as in 182000 /
    // 400000 = 0.455. A changed amount needs its share, and the others, worked out again.
    const QList<CategorySpending> categories{
        {"food", "식비", {}, 182000, 0.455}, {"cafe", "카페", {}, 64000, 0.16}, {"bus", "교통", {}, 52000, 0.13},
        {"shop", "쇼핑", {}, 48000, 0.12},   {"gift", "선물", {}, 30000, 0.075}, {"book", "도서", {}, 24000, 0.06}};
    const QStringList userData{"식비", "카페", "교통", "쇼핑", "선물", "도서"};
    // Covers the compare cases: food rose from 150000 to 182000, cafe is unchanged, bus fell, gift
    // tripled, and shop and book have no earlier amount at all.
    const QMap<QString, qint64> previous{{"food", 150000}, {"cafe", 64000}, {"bus", 60000}, {"gift", 10000}};
    QList<DailyTrendData> days;
    const qint64 amounts[] = {12000, 0, 45800, 8000, 0, 0, 132000, 23000, 15000, 0, 61000, 9000, 0, 4000, 27000, 18000};
    // Entry i lands on day 1 + i, so 132000 belongs to 7 April. The bound 16 must match the length
    // of the array.
    for (int i = 0; i < 16; ++i) days.append({QDate(2025, 4, 1 + i).startOfDay(), amounts[i]});
    const BudgetCycle april{QDate(2025, 4, 1).startOfDay(), QDateTime(QDate(2025, 4, 30), QTime(23, 59, 59, 999)), 1, false};
    for (const auto& [language, code] : kScreenshotLanguages) {
        const char* currency = language == AppLanguage::Korean ? "KRW" : language == AppLanguage::Japanese ? "JPY" : "USD";
        for (const bool dark : {false, true}) {
            ScopedLanguage scoped(language);
            AppTheme::apply(*qApp, dark);
            ProviderContainer container{std::vector<Override>{currencyConfigProvider.overrideWithValue(
                CurrencyConfig::fromCode(QString::fromLatin1(currency)))}};
            const auto formatter = container.read(currencyFormatterProvider);
            const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(code), dark ? "dark" : "light");
            // The assertion inside returns from the lambda alone: after a failed save the Korean
            // check of that card is skipped, but the loops go on.
            const auto save = [&](QWidget& widget, const QString& name) {
                QApplication::processEvents();
                ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, suffix)));
                if (language != AppLanguage::Korean)
                    EXPECT_EQ(koreanOutsideUserData(widget, userData), QStringList()) << name.toStdString() << " " << code;
            };
            for (const bool compare : {false, true}) {
                QWidget host;
                host.setObjectName(QStringLiteral("desktopPageHost"));
                auto* layout = new QVBoxLayout(&host);
                layout->setContentsMargins(0, 16, 0, 16);
                auto* chart = new CategoryPieChart(formatter, {.categories = categories, .previousAmounts = previous,
                                                               .isCompareMode = compare}, &host);
                layout->addWidget(chart);
                // The extra 32 is the top and bottom margin of 16 each.
                host.resize(560, chart->sizeHint().height() + 32);
                host.show();
                save(host, compare ? QStringLiteral("pie_compare") : QStringLiteral("pie"));
            }
            for (const bool large : {false, true}) {
                QWidget host;
                host.setObjectName(QStringLiteral("desktopPageHost"));
                auto* layout = new QVBoxLayout(&host);
                layout->setContentsMargins(0, 16, 0, 16);
                CycleHeatmapWidget::Options options;
                options.cycle = april;
                options.dailyData = days;
                options.showAmounts = large;
                options.highlightOverspend = large;
                auto* heatmap = new CycleHeatmapWidget(container, std::move(options), &host);
                layout->addWidget(heatmap);
                layout->addStretch();
                const int width = large ? 760 : 520;
                // The height is asked for the chosen width, so both have to change together.
                host.resize(width, layout->totalHeightForWidth(width));
                host.show();
                QApplication::processEvents();
                // Prints the geometry of the heatmap's children for one combination; nothing is
                // checked here.
                if (!large && !dark && language == AppLanguage::English)
                    for (QWidget* part : heatmap->findChildren<QWidget*>())
                        std::printf("%s %d,%d %dx%d visible=%d\n", qPrintable(part->objectName()), part->x(), part->y(),
                                    part->width(), part->height(), part->isVisible());
                save(host, large ? QStringLiteral("heatmap_amounts") : QStringLiteral("heatmap"));
            }
        }
    }
    // The last round was dark, so later tests in this process would otherwise start with the dark
    // theme.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet::test
