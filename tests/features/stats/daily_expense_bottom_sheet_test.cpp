/*
 * Checks the sheet that lists the expenses of one day: its total and rows, the date and count
 * line, its height, the fallback for unknown categories and the way it closes. Most tests build
 * the sheet through the fixture, which fixes the currency and fills the category cache, and read
 * its labels directly. The last one goes through showDailyExpenseBottomSheet with a host window
 * and a coroutine that takes notes, since what counts there is the order of events.
 */
#include "features/stats/presentation/widgets/daily_expense_bottom_sheet.h"

#include "core/currency/currency_provider.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "widgets/category_icon.h"

#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The time is local, five past the given hour on 16 April 2025, and stored in milliseconds; the
// default shows as 12:05 in a row.
Expense dailyExpense(double amount, const QString& category = QStringLiteral("food"), bool excluded = false, int hour = 12) {
    Expense expense;
    expense.store = QStringLiteral("Mart");
    expense.amount = amount;
    expense.categoryId = category;
    expense.date = QDateTime(QDate(2025, 4, 16), QTime(hour, 5)).toMSecsSinceEpoch();
    expense.isExcludedFromBudget = excluded;
    return expense;
}

// Shows the sheet of one expense and notes when the host is told and when
// the wait ends.
QCoro::Task<void> showAndNote(QWidget* host, ProviderContainer* container, QList<Expense> expenses, QStringList* order,
                              bool* done) {
    // The coroutine uses its pointers again after the wait, so what they point at has to live
    // until `done` is set.
    co_await showDailyExpenseBottomSheet(host, *container, QDate(2025, 4, 16).startOfDay(), std::move(expenses),
                                         [order] { *order << QString::fromLatin1("host told"); });
    *order << QString::fromLatin1("closed");
    *done = true;
}

class DailyExpenseBottomSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache belongs to the whole process, which is why TearDown resets it. The entry
        // `other` is the one an unknown category falls back to.
        CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                       Category{.id = "other", .name = "기타", .emoji = "more_horiz"}});
    }
    void TearDown() override { CategoryService::resetCacheForTesting(); }

    std::unique_ptr<DailyExpenseBottomSheet> sheetOf(const char* currency, QList<Expense> expenses) {
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(currency)))});
        return std::make_unique<DailyExpenseBottomSheet>(*container, QDate(2025, 4, 16).startOfDay(), std::move(expenses), [] {});
    }
    static QStringList amountsOf(const DailyExpenseBottomSheet& sheet) {
        QStringList amounts;
        for (QWidget* row : sheet.rows()) amounts << row->findChild<QLabel*>(QStringLiteral("daily_expense_amount"))->text();
        return amounts;
    }

    std::unique_ptr<ProviderContainer> container;
};

