#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "data/expense_database.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
#include "features/stats/presentation/desktop/desktop_period_stats_content.h"
#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"
#include "features/stats/presentation/desktop/desktop_stats_wrapper.h"
#include "features/stats/presentation/stats_period_providers.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile_row.h"
#include "features/stats/presentation/widgets/stats_kpi_tile_grid.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "services/category_service.h"
#include "support/database_test_env.h"
#include "support/scoped_language.h"
#include "support/scripted_session_view_models.h"
#include "support/typed_text.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// The statistics tab in the running application over a ledger file with two
// years of expenses: the monthly body, then the week, the year and a custom
// range, in each language; a save from the side panel reaches the monthly
// body's figures through the page's refresh seed.
class StatsBodiesRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        CategoryService::resetCacheForTesting();
        db = test::awaitTask(ExpenseDatabase::instance().database());
        const char* categories[] = {"food", "cafe", "transport", "shopping"};
        int n = 0;
        for (QDate day(2023, 5, 1); day <= QDate(2025, 4, 16); day = day.addDays(3), ++n) {
            db->insert(QStringLiteral("expenses"),
                       Row{{"store", QStringLiteral("Store %1").arg(n % 7)}, {"amount", double(3000 + (n * 1700) % 42000)},
                           {"categoryId", QString::fromLatin1(categories[n % 4])},
                           {"date", QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch()}, {"is_excluded_from_budget", 0}});
        }
    }
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
        window.reset();
        container.reset();
        db.reset();
        CategoryService::resetCacheForTesting();
    }
    static std::shared_ptr<test::ScriptedSessionViewModel> activeSession() {
        auto session = std::make_shared<test::ScriptedSessionViewModel>();
        auto entity = std::make_shared<DesktopSessionEntity>();
        entity->userId = QStringLiteral("road-user");
        entity->deviceId = QStringLiteral("road-device");
        entity->expiresAt = QDateTime(QDate(2025, 4, 16), QTime(18, 0));
        session->show(DesktopSessionUiState::active(entity));
        return session;
    }
    void openWindow() {
        window.reset();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(
                std::make_shared<Preferences>(env.folder() + QStringLiteral("/preferences.json"))),
            desktopSessionViewModelProvider.overrideWithValue(activeSession())});
        window = std::make_unique<MainWindow>(*container);
        window->resize(1440, 1000);
        window->show();
        ASSERT_TRUE(processEventsUntil([&] { return window->navigator() != nullptr; }));
    }
    void openStats() {
        auto* tab = window->findChild<QWidget*>(QStringLiteral("desktop_nav_3"));
        ASSERT_TRUE(tab);
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
    }
    // By name and cast: the page has no meta-object of its own for findChild.
    DesktopStatsWrapper* visibleStatsPage() const {
        for (QWidget* widget : window->findChildren<QWidget*>(QStringLiteral("DesktopStatsWrapper")))
            if (auto* page = dynamic_cast<DesktopStatsWrapper*>(widget); page && page->isVisible()) return page;
        return nullptr;
    }
    static QString firstTileValue(DesktopKpiTileRow* row) {
        return row->grid()->tiles().isEmpty() ? QString() : row->grid()->tiles().first()->valueText();
    }
    void saveFromThePanel(const QString& amount) {
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window.get();
        QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
        DesktopExpenseEntryScreen* entry = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            QWidget* top = window->navigator()->topScreen();
            entry = top ? top->findChild<DesktopExpenseEntryScreen*>() : nullptr;
            const auto* form = entry ? std::get_if<ExpenseEntryReady>(&entry->state()) : nullptr;
            return form && !form->categories.isEmpty();
        }));
        test::typeText(entry->formPanel()->amountField(), amount);
        QTest::keyClicks(entry->formPanel()->storeField(), QStringLiteral("Road Bakery"));
        QComboBox* category = entry->formPanel()->categoryDropdown();
        const int food = category->findData(QStringLiteral("food"));
        category->setCurrentIndex(food < 0 ? 0 : food);
        Q_EMIT category->activated(category->currentIndex());
        QTest::mouseClick(entry->findChild<QPushButton*>(QStringLiteral("desktop_expense_save_button")), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return window->navigator()->depth() == 1; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void shoot(const QString& name) {
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/stats_bodies"));
        ASSERT_TRUE(QDir().mkpath(folder));
        processEventsUntil([] { return false; }, 400);
        ASSERT_TRUE(window->grab().toImage().save(folder + QLatin1Char('/') + name)) << name.toStdString();
    }

    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
    std::shared_ptr<Database> db;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<MainWindow> window;
};

TEST_F(StatsBodiesRoadTest, TheStatisticsTabShowsEachPersonalBodyAndASaveReachesTheMonthlyFigures) {
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        SCOPED_TRACE(code);
        test::ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        openWindow();
        openStats();
        DesktopStatsWrapper* page = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (page = visibleStatsPage()) != nullptr; }));
        DesktopPersonalStatsContent* monthly = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            page = visibleStatsPage();
            monthly = page ? dynamic_cast<DesktopPersonalStatsContent*>(page->body()) : nullptr;
            return monthly && !monthly->kpiRow()->isLoading() && monthly->categoryPanel()->body();
        })) << (page ? page->bodyKey().toStdString() : std::string("no page")) << " "
            << (monthly ? monthly->kpiRow()->isLoading() : -1) << " " << (monthly ? monthly->categoryPanel()->body() != nullptr : -1);
        EXPECT_EQ(page->bodyKey(), "desktop-monthly-expense");
        if (language == AppLanguage::Korean) {
            const QString before = firstTileValue(monthly->kpiRow());
            const int starts = monthly->kpiRow()->loadStarts();
            saveFromThePanel(QStringLiteral("12,000"));
            ASSERT_TRUE(processEventsUntil([&] { return firstTileValue(monthly->kpiRow()) != before; }))
                << before.toStdString();
            EXPECT_EQ(monthly->kpiRow()->loadStarts(), starts + 1);
            EXPECT_EQ(page->body(), monthly);
        }
        shoot(QStringLiteral("monthly_%1.png").arg(QString::fromLatin1(code)));

        container->setState(statsCustomRangeProvider,
                            std::optional(StatsDateRange{QDate(2025, 3, 1).startOfDay(), calendar::endOfDay(QDate(2025, 4, 15))}));
        for (StatsPeriodMode mode : {StatsPeriodMode::weekly, StatsPeriodMode::yearly, StatsPeriodMode::custom}) {
            container->setState(statsPeriodModeProvider, mode);
            DesktopPeriodStatsContent* period = nullptr;
            ASSERT_TRUE(processEventsUntil([&] {
                page = visibleStatsPage();
                period = page ? dynamic_cast<DesktopPeriodStatsContent*>(page->body()) : nullptr;
                return period && period->tiles() && !period->isLoading();
            }));
            EXPECT_TRUE(page->bodyKey().startsWith(QStringLiteral("desktop-period-expense-") + statsPeriodModeName(mode)));
            EXPECT_EQ(period->chartCard() == nullptr, mode == StatsPeriodMode::custom);
            shoot(QStringLiteral("%1_%2.png").arg(statsPeriodModeName(mode), QString::fromLatin1(code)));
        }
        container->setState(statsPeriodModeProvider, StatsPeriodMode::monthly);
    }
}

}  // namespace
}  // namespace quillet
