/*
 * Photographs the statistics tab for each pairing of entry type and period mode, eight pictures
 * per language. The ledger, the fake clock and the custom range are set once. Each language then
 * gets its own container and one page, which is led through the modes by writing the mode's
 * provider instead of being rebuilt. Before each picture a fixed stretch of real time passes, in
 * which reads and animations can end.
 */
#include "stats_test_env.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/presentation/desktop/desktop_stats_wrapper.h"
#include "features/stats/presentation/stats_period_providers.h"
#include "platform/prefs/preferences.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>

namespace quillet::test {
namespace {

// The statistics tab in the week, month, year and custom modes, for
// expenses and incomes, in the three languages, under screenshots/stats_tab.
// Beside the user's own names, only the texts that stay Korean in every
// language may be Korean in the Japanese and English shots.
TEST(DesktopStatsTabScreenshotTest, RendersEveryModeAndEntryTypeInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/stats_tab"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Comes before the dates: they are stored as milliseconds since the epoch, and the same local
    // day starts at another millisecond in another zone.
    ScopedTimeZone zone("Asia/Seoul");
    DatabaseTestEnv env;
    FakeClock clock{at(2025, 4, 16, 14, 30)};
    std::shared_ptr<Database> db = awaitTask(ExpenseDatabase::instance().database());
    const auto spend = [&](double amount, const QDateTime& when, const char* category) {
        db->insert(QStringLiteral("expenses"), Row{{"store", QStringLiteral("Mart")}, {"amount", amount},
                                                   {"categoryId", QString::fromLatin1(category)}, {"date", when.toMSecsSinceEpoch()},
                                                   {"is_excluded_from_budget", 0}});
    };
    const auto earn = [&](const char* id, double amount, const QDateTime& when, const char* category) {
        db->insert(QStringLiteral("incomes"), Row{{"id", QString::fromLatin1(id)}, {"amount", amount},
                                                  {"category_id", QString::fromLatin1(category)}, {"date", when.toMSecsSinceEpoch()}});
    };
    // With today at April 16, a Wednesday, the periods all differ: the week from April 14 holds
    // 43950 of expenses, April 55950 and the year 129950. The custom range holds 119500, as it
    // leaves out February 28 and today.
    spend(12000, at(2025, 4, 1, 12), "food");
    spend(4500, at(2025, 4, 14, 9), "cafe");
    spend(38000, at(2025, 4, 15, 19), "food");
    spend(1450, at(2025, 4, 16, 8), "transport");
    spend(65000, at(2025, 3, 14, 20), "shopping");
    spend(9000, at(2025, 2, 28, 12), "food");
    earn("a", 2500000, at(2025, 4, 10, 9), "income_salary");
    earn("b", 120000, at(2025, 4, 15, 9), "income_side");
    earn("c", 2500000, at(2025, 3, 10, 9), "income_salary");
    earn("d", 300000, at(2025, 1, 20, 9), "income_bonus");

    // Ends with the last moment of April 15, so the 19:00 expense and the 9:00 income of that day
    // are in.
    const StatsDateRange custom{at(2025, 3, 1), calendar::endOfDay(QDate(2025, 4, 15))};
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        const char* currency = language == AppLanguage::Korean ? "KRW" : language == AppLanguage::Japanese ? "JPY" : "USD";
        ProviderContainer container{std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(env.folder() + QStringLiteral("/preferences.json"))),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(currency)))}};
        // In place before the page exists, so the custom mode finds a range when its turn comes.
        container.setState(statsCustomRangeProvider, std::optional(custom));
        DesktopStatsWrapper page(container);
        page.setObjectName(QStringLiteral("desktopPageHost"));
        page.resize(1180, 980);
        page.show();
        for (bool income : {false, true}) {
            page.changeEntryType(income);
            for (StatsPeriodMode mode : {StatsPeriodMode::weekly, StatsPeriodMode::monthly, StatsPeriodMode::yearly, StatsPeriodMode::custom}) {
                container.setState(statsPeriodModeProvider, mode);
                // Measured on the system clock, not the fake one: 600 ms in which events keep
                // running.
                const QDateTime until = QDateTime::currentDateTime().addMSecs(600);
                processEventsUntil([&] { return QDateTime::currentDateTime() > until; }, 2000);
                const QString name = QStringLiteral("%1/%2_%3_%4.png")
                                         .arg(folder, income ? QStringLiteral("income") : QStringLiteral("expense"),
                                              statsPeriodModeName(mode), QString::fromLatin1(code));
                ASSERT_TRUE(page.grab().toImage().save(name));
            }
        }
        container.setState(statsPeriodModeProvider, StatsPeriodMode::monthly);
    }
    // Lets go of the database while env is still there.
    db.reset();
}

}  // namespace
}  // namespace quillet::test