TEST_F(DailyExpenseBottomSheetTest, TheTotalRoundsBudgetCountedAmountsWhileRowsDropTheFraction) {
    ScopedLanguage korean(AppLanguage::Korean);
    struct Case {
        const char* what;
        QList<Expense> expenses;
        const char* countLine;
        QStringList rows;
    };
    // Each amount is rounded before it is added: 1.6 and 2.6 become 2 + 3 = 5, while rounding
    // their sum of 4.2 would give 4. The rows cut the fraction off instead and show 1 and 2.
    // Excluded expenses keep their row and their place in the count but add nothing to the total.
    const Case cases[] = {
        {"all excluded", {dailyExpense(3000, "food", true), dailyExpense(4500.7, "food", true)}, "2건 · 0원", {"3,000원", "4,500원"}},
        {"fractions", {dailyExpense(1.6), dailyExpense(2.6)}, "2건 · 5원", {"1원", "2원"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sheet = sheetOf("KRW", c.expenses);
        EXPECT_EQ(sheet->countLabel()->text(), QString::fromUtf8(c.countLine));
        EXPECT_EQ(amountsOf(*sheet), c.rows);
        // A total of zero does not bring the celebration; that takes a day without any expenses.
        EXPECT_EQ(sheet->celebration(), nullptr);
    }
}

TEST_F(DailyExpenseBottomSheetTest, TheDateFollowsTheCurrencyAndTheCountLineTheInterface) {
    struct Case {
        AppLanguage language;
        const char* currency;
        const char* date;
        const char* countLine;
    };
    // The currency decides the format of the date and of the money, the interface language only
    // the counting word. So a Korean interface with JPY shows a Japanese date, and a Japanese one
    // with USD an English date.
    const Case cases[] = {
        {AppLanguage::Korean, "JPY", "4月16日(水)", "1건 · 1,200円"},
        {AppLanguage::Korean, "KRW", "4월 16일 (수)", "1건 · 1,200원"},
        {AppLanguage::English, "USD", "Apr 16 (Wed)", "1 items · $1,200"},
        {AppLanguage::Japanese, "USD", "Apr 16 (Wed)", "1件 · $1,200"},
    };
    for (const Case& c : cases) {
        ScopedLanguage language(c.language);
        auto sheet = sheetOf(c.currency, {dailyExpense(1200)});
        EXPECT_EQ(sheet->dateLabel()->text(), QString::fromUtf8(c.date));
        EXPECT_EQ(sheet->countLabel()->text(), QString::fromUtf8(c.countLine));
    }
}

TEST_F(DailyExpenseBottomSheetTest, ALongListStopsAtFortyPercentOfTheWindowAndScrolls) {
    QList<Expense> many;
    for (int i = 0; i < 30; ++i) many << dailyExpense(1000 + i);
    auto sheet = sheetOf("KRW", many);
    // Replaces the real screen height, so the limit is 40 % of 1000 = 400 on any display.
    sheet->setScreenHeight(1000);
    sheet->resize(560, sheet->sizeHint().height());
    sheet->show();
    EXPECT_EQ(sheet->list()->height(), 400);
    // A scroll range above zero proves that the rows beyond the limit can be reached and are not
    // just cut off.
    EXPECT_GT(sheet->list()->verticalScrollBar()->maximum(), 0);

    // A short list is as tall as its rows.
    auto few = sheetOf("KRW", {dailyExpense(1000), dailyExpense(2000)});
    few->setScreenHeight(1000);
    few->show();
    EXPECT_LT(few->list()->height(), 400);
    EXPECT_EQ(few->list()->verticalScrollBar()->maximum(), 0);

    // No expenses: the celebration and no list.
    ScopedLanguage english(AppLanguage::English);
    auto none = sheetOf("KRW", {});
    // The list is not hidden but absent, so code that calls list() has to expect null on an empty
    // day.
    EXPECT_EQ(none->list(), nullptr);
    ASSERT_NE(none->celebration(), nullptr);
    EXPECT_EQ(none->countLabel()->text(), QStringLiteral("0 items · 0원"));
}

TEST_F(DailyExpenseBottomSheetTest, AnUnknownCategoryShowsTheFallbackNameAndIcon) {
    // `gone` is not in the cache. The second row has a known category and shows that the fallback
    // stays with the row that needs it.
    auto sheet = sheetOf("KRW", {dailyExpense(1000, QStringLiteral("gone")), dailyExpense(1000)});
    const QList<QWidget*> rows = sheet->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("daily_expense_category"))->text(), QStringLiteral("기타"));
    EXPECT_EQ(rows[0]->findChild<CategoryIcon*>()->resolvedIconName(), QStringLiteral("more_horiz"));
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("daily_expense_category"))->text(), QStringLiteral("식비"));
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("daily_expense_time"))->text(), QStringLiteral("12:05"));
}

TEST_F(DailyExpenseBottomSheetTest, TheCloseButtonClosesTheSheetThenTellsTheHost) {
    // Set up here and not through sheetOf, because the function under test makes its own sheet and
    // takes only the container.
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW")))});
    QWidget host;
    host.resize(900, 700);
    host.show();
    // `order` and `done` are declared before the task, so they outlive the coroutine that writes
    // to them.
    QStringList order;
    bool done = false;
    auto shown = showAndNote(&host, container.get(), {dailyExpense(1000)}, &order, &done);
    // Looked up without running any events, so the dialog has to be open before the coroutine
    // first waits.
    auto* close = host.findChild<QToolButton*>(QStringLiteral("daily_expense_close"));
    ASSERT_NE(close, nullptr);
    QDialog* dialog = host.findChild<QDialog*>(QStringLiteral("dailyExpenseSheetDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Both are top-level windows with geometry in screen coordinates, so the two bottoms can be
    // compared: the sheet sits on the lower edge of its host.
    EXPECT_EQ(dialog->geometry().bottom(), host.geometry().bottom());
    close->click();
    // `done` is set last in the coroutine, so both notes are in `order` once it is true.
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("host told"), QStringLiteral("closed")}));
}

}  // namespace
}  // namespace quillet::test
