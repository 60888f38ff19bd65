/*
 * Opens the desktop search page from a route string over a fake ledger source and checks its
 * summary, filter chips, empty states and entry type sheet, then saves pictures of it in three
 * languages. Tests change the filters through the page's controller and read the result from child
 * widgets found by object name. Loading and repainting happen on the event loop, so events are
 * pumped between a change and its check. Sheets block while open, so their checks are queued on a
 * timer before the sheet is opened.
 */
#include "fake_ledger_search_source.h"

#include "core/router/desktop_router.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "support/temp_dir.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense_search/presentation/desktop/expense_search_screen.h"
#include "features/expense_search/presentation/desktop/expense_search_sheets.h"
#include "features/expense_search/presentation/expense_search_controller.h"
#include "features/expense_search/presentation/expense_search_results_model.h"
#include "platform/clock/fake_clock.h"
#include "services/category_service.h"
#include "support/await_task.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Builds a plain expense; the date is kept as milliseconds since the epoch, so the local time
// passed in decides the day it is grouped under.
Expense searchExpenseOn(qint64 id, const QDateTime& when, double amount, const QString& store, const QString& category = "food") {
    Expense e;
    e.id = id;
    e.date = when.toMSecsSinceEpoch();
    e.amount = amount;
    e.store = store;
    e.categoryId = category;
    return e;
}

// Holds one small ledger for the tests. Members are built in the order they are declared and
// destroyed in reverse, so the container goes before the clock, the source and the preferences
// folder it works with. The constructor body fills the source after the container exists, which
// works because the override reads source when the provider runs.
class ExpenseSearchScreenTest : public ::testing::Test {
protected:
    ExpenseSearchScreenTest() {
        source->categories = {Category{.id = "food", .name = "Food", .emoji = "restaurant"},
                              Category{.id = "cafe", .name = "Cafe", .emoji = "local_cafe"}};
        source->incomeCategories = {IncomeCategory{.id = "salary", .name = "Salary"}};
        CategoryService::replaceCache(source->categories);
        // The same day as the fake clock and earlier than its 10:00: the two purchases fall at
        // 8:30 and 9:30.
        const QDateTime today(QDate(2024, 3, 15), QTime(8, 30));
        Expense excluded = searchExpenseOn(3, today.addDays(-1), 7000, "Parking", "food");
        excluded.isExcludedFromBudget = true;
        // 400 days back is 9 February 2023, far outside the current month.
        Expense instalment = searchExpenseOn(4, today.addDays(-400), 33333, "Laptop", "food");
        instalment.isInstallment = true;
        instalment.installmentMonths = 3;
        // The store name carries markup characters and the amount a fraction, so the page is fed a
        // name and a number that are easy to render wrongly.
        instalment.installmentCurrent = 2;
        source->expenses = {searchExpenseOn(1, today, 4500.7, "Coffee <b>bean</b>", "cafe"), searchExpenseOn(2, today.addSecs(3600), 12000, "Mart"),
                            excluded, instalment};
        Income salary;
        salary.id = "i1";
        salary.amount = 3000000;
        salary.categoryId = "salary";
        salary.source = "Company";
        salary.date = today.addDays(-1).toMSecsSinceEpoch();
        source->incomes = {salary};
    }

    std::unique_ptr<ExpenseSearchScreen> open(const QString& location) {
        auto screen = std::make_unique<ExpenseSearchScreen>(container, DesktopRouter().resolve(location).arguments);
        screen->resize(900, 720);
        screen->show();
        // The source answers through a coroutine, so the page is still without results when show()
        // returns. The rounds are a fixed number, not a wait for a condition: a load that takes
        // more turns of the event loop needs more rounds here.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        return screen;
    }
    // The body runs before the members are destroyed, and it clears the static cache so the next
    // test starts without these categories.
    ~ExpenseSearchScreenTest() override { CategoryService::resetCacheForTesting(); }

    // Returns null when no child has that name; the tests use this to check that a button is
    // absent.
    template <typename W>
    static W* child(QWidget& screen, const char* name) {
        return screen.findChild<W*>(QString::fromLatin1(name));
    }

    FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    std::shared_ptr<FakeLedgerSearchSource> source = std::make_shared<FakeLedgerSearchSource>();
    TempDir folder;
    // Preferences live in a temporary folder, so a saved setting such as the currency does not
    // reach another test. The folder is declared above because its path is needed while this
    // member is built.
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
                                     std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")))),
                                 ledgerSearchSourceProvider.overrideWith(
        [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<LedgerSearchSource>> {
            std::shared_ptr<LedgerSearchSource> given = source;
            co_return given;
        })}};
};

