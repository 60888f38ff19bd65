/*
 * Renders the monthly statistics body of a shared ledger to PNG files, one for each pairing of
 * language and entry type. One scripted group supplies the data for all the renders, while
 * language, theme, locale, currency and provider container are set up again per language. Each
 * page is shown, waited on until its late parts have arrived, then grabbed. Outside Korean the
 * widget's texts are also scanned for leftover Korean.
 */
#include "scripted_ledger_stats_source.h"
#include "stats_test_env.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/desktop/income_stats_content.h"
#include "features/stats/presentation/desktop/ledger_stats_content.h"
#include "features/stats/presentation/desktop/monthly_report_content.h"
#include "features/stats/presentation/monthly_report_loader.h"
#include "features/stats/presentation/widgets/weekly_report_tabs.h"
#include "platform/prefs/preferences.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

QCoro::Task<std::shared_ptr<LedgerStatsSource>> readyShotSource(std::shared_ptr<LedgerStatsSource> source) { co_return source; }

// The shared-ledger body of the statistics tab, expenses and incomes, for a
// scripted group in the three languages, under screenshots/ledger_month_stats.
// Nothing of the Japanese or English forms may stay Korean but the group's
// category names.
TEST(LedgerMonthStatsScreenshotTest, RendersTheSharedBodyInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/ledger_month_stats"));
    ASSERT_TRUE(QDir().mkpath(folder));
    DatabaseTestEnv env;
    // Mid-April as the present makes April a month still running when the range is resolved below.
    FakeClock clock{at(2025, 4, 16, 14, 30)};
    auto group = std::make_shared<ScriptedLedgerStatsSource>();
    group->names = {{"food", QStringLiteral("식비")}, {"cafe", QStringLiteral("카페")}, {"bus", QStringLiteral("교통")}};
    const auto spent = [](double amount, const QDateTime& when, const char* category) {
        return scriptedExpense(amount, when, QString::fromLatin1(category));
    };
    // April adds up to 149,150: food 138,000, cafe 9,700 and bus 1,450. The 9,000 of 28 March lies
    // before the range.
    group->expenses = {spent(12000, at(2025, 4, 1, 12), "food"),  spent(4500, at(2025, 4, 3, 9), "cafe"),
                       spent(38000, at(2025, 4, 8, 19), "food"),  spent(1450, at(2025, 4, 9, 8), "bus"),
                       spent(65000, at(2025, 4, 14, 20), "food"), spent(5200, at(2025, 4, 15, 10), "cafe"),
                       spent(23000, at(2025, 4, 16, 12), "food"), spent(9000, at(2025, 3, 28, 12), "food")};
    group->incomes = {scriptedIncome(QStringLiteral("a"), 2500000, at(2025, 4, 10, 9), QStringLiteral("salary")),
                      scriptedIncome(QStringLiteral("b"), 120000, at(2025, 4, 2, 9), QStringLiteral("side")),
                      scriptedIncome(QStringLiteral("c"), 2500000, at(2025, 3, 10, 9), QStringLiteral("salary"))};
    // Only salary is given a name, so the April income under side has no category to match.
    group->incomeCategories = {IncomeCategory{QStringLiteral("salary"), QStringLiteral("급여")}};
    const QStringList userData{"식비", "카페", "교통", "급여"};
    const LedgerRef ledger = LedgerRef::shared(QStringLiteral("g1"));
    const StatsPeriodRange range = StatsPeriodService::resolve(StatsPeriodMode::monthly, at(2025, 4, 1), clock.now());
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        const char* currency = language == AppLanguage::Korean ? "KRW" : language == AppLanguage::Japanese ? "JPY" : "USD";
        const QLocale locale = language == AppLanguage::Korean     ? QLocale(QLocale::Korean, QLocale::SouthKorea)
                               : language == AppLanguage::Japanese ? QLocale(QLocale::Japanese, QLocale::Japan)
                                                                   : QLocale(QLocale::English, QLocale::UnitedStates);
        // A new container per language, because locale and currency are fixed when it is built.
        // The factory ignores its arguments and hands out the one group, which the closure shares
        // in ownership.
        ProviderContainer container{std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(env.folder() + QStringLiteral("/preferences.json"))),
            appLocaleProvider.overrideWithValue(locale),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(currency))),
            sharedLedgerStatsSourceFactoryProvider.overrideWithValue(
                [group](Ref&, const QString&, const QString&) { return readyShotSource(group); })}};
        for (const StatsEntryType type : {StatsEntryType::expense, StatsEntryType::income}) {
            // Declared after the container it reads from, so it is destroyed first.
            LedgerStatsContent content(container, ledger, range, StatsPeriodMode::monthly, type);
            content.setObjectName(QStringLiteral("desktopPageHost"));
            content.resize(720, 1500);
            content.show();
            if (type == StatsEntryType::expense) {
                // The review and the weekly tabs are awaited together, and the tabs must also have
                // reached their weeks; grabbing earlier could catch a half-filled page. The
                // pointer is tested before shown() is called on it.
                ASSERT_TRUE(processEventsUntil([&] {
                    MonthlyReportContent* expense = content.expenseContent();
                    return expense->loader()->review() && expense->weeklyReport() &&
                           expense->weeklyReport()->shown() == WeeklyReportTabs::Shown::weeks;
                }));
            } else {
                // isVisible() is true only when the ancestors are shown too, so show() has to come
                // before this wait.
                ASSERT_TRUE(processEventsUntil([&] {
                    const QWidget* title = content.incomeContent()->weeklyTitle();
                    return title && title->isVisible();
                }));
            }
            // Extra turns of the event loop let queued layout and update events run before the
            // picture is taken.
            for (int i = 0; i < 20; ++i) QApplication::processEvents();
            // The three-argument arg() substitutes in one pass, so a percent sign in the folder
            // path is not taken for a placeholder.
            const QString name = QStringLiteral("%1/%2_%3.png").arg(folder, statsEntryTypeName(type), QString::fromLatin1(code));
            ASSERT_TRUE(content.grab().toImage().save(name));
            if (language != AppLanguage::Korean) {
                // An expectation rather than an assertion: leftover Korean is reported and the
                // remaining pages are still rendered, whereas a failed save or wait ends the test.
                EXPECT_EQ(koreanOutsideUserData(content, userData), QStringList()) << statsEntryTypeName(type).toStdString() << " " << code;
            }
        }
    }
}

}  // namespace
}  // namespace quillet::test
