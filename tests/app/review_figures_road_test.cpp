#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/dashboard/presentation/desktop/category_pie_panel.h"
#include "features/dashboard/presentation/desktop/category_share_chart.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

QString labelText(const QWidget& root, const char* name) {
    auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// The review's figures in the running application, on a real ledger file:
// a save from the side panel shows on the home's category card and on the
// budget report, in each language.
class ReviewFiguresRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        CategoryService::resetCacheForTesting();
        db = test::awaitTask(ExpenseDatabase::instance().database());
        db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (600000, 1, '2025-01-01T00:00:00.000')"));
        // An earlier expense of another category, with cents.
        db->insert(QStringLiteral("expenses"), Row{{"store", "Cafe"}, {"amount", 5800.5}, {"categoryId", "cafe"},
                                                   {"date", QDateTime(QDate(2025, 4, 3), QTime(9, 0)).toMSecsSinceEpoch()},
                                                   {"is_excluded_from_budget", 0}});
    }
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
        window.reset();
        container.reset();
        db.reset();
        CategoryService::resetCacheForTesting();
    }
    // Signed in and activated: the side panel opens without a gate.
    static std::shared_ptr<test::ScriptedSessionViewModel> activeSession() {
        auto session = std::make_shared<test::ScriptedSessionViewModel>();
        auto entity = std::make_shared<DesktopSessionEntity>();
        entity->userId = QStringLiteral("road-user");
        entity->deviceId = QStringLiteral("road-device");
        entity->expiresAt = QDateTime(QDate(2025, 4, 15), QTime(12, 30));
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
        window->resize(1280, 900);
        window->show();
        ASSERT_TRUE(processEventsUntil([&] { return window->navigator() != nullptr; }));
    }
    CategoryPiePanel* categoryCard() const { return window->findChild<CategoryPiePanel*>(QStringLiteral("desktop_category_pie_panel")); }
    void openTab(int index) {
        auto* tab = window->findChild<QWidget*>(QStringLiteral("desktop_nav_%1").arg(index));
        ASSERT_TRUE(tab);
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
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
    void shoot(QWidget* widget, const QString& name) {
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/review"));
        ASSERT_TRUE(QDir().mkpath(folder));
        processEventsUntil([] { return false; }, 150);
        ASSERT_TRUE(widget->grab().toImage().save(folder + QLatin1Char('/') + name)) << name.toStdString();
    }

    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    std::shared_ptr<Database> db;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ReviewFiguresRoadTest, ASavedExpenseShowsOnTheHomeCategoryCardAndTheBudgetReport) {
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        SCOPED_TRACE(code);
        test::ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        openWindow();
        CategoryPiePanel* card = categoryCard();
        ASSERT_TRUE(card);
        if (language == AppLanguage::Korean) {
            // Before the save: the cafe alone, rounded from 5,800.5.
            ASSERT_TRUE(processEventsUntil([&] { return card->chart()->total() == 5801; })) << card->chart()->total();
            saveFromThePanel(QStringLiteral("12,000"));
        }
        // The saved food expense leads the card, the cafe follows.
        ASSERT_TRUE(processEventsUntil([&] { return card->chart()->total() == 17801; })) << card->chart()->total();
        EXPECT_EQ(card->chart()->shares().size(), 2);
        EXPECT_NEAR(card->chart()->shares().value(0), 12000.0 / 17801.0, 1e-9);
        EXPECT_TRUE(labelText(*card, "dashboard_category_total").contains(QStringLiteral("17,801")));
        shoot(card, QStringLiteral("home_category_card_after_save_%1.png").arg(QString::fromLatin1(code)));

        // The budget report's status card: 17,801 of 600,000, 3 % used.
        openTab(4);
        QWidget* status = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            status = window->findChild<QWidget*>(QStringLiteral("budget_report_status_card"));
            return status && status->isVisible() && labelText(*status, "budget_report_row_spent_value").contains(QStringLiteral("17,801"));
        })) << labelText(*window, "budget_report_row_spent_value").toStdString();
        EXPECT_TRUE(labelText(*status, "budget_report_status_used").startsWith(QStringLiteral("3%")));
        EXPECT_TRUE(labelText(*status, "budget_report_row_rest_value").contains(QStringLiteral("582,199")));
        shoot(window.get(), QStringLiteral("budget_report_after_save_%1.png").arg(QString::fromLatin1(code)));
    }
}

}  // namespace
}  // namespace quillet