TEST_F(ExpenseSearchScreenTest, ShowsDayGroupsSummaryAndChips) {
    // The expected texts below are Korean, so the language has to stay set until the last of them
    // is compared.
    ScopedLanguage korean(AppLanguage::Korean);
    const auto screen = open("/expense/search?types=all");
    ExpenseSearchResultsModel* model = screen->resultsModel();
    ASSERT_GT(model->rowCount(), 0);
    EXPECT_EQ(model->entryAt(0).kind, ExpenseSearchResultsModel::Kind::dayHeader);
    EXPECT_EQ(child<QLabel>(*screen, "summaryCount")->text(), "총 4건");
    EXPECT_EQ(child<QLabel>(*screen, "summaryExcluded")->text(), "(지출제외 1건)");
    EXPECT_EQ(child<QPushButton>(*screen, "chipEntryTypes")->text(), "지출·수입");
    EXPECT_EQ(child<QPushButton>(*screen, "chipCategory")->text(), "카테고리");
    // The route's types=all does not count as a filter to undo: the reset button is missing until
    // something is narrowed below.
    EXPECT_EQ(child<QPushButton>(*screen, "searchReset"), nullptr);

    // Of food and cafe only food stays selected, and salary is untouched, so the chip counts 1 + 1
    // = 2.
    screen->controller().setExpenseCategorySelected("cafe", false);
    screen->controller().setCustomRange(QDate(2024, 3, 1), QDate(2024, 3, 5));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(child<QPushButton>(*screen, "chipPeriod")->text(), "3/1~3/5");
    EXPECT_EQ(child<QPushButton>(*screen, "chipCategory")->text(), "2개");  // one expense, one income category
    EXPECT_NE(child<QPushButton>(*screen, "searchReset"), nullptr);
}

TEST_F(ExpenseSearchScreenTest, EmptyStatesTellWhatIsMissing) {
    ScopedLanguage english(AppLanguage::English);
    // The salary stays in the source, yet the page opened without types=all still reports no
    // results.
    source->expenses.clear();
    const auto screen = open("/expense/search");
    EXPECT_EQ(child<QLabel>(*screen, "searchEmptyTitle")->text(), "No results found");
    // With everything selected, the toggle clears the selection, and the message has to name that
    // cause instead of a search that found nothing.
    screen->controller().toggleAllCategories();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>(*screen, "searchEmptyTitle")->text(), "No categories selected");
}

TEST_F(ExpenseSearchScreenTest, TheEntryTypeSheetKeepsOneTypeTicked) {
    const auto screen = open("/expense/search?types=all");
    bool checked = false;
    // Queued before the sheet opens, because openEntryTypeSheet() does not return until the sheet
    // closes; the timer fires inside the sheet's own event loop. A failed ASSERT leaves just this
    // lambda, so the flag shows whether it ran to its end.
    QTimer::singleShot(0, [&] {
        QWidget* sheet = QApplication::activeModalWidget();
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QCheckBox*>("entryTypeIncome")->setChecked(false);
        EXPECT_TRUE(screen->controller().incomeResults().isEmpty());  // gone before the new search ends
        QCoreApplication::processEvents();
        // Looked up again after the events have run, in case the sheet rebuilt its boxes for the
        // new state.
        QCheckBox* expense = sheet->findChild<QCheckBox*>("entryTypeExpense");
        ASSERT_NE(expense, nullptr);
        EXPECT_TRUE(expense->isChecked());
        // The last ticked type is locked, so the set of types cannot become empty.
        EXPECT_FALSE(expense->isEnabled());
        checked = true;
        // Closing the sheet lets openEntryTypeSheet() return. Rejecting does not undo the change:
        // a tick is applied at once, and the controller still holds expense alone afterwards.
        static_cast<QDialog*>(sheet)->reject();
    });
    screen->openEntryTypeSheet();
    EXPECT_TRUE(checked);
    EXPECT_EQ(screen->controller().entryTypes(), std::set<SearchEntryType>{SearchEntryType::expense});
}

