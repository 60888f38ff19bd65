#include "core/currency/currency_provider.h"
#include "features/stats/presentation/widgets/daily_expense_bottom_sheet.h"
#include "features/stats/presentation/widgets/weekly_bar_chart.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

Expense screenshotExpense(const char* store, double amount, const char* category, int hour, bool excluded = false) {
    Expense expense;
    expense.store = QString::fromUtf8(store);
    expense.amount = amount;
    expense.categoryId = QString::fromLatin1(category);
    expense.date = QDateTime(QDate(2025, 4, 15), QTime(hour, 20)).toMSecsSinceEpoch();
    expense.isExcludedFromBudget = excluded;
    return expense;
}

// Renders the weekly bar chart (a selected day, today, no-spend days and a
// tooltip) and the day sheet (with rows and empty) in the three languages and
// both themes under screenshots/weekly_summary, each language with its own
// currency. Nothing of the Japanese or English forms may stay Korean.
TEST(WeeklySummaryScreenshotTest, RendersTheChartAndTheDaySheetInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/weekly_summary"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
    CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                   Category{.id = "cafe", .name = "Café", .emoji = "local_cafe"},
                                   Category{.id = "other", .name = "기타", .emoji = "more_horiz"}});
    const QStringList userData{QStringLiteral("식비"), QStringLiteral("기타"), QStringLiteral("김밥천국"), QStringLiteral("스타벅스")};
    const struct {
        const char* code;
        const char* currency;
    } currencies[] = {{"ko", "KRW"}, {"ja", "JPY"}, {"en", "USD"}};
    for (const auto& [language, code] : kScreenshotLanguages) {
        const char* currencyCode = "KRW";
        for (const auto& entry : currencies)
            if (QString::fromLatin1(entry.code) == QString::fromLatin1(code)) currencyCode = entry.currency;
        const std::shared_ptr<const CurrencyConfig> currency = CurrencyConfig::fromCode(QString::fromLatin1(currencyCode));
        for (const bool dark : {false, true}) {
            ScopedLanguage scoped(language);
            AppTheme::apply(*qApp, dark);
            ProviderContainer container{{currencyConfigProvider.overrideWithValue(currency)}};
            const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(code), dark ? "dark" : "light");
            const auto save = [&](QWidget& widget, const QString& name) {
                QApplication::processEvents();
                ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, suffix)));
                if (language != AppLanguage::Korean)
                    EXPECT_EQ(koreanOutsideUserData(widget, userData), QStringList()) << name.toStdString() << " " << code;
            };

            QList<DailyExpenseData> week;
            const qint64 amounts[] = {12300, 45800, 8000, 0, 0, 0, 0};
            const int counts[] = {3, 5, 1, 0, 0, 0, 0};
            for (int i = 0; i < 7; ++i) week.append({QDate(2025, 4, 14 + i).startOfDay(), amounts[i], counts[i]});
            QWidget host;
            host.setObjectName(QStringLiteral("desktopPageHost"));
            auto* layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, 16, 0, 16);
            auto* chart = new WeeklyBarChart(week, {}, 1, currency->symbol(), currency->locale(), &host);
            layout->addWidget(chart);
            host.resize(640, chart->sizeHint().height() + 32);
            host.show();
            QApplication::processEvents();
            QMouseEvent hover(QEvent::MouseMove, chart->barTouchArea(0).center(), chart->mapToGlobal(chart->barTouchArea(0).center()),
                              Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(chart, &hover);
            ASSERT_EQ(chart->tooltipDay(), 0);
            save(host, QStringLiteral("weekly_bar_chart"));

            const QList<Expense> day{screenshotExpense("김밥천국", 8500, "food", 12),
                                     screenshotExpense("스타벅스", 5600.5, "cafe", 15),
                                     screenshotExpense("Bookshop", 31700, "gone", 19, /*excluded=*/true)};
            DailyExpenseBottomSheet sheet(container, QDate(2025, 4, 15).startOfDay(), day, [] {});
            sheet.setScreenHeight(800);
            sheet.resize(560, sheet.sizeHint().height());
            sheet.show();
            save(sheet, QStringLiteral("daily_expense_sheet"));
            DailyExpenseBottomSheet empty(container, QDate(2025, 4, 17).startOfDay(), {}, [] {});
            empty.resize(560, empty.sizeHint().height());
            empty.show();
            save(empty, QStringLiteral("daily_expense_sheet_empty"));
        }
    }
    CategoryService::resetCacheForTesting();
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet::test
