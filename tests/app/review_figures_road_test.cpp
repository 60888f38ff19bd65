/*
 * Follows one expense from the side panel to the two places that add it up. SetUp writes a budget
 * and a cafe expense; the test then opens a new window for each language on the same ledger, and
 * reads the category card and the budget report. The 12,000 is saved in the Korean pass alone, so
 * Korean has to come first: the other languages expect the total it leaves behind.
 */
#include "main_window_road_test.h"

#include "features/dashboard/presentation/desktop/category_pie_panel.h"
#include "features/dashboard/presentation/desktop/category_share_chart.h"
#include "platform/clock/fake_clock.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QLabel>

namespace quillet {
namespace {

using test::processEventsUntil;

QString labelText(const QWidget& root, const char* name) {
    auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
    // The placeholder contains none of the figures looked for, so a missing label fails the check
    // and is easy to spot in the message.
    return label ? label->text() : QStringLiteral("<none>");
}

// The review's figures in the running application, on a real ledger file:
// a save from the side panel shows on the home's category card and on the
// budget report, in each language.
class ReviewFiguresRoadTest : public test::MainWindowRoadTest {
protected:
    void SetUp() override {
        MainWindowRoadTest::SetUp();
        // Both rows go in before a window opens, so its first load already finds them.
        db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (600000, 1, '2025-01-01T00:00:00.000')"));
        // An earlier expense of another category, with cents.
        db->insert(QStringLiteral("expenses"), Row{{"store", "Cafe"}, {"amount", 5800.5}, {"categoryId", "cafe"},
                                                   {"date", QDateTime(QDate(2025, 4, 3), QTime(9, 0)).toMSecsSinceEpoch()},
                                                   {"is_excluded_from_budget", 0}});
    }
    // The session ends half an hour after the fake clock's time, so it has not run out for the
    // application.
    void openWindow() { MainWindowRoadTest::openWindow(QSize(1280, 900), QDateTime(QDate(2025, 4, 15), QTime(12, 30))); }
    CategoryPiePanel* categoryCard() const { return window->findChild<CategoryPiePanel*>(QStringLiteral("desktop_category_pie_panel")); }
    static void shoot(QWidget* widget, const QString& name) { MainWindowRoadTest::shoot(widget, QStringLiteral("review"), name); }

    // Being a member, the clock stands before SetUp runs, and it goes only after TearDown has
    // destroyed the window.
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
};

TEST_F(ReviewFiguresRoadTest, ASavedExpenseShowsOnTheHomeCategoryCardAndTheBudgetReport) {
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        SCOPED_TRACE(code);
        // Set before the window is built, so that its texts are made in this language.
        test::ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        openWindow();
        CategoryPiePanel* card = categoryCard();
        ASSERT_TRUE(card);
        if (language == AppLanguage::Korean) {
            // Before the save: the cafe alone, rounded from 5,800.5.
            ASSERT_TRUE(processEventsUntil([&] { return card->chart()->total() == 5801; })) << card->chart()->total();
            // The row stays in the ledger for the later windows. Saving in each pass would raise
            // the total again, to 29,801 in the second.
            saveFromThePanel(QStringLiteral("12,000"));
        }
        // The saved food expense leads the card, the cafe follows.
        ASSERT_TRUE(processEventsUntil([&] { return card->chart()->total() == 17801; })) << card->chart()->total();
        EXPECT_EQ(card->chart()->shares().size(), 2);
        // The share is taken of the rounded total: 5,800.5 + 12,000 = 17,800.5, shown as 17,801.
        // Dividing by the unrounded sum would be off by about 0.00002, far more than the
        // tolerance.
        EXPECT_NEAR(card->chart()->shares().value(0), 12000.0 / 17801.0, 1e-9);
        EXPECT_TRUE(labelText(*card, "dashboard_category_total").contains(QStringLiteral("17,801")));
        shoot(card, QStringLiteral("home_category_card_after_save_%1.png").arg(QString::fromLatin1(code)));

        // The budget report's status card: 17,801 of 600,000, 3 % used.
        openTab(4);
        QWidget* status = nullptr;
        // The card is looked up again on each pass, as the report may not be built yet right after
        // the click.
        ASSERT_TRUE(processEventsUntil([&] {
            status = window->findChild<QWidget*>(QStringLiteral("budget_report_status_card"));
            return status && status->isVisible() && labelText(*status, "budget_report_row_spent_value").contains(QStringLiteral("17,801"));
        })) << labelText(*window, "budget_report_row_spent_value").toStdString();
        // 17,801 / 600,000 is 2.97 %, shown as 3%.
        EXPECT_TRUE(labelText(*status, "budget_report_status_used").startsWith(QStringLiteral("3%")));
        // 600,000 - 17,801 = 582,199, so the spent and the remaining amount shown add up to the
        // budget.
        EXPECT_TRUE(labelText(*status, "budget_report_row_rest_value").contains(QStringLiteral("582,199")));
        shoot(window.get(), QStringLiteral("budget_report_after_save_%1.png").arg(QString::fromLatin1(code)));
    }
}

}  // namespace
}  // namespace quillet