// The page, with one of its sheets and the range picker open over it, in the
// three languages. In Japanese and English no Korean is painted but the
// user's own names.
TEST_F(ExpenseSearchScreenTest, Screenshots) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/expense_search"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Expense snack = searchExpenseOn(5, QDateTime(QDate(2024, 3, 12), QTime(15, 0)), 2500, QStringLiteral("편의점"), "snack");
    snack.memo = QStringLiteral("과자");
    source->expenses.append(snack);
    source->categories.append(Category{.id = "snack", .name = QStringLiteral("간식"), .emoji = "cookie"});
    // The constructor filled the cache before the snack category was added, so it has to be
    // replaced.
    CategoryService::replaceCache(source->categories);
    const QStringList userData{QStringLiteral("편의점"), QStringLiteral("과자"), QStringLiteral("간식")};
    // Paired by position with the screenshot languages: the order must match, and a fourth
    // language would need a fourth currency.
    const char* const currencies[] = {"KRW", "JPY", "USD"};
    int index = 0;
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        // The won, the yen and the dollar, as a user of each language would keep.
        ASSERT_TRUE(saveCurrencySelection(*container.read(sharedPreferencesProvider), QString::fromLatin1(currencies[index++]))
                        .isSuccess());
        // Saving writes the preferences only; invalidating makes the page opened next work out its
        // currency again.
        container.invalidate(currencyConfigProvider);
        // True for Japanese and English, where Korean may come from the user's data alone; false
        // for Korean itself.
        const bool ownLanguage = language != AppLanguage::Korean;
        const auto screen = open("/expense/search?types=all&autoFocus=false");
        ASSERT_TRUE(screen->grab().save(QStringLiteral("%1/results_%2.png").arg(folder, QString::fromLatin1(code))));
        // Compared with an empty list rather than tested for emptiness, so a failure prints the
        // stray texts.
        if (ownLanguage) EXPECT_EQ(koreanOutsideUserData(*screen, userData), QStringList()) << code;
        screen->controller().chooseSort(search::SortOption::amount);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        ASSERT_TRUE(screen->grab().save(QStringLiteral("%1/flat_%2.png").arg(folder, QString::fromLatin1(code))));
        if (ownLanguage) EXPECT_EQ(koreanOutsideUserData(*screen, userData), QStringList()) << code;
        // The sheet is a window of its own and is not part of the page's grab, so the two are put
        // together by hand: the page is dimmed, then the sheet is drawn centred on the bottom
        // edge. On a page 900 wide, a sheet 500 wide starts at x = 200.
        QTimer::singleShot(0, [&] {
            QWidget* sheet = QApplication::activeModalWidget();
            ASSERT_NE(sheet, nullptr);
            QCoreApplication::processEvents();
            QImage page = screen->grab().toImage();
            const QPixmap sheetImage = sheet->grab();
            QPainter painter(&page);
            painter.fillRect(page.rect(), QColor(0, 0, 0, 90));
            painter.drawPixmap((page.width() - sheetImage.width()) / 2, page.height() - sheetImage.height(), sheetImage);
            painter.end();
            EXPECT_TRUE(page.save(QStringLiteral("%1/category_sheet_%2.png").arg(folder, QString::fromLatin1(code))));
            if (ownLanguage) EXPECT_EQ(koreanOutsideUserData(*sheet, userData), QStringList()) << code;
            static_cast<QDialog*>(sheet)->reject();
        });
        screen->openCategorySheet();
        // Queued only after the category sheet has closed; queued earlier, it would fire in that
        // sheet's event loop and find the wrong window.
        QTimer::singleShot(0, [&] {
            QWidget* picker = QApplication::activeModalWidget();
            ASSERT_NE(picker, nullptr);
            QCoreApplication::processEvents();
            EXPECT_TRUE(picker->grab().save(QStringLiteral("%1/range_picker_%2.png").arg(folder, QString::fromLatin1(code))));
            // The Korean run is the control: it proves that the scan does see the picker's painted
            // text, so an empty list in the other languages means something.
            const QStringList korean = koreanOutsideUserData(*picker, userData);
            if (ownLanguage) EXPECT_EQ(korean, QStringList()) << code;
            else EXPECT_FALSE(korean.isEmpty());  // its month names and buttons
            static_cast<QDialog*>(picker)->reject();
        });
        // A rejected picker yields no range.
        EXPECT_FALSE(expense_search_sheets::pickDateRange(screen.get(), QDate(2024, 3, 1), QDate(2024, 3, 5), QDate(2024, 3, 15)));
    }
}

}  // namespace
}  // namespace quillet::test
