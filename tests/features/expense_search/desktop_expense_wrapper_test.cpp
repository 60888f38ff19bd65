/*
 * Drives the desktop expense tab and its panels as real widgets on in-memory data, and checks
 * label and total helpers directly. The fixture puts its fakes into a ProviderContainer through
 * overrides and sets the clock to 14 December 2026, 10:00, from which the expected periods, months
 * and export name follow. A typical test opens the tab, changes a fake or clicks a child found by
 * its object name, pumps the event loop, then reads the widgets or what the fakes recorded.
 * Nothing reaches the widgets until events are processed, so each check has to come after a settle
 * or a wait. Labels depend on the interface language, so tests comparing translated text hold a
 * ScopedLanguage.
 */
#include "fake_ledger_search_source.h"
#include "in_memory_income_repository.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense_search/presentation/desktop/desktop_expense_wrapper.h"
#include "features/dashboard/domain/selected_month_provider.h"
#include "features/expense_search/presentation/desktop/expense_tab_filter_panel.h"
#include "features/expense_search/presentation/desktop/expense_tab_income_panel.h"
#include "features/expense_search/presentation/desktop/expense_tab_income_row_delegate.h"
#include "features/expense_search/presentation/desktop/expense_tab_month_selector.h"
#include "features/expense_search/presentation/expense_tab_income_rows_model.h"
#include "features/expense/presentation/widgets/ledger_month_list_view.h"
#include "features/income/data/income_repository_provider.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"
#include "features/expense_search/presentation/desktop/expense_tab_result_panel.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/expense_search/presentation/expense_tab_rows_model.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "platform/clock/fake_clock.h"
#include "services/category_service.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/await_task.h"
#include "support/file_bytes.h"
#include "support/held_thread_pool.h"
#include "support/qt_printers.h"
#include "support/painted_texts.h"
#include "support/ready_shared_access.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_message.h"
#include "support/recorded_analytics.h"
#include "platform/xlsx/xlsx_reader.h"

#include <QDir>
#include <QFile>

#include <QAbstractButton>
#include <QApplication>
#include <QToolButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The date goes through toMSecsSinceEpoch from a local QDateTime, so the day read back is the same
// in whichever time zone the tests run. The fields not set here keep their defaults, so the
// expense is counted in the budget and is not an instalment.
Expense expenseOn(qint64 id, const QDateTime& when, double amount, const QString& store, const QString& category = "food") {
    Expense e;
    e.id = id;
    e.date = when.toMSecsSinceEpoch();
    e.amount = amount;
    e.store = store;
    e.categoryId = category;
    return e;
}

// The weekday and the order of an earlier year's date follow the language.
TEST(ExpenseTabRows, DateLabelByYearWidthAndLanguage) {
    const QDate fifthOfMarch(2026, 3, 5);
    const struct {
        AppLanguage language;
        const char* thisYear;
        const char* otherYear;
        const char* otherYearCompact;
    } cases[] = {{AppLanguage::Korean, "3/5 (목)", "26.3.5 (목)", "26.3.5"},
                 {AppLanguage::Japanese, "3/5 (木)", "26/3/5 (木)", "26/3/5"},
                 {AppLanguage::English, "3/5 (Thu)", "Thu 3/5/26", "3/5/26"}};
    for (const auto& c : cases) {
        ScopedLanguage scoped(c.language);
        // With today in 2026 the year is left out and the compact flag makes no difference: both
        // calls give "3/5 (Thu)" in English. With today on 1 January 2027 the same date gains its
        // year, and there the compact form drops the weekday, giving "3/5/26" for "Thu 3/5/26".
        EXPECT_EQ(expenseTabDateLabel(fifthOfMarch, QDate(2026, 12, 1), false), QString::fromUtf8(c.thisYear));
        EXPECT_EQ(expenseTabDateLabel(fifthOfMarch, QDate(2026, 12, 1), true), QString::fromUtf8(c.thisYear));
        EXPECT_EQ(expenseTabDateLabel(fifthOfMarch, QDate(2027, 1, 1), false), QString::fromUtf8(c.otherYear));
        EXPECT_EQ(expenseTabDateLabel(fifthOfMarch, QDate(2027, 1, 1), true), QString::fromUtf8(c.otherYearCompact));
    }
}

TEST(ExpenseTabRows, TotalLeavesOutExcludedRowsAndBadgesDefaultToOne) {
    Expense kept = expenseOn(1, QDateTime::currentDateTime(), 10000.9, "A");
    Expense excluded = expenseOn(2, QDateTime::currentDateTime(), 5000, "B");
    excluded.isExcludedFromBudget = true;
    // Only the first row counts, and its fraction is cut off: 10000.9 gives 10000, where rounding
    // would give 10001.
    EXPECT_EQ(expenseTabTotal({ExpenseBrief::of(kept), ExpenseBrief::of(excluded)}), 10000);
    Expense instalment = kept;
    instalment.isInstallment = true;
    // Neither the current instalment nor the number of months is set yet, so both fall back to 1.
    EXPECT_EQ(expenseTabInstallmentBadge(instalment), "💳 1/1");
    instalment.installmentCurrent = 3;
    instalment.installmentMonths = 12;
    EXPECT_EQ(expenseTabInstallmentBadge(instalment), "💳 3/12");
    // An empty badge is how an expense that is not an instalment shows none.
    EXPECT_EQ(expenseTabInstallmentBadge(kept), "");
}

// One method in use and one with a deletion time. The deleted one stays in the resolver, so older
// expenses can still be named by it and the filter panel can list it with a "(Deleted)" mark.
PaymentMethodResolver methodsWithADeletedOne() {
    PaymentMethodEntity card{.id = "card", .name = "Card"};
    PaymentMethodEntity old{.id = "old", .name = "Old card"};
    old.deletedAt = Instant::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    return PaymentMethodResolver({card, old});
}

// A shared ledger's months in memory; it records the months asked for.
class FakeSharedMonthStore : public LedgerMonthStore {
public:
    QList<QDateTime> loadedMonths;
    // The moment is noted before the answer is built, so loadedMonths keeps the order of the
    // requests. The one expense is dated two days after the given moment at 19:00: asked for 1
    // December 2025, it falls on 3 December, still inside that month.
    QCoro::Task<Result<LedgerMonthData>> loadMonth(QDateTime anyMoment) override {
        loadedMonths.append(anyMoment);
        Expense e;
        e.id = 7;
        e.store = QStringLiteral("Shared dinner");
        e.amount = 42000;
        e.date = QDateTime(anyMoment.date().addDays(2), QTime(19, 0)).toMSecsSinceEpoch();
        LedgerMonthData data;
        data.items = {std::make_shared<PersonalLedgerExpenseItem>(e, QString(), QString())};
        co_return Success<LedgerMonthData>{data};
    }
    // Both deletes report success and change nothing, so a later loadMonth still returns the
    // dinner.
    QCoro::Task<Result<void>> deleteExpense(LedgerExpenseItemPtr) override { co_return Success<void>{}; }
    QCoro::Task<Result<int>> deleteInstallmentSeries(LedgerExpenseItemPtr) override { co_return Success<int>{1}; }
    LedgerRoute addRoute(const QDateTime&) const override { return {QStringLiteral("/expense/add"), {}}; }
    QString editRoute(const LedgerExpenseItem&) const override { return QStringLiteral("/expense/7"); }
};

// Answers the save dialog with a fixed path (empty: cancelled).
class AnsweringFileDialogs : public FileDialogs {
public:
    QString answer;
    QString askedName;
    QString openFile(QWidget*, const QString&, const QStringList&) override { return {}; }
    // Keeps the proposed name before answering, even when the answer is a cancel. An askedName
    // that is still empty therefore proves that the save dialog was not reached.
    QString saveFile(QWidget*, const QString&, const QString& proposedName, const QStringList&) override {
        askedName = proposedName;
        return answer;
    }
};

// Holds the fakes and the container shared by the tab tests. GoogleTest builds a new fixture for
// each test, so changes to the fakes do not carry over; the category cache is static and has to be
// reset by hand.
class DesktopExpenseWrapperTest : public ::testing::Test {
protected:
    // Seeds three expenses in the clock's own month, so the default period finds them all. Their
    // budget total is 10000 + 3000 = 13000, because the parking expense of 5000 is excluded. The
    // same categories go to the search source and to the CategoryService cache, which have to
    // agree on ids and names.
    DesktopExpenseWrapperTest() {
        source->categories = {Category{.id = "food", .name = "Food", .emoji = "restaurant"},
                              Category{.id = "cafe", .name = "Cafe", .emoji = "local_cafe"}};
        CategoryService::replaceCache(source->categories);
        Expense excluded = expenseOn(2, QDateTime(QDate(2026, 12, 3), QTime(9, 0)), 5000, "Parking");
        excluded.isExcludedFromBudget = true;
        source->expenses = {expenseOn(1, QDateTime(QDate(2026, 12, 2), QTime(9, 0)), 10000, "Mart"), excluded,
                            expenseOn(3, QDateTime(QDate(2026, 12, 4), QTime(9, 0)), 3000, "Cafe", "cafe")};
    }
    // The cache outlives the fixture, so without this the next test would start with these
    // categories.
    ~DesktopExpenseWrapperTest() override { CategoryService::resetCacheForTesting(); }

    // Returns the tab after its first search has been given time to finish. The caller owns it,
    // and being a local of the test body it is destroyed before the container that it refers to.
    std::unique_ptr<DesktopExpenseWrapper> open(int width = 1100) {
        auto tab = std::make_unique<DesktopExpenseWrapper>(container);
        tab->resize(width, 720);
        tab->show();
        settle();
        return tab;
    }
    // Runs a fixed five passes, because handling one event often queues the next, as when a
    // coroutine resumes and then updates a widget. It does not wait for events that have yet to
    // arrive, so work on another thread needs processEventsUntil with a condition.
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // Searches all descendants by object name and returns null when there is none of that type.
    // Several tests use the null to check that a control has been taken away and not merely
    // hidden.
    template <typename W>
    static W* child(QWidget& in, const QString& name) {
        return in.findChild<W*>(name);
    }
    // The dialog that is open now (an answered one may linger until deleted).
    static DeleteConfirmDialog* waitForDialog(QWidget& in) {
        // Stays null when no dialog becomes visible before the wait gives up, so callers assert on
        // the result before using it. The visibility test matters when a dialog is opened twice in
        // one test, since the first may still be among the children.
        DeleteConfirmDialog* dialog = nullptr;
        processEventsUntil([&] {
            for (DeleteConfirmDialog* open : in.findChildren<DeleteConfirmDialog*>())
                if (open->isVisible()) dialog = open;
            return dialog != nullptr;
        });
        return dialog;
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    std::shared_ptr<FakeLedgerSearchSource> source = std::make_shared<FakeLedgerSearchSource>();
    // Holds the preferences file and the exported workbooks, so a test touches no real user
    // settings.
    TempDir folder;
    std::shared_ptr<AnsweringFileDialogs> dialogs = std::make_shared<AnsweringFileDialogs>();
    std::shared_ptr<InMemoryIncomeRepository> incomes = std::make_shared<InMemoryIncomeRepository>();
    std::shared_ptr<FakeSharedMonthStore> sharedMonths = std::make_shared<FakeSharedMonthStore>();
    // Declared last on purpose: members are built in order and destroyed in reverse. The overrides
    // use folder, source, dialogs, incomes and sharedMonths, which must exist before the container
    // and outlive it. Moving it above any of them would hand over members that are not yet built.
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
                                     std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")))),
                                 ledgerSearchSourceProvider.overrideWith(
                                     [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<LedgerSearchSource>> {
                                         // Shares the fixture's object and does not copy its
                                         // contents, so a change a test makes to source later is
                                         // seen by the next search.
                                         std::shared_ptr<LedgerSearchSource> given = source;
                                         co_return given;
                                     }),
                                 personalPaymentMethodResolverProvider.overrideWithValue(methodsWithADeletedOne()),
                                 fileDialogsProvider.overrideWithValue(dialogs),
                                 incomeRepositoryProvider.overrideWithValue(incomes),
                                 sharedLedgerAccessProvider.overrideWithValue(
                                     // The account's stored choice is the second ledger.
                                     test::readyAccess({QStringLiteral("g1"), QStringLiteral("g2")}, QStringLiteral("g2"))),
                                 ledgerMonthStoreProvider.overrideWith(
                                     [this](Ref&, const LedgerRef&) -> std::shared_ptr<LedgerMonthStore> { return sharedMonths; })}};
};

// The count takes in every row found, the excluded one too, while the total leaves that one out: 3
// rows, but 13000 and not 18000.
TEST_F(DesktopExpenseWrapperTest, ShowsTheFoundRowsWithCountAndBudgetTotal) {
    ScopedLanguage korean(AppLanguage::Korean);
    const auto tab = open();
    ExpenseTabResultPanel& panel = *tab->resultPanel();
    EXPECT_EQ(panel.rowsModel()->rowCount(), 3);
    EXPECT_EQ(child<QLabel>(panel, "expense_tab_count")->text(), "3건");
    EXPECT_EQ(child<QLabel>(panel, "expense_tab_total")->text(), container.read(currencyFormatterProvider)->format(13000));
    EXPECT_TRUE(child<QAbstractButton>(panel, "expense_tab_export")->isEnabled());

    source->expenses.clear();
    // Runs the search again on the emptied source. With no rows there is nothing to select or
    // export, so both buttons must be disabled and the empty text shown.
    tab->controller().searchNow();
    settle();
    EXPECT_TRUE(child<QLabel>(panel, "expense_tab_empty")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>(panel, "expense_tab_select")->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(panel, "expense_tab_export")->isEnabled());
}

// Checks both sides of the limit: 559 pixels is compact and 560 is not. The controller is declared
// before the panel so that it outlives it.
TEST_F(DesktopExpenseWrapperTest, ThePanelTurnsCompactBelow560) {
    ExpenseTabController controller(container, [](qint64) -> Result<void> { return Success<void>{}; });
    ExpenseTabResultPanel panel(container, controller);
    panel.resize(559, 500);
    panel.show();
    settle();
    EXPECT_TRUE(panel.isCompact());
    panel.resize(560, 500);
    settle();
    EXPECT_FALSE(panel.isCompact());
}

TEST_F(DesktopExpenseWrapperTest, DeletingTheSelectionAsksFirstAndReportsFailures) {
    ScopedLanguage english(AppLanguage::English);
    QList<qint64> deleted;
    // Stands in for the delete of a single expense. The id is noted before the failure for id 2 is
    // returned, so deleted lists the attempts and not the successes.
    ExpenseTabController controller(container, [&](qint64 id) -> Result<void> {
        deleted.append(id);
        if (id == 2) return Failure(QStringLiteral("locked"));
        return Success<void>{};
    });
    ExpenseTabResultPanel panel(container, controller);
    panel.resize(900, 600);
    panel.show();
    // The controller is made by hand here, so the test starts it itself. The search has to finish
    // before toggleAll, which selects from the rows found.
    controller.start();
    settle();
    child<QAbstractButton>(panel, "expense_tab_select")->click();
    controller.toggleAll();
    settle();
    child<QAbstractButton>(panel, "expense_tab_delete_selected")->click();
    DeleteConfirmDialog* dialog = waitForDialog(panel);
    ASSERT_TRUE(dialog);
    // Declining must leave everything as it was: no delete attempted, selection mode still on and
    // the three ids still selected, so that the user can try again.
    dialog->reject();
    settle();
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_TRUE(controller.isSelectionMode());
    EXPECT_EQ(controller.selectedIds().size(), 3);

    child<QAbstractButton>(panel, "expense_tab_delete_selected")->click();
    dialog = waitForDialog(panel);
    ASSERT_TRUE(dialog);
    const auto buttons = dialog->findChildren<QAbstractButton*>();
    QAbstractButton* confirm = nullptr;
    // The confirm button is found by its English label, which carries the number selected.
    for (QAbstractButton* button : buttons)
        if (button->text() == "Delete 3") confirm = button;
    ASSERT_TRUE(confirm);
    confirm->click();
    settle();
    // The failure of id 2 does not stop the run: all three are attempted, and id 3 is still
    // deleted. The selection is cleared and its mode ended even though one expense remains, and
    // the message counts both outcomes.
    EXPECT_EQ(deleted.size(), 3);
    EXPECT_TRUE(controller.selectedIds().isEmpty());
    EXPECT_FALSE(controller.isSelectionMode());
    auto* snack = panel.window()->findChild<SnackMessage*>();
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->text(), "2 deleted, 1 failed");
}

TEST_F(DesktopExpenseWrapperTest, TheFilterPanelShowsPeriodsCategoriesAndMethods) {
    ScopedLanguage english(AppLanguage::English);
    const auto tab = open();
    ExpenseTabFilterPanel& filters = *tab->filterPanel();
    EXPECT_TRUE(child<QAbstractButton>(filters, "expense_tab_period_thisMonth")->isChecked());
    // With no category chosen the clear button does not exist at all. It appears once a category
    // is ticked.
    EXPECT_FALSE(child<QAbstractButton>(filters, "expense_tab_categories_clear"));
    EXPECT_EQ(child<QRadioButton>(filters, "expense_tab_method_old")->text(), "Old card (Deleted)");
    EXPECT_TRUE(child<QRadioButton>(filters, "expense_tab_method_all")->isChecked());

    child<QCheckBox>(filters, "expense_tab_category_cafe")->click();
    settle();
    EXPECT_TRUE(child<QAbstractButton>(filters, "expense_tab_categories_clear"));
    // Only the "Cafe" expense has the category cafe, so one of the three rows is left.
    EXPECT_EQ(tab->resultPanel()->rowsModel()->rowCount(), 1);

    std::pair<QDate, QDate> offered;
    // Replaces the dialog that would wait for a person. It checks the limits offered, from 2000 to
    // the end of the clock's year, keeps the proposed range for the checks below, and answers with
    // 3 to 15 March.
    filters.setRangePicker([&](QWidget*, const QDate& first, const QDate& last, const QDate& from, const QDate& to) {
        EXPECT_EQ(first, QDate(2000, 1, 1));
        EXPECT_EQ(last, QDate(2026, 12, 31));
        offered = {from, to};
        return std::optional<std::pair<QDate, QDate>>(std::make_pair(QDate(2026, 3, 3), QDate(2026, 3, 15)));
    });
    child<QAbstractButton>(filters, "expense_tab_period_custom")->click();
    settle();
    EXPECT_EQ(offered.first, QDate(2026, 11, 14));  // the last 30 days
    EXPECT_EQ(offered.second, QDate(2026, 12, 14));
    EXPECT_EQ(child<QLabel>(filters, "expense_tab_custom_range")->text(), "3/3 ~ 3/15");
    EXPECT_TRUE(child<QAbstractButton>(filters, "expense_tab_period_custom")->isChecked());

    // Choosing a fixed period must drop the custom range from the panel and from the controller
    // alike, or the old dates could still narrow the search.
    child<QAbstractButton>(filters, "expense_tab_period_lastMonth")->click();
    settle();
    EXPECT_FALSE(child<QLabel>(filters, "expense_tab_custom_range"));
    EXPECT_FALSE(tab->controller().customStart());

    filters.searchField()->setText("x");
    child<QAbstractButton>(filters, "expense_tab_reset")->click();
    settle();
    EXPECT_TRUE(filters.searchField()->text().isEmpty());
    EXPECT_TRUE(child<QAbstractButton>(filters, "expense_tab_period_thisMonth")->isChecked());
    // Three rows show that reset also dropped the cafe filter ticked earlier, which alone would
    // leave one.
    EXPECT_EQ(tab->resultPanel()->rowsModel()->rowCount(), 3);
}

TEST_F(DesktopExpenseWrapperTest, ExportWritesTheShownRowsThroughTheSaveDialog) {
    ScopedLanguage english(AppLanguage::English);
    // Created before the first export so that it can count the events of both runs, the cancelled
    // one and the saved one.
    RecordedAnalytics analytics;
    const auto tab = open();
    const QString path = folder.file(QStringLiteral("out.xlsx"));

    dialogs->answer.clear();  // cancelled: nothing written, nothing sent
    awaitTask(tab->exportToExcel());
    // The name is built from the fixture's clock, 14 December 2026 at 10:00:00. It was proposed
    // even though the dialog was then cancelled.
    EXPECT_EQ(dialogs->askedName, "expense_export_20261214_100000.xlsx");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(analytics.count("export_data"), 0);
    EXPECT_FALSE(tab->controller().isExporting());

    // Leaves "Mart" and "Parking". The export follows the filter and not the budget: the excluded
    // parking row is written too, and comes first because 3 December is later than 2 December.
    tab->controller().toggleCategory("food");
    settle();
    dialogs->answer = path;
    awaitTask(tab->exportToExcel());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const Result<XlsxWorkbook> workbook = XlsxReader::read(written.readAll());
    ASSERT_TRUE(workbook.isSuccess());
    ASSERT_EQ(workbook.value().sheets.size(), 1);
    EXPECT_EQ(workbook.value().sheets[0].name, "Expenses");
    ASSERT_EQ(workbook.value().sheets[0].rows.size(), 3);  // the header and the two shown rows
    EXPECT_EQ(workbook.value().sheets[0].rows[1].cell(3).text, "Parking");
    EXPECT_EQ(analytics.count("export_data"), 1);
    EXPECT_EQ(tab->window()->findChild<SnackMessage*>()->text(), "2 expense records saved.");
    // The flag must be cleared after a saved export as well as after a cancelled one, or the tab
    // would stay in its exporting state.
    EXPECT_FALSE(tab->controller().isExporting());
}

TEST(ExpenseTabIncomeRows, DateLabelInTheInterfaceLanguage) {
    const struct {
        AppLanguage language;
        const char* otherYear;
        const char* thisYear;
    } cases[] = {{AppLanguage::Korean, "25.3/5", "3/5 (목)"},
                 {AppLanguage::Japanese, "25/3/5", "3/5 (木)"},
                 {AppLanguage::English, "3/5/25", "3/5 (Thu)"}};
    for (const auto& c : cases) {
        ScopedLanguage scoped(c.language);
        EXPECT_EQ(incomeTabDateLabel(QDate(2025, 3, 5), QDate(2026, 1, 1)), QString::fromUtf8(c.otherYear));
        EXPECT_EQ(incomeTabDateLabel(QDate(2026, 3, 5), QDate(2026, 1, 1)), QString::fromUtf8(c.thisYear));
    }
    // The sum 1000.9 is rounded to 1001, unlike the expense total, which cuts the fraction off.
    EXPECT_EQ(incomeTabTotal({incomeOn("a", QDateTime(), 1000.5, "A"), incomeOn("b", QDateTime(), 0.4, "B")}), 1001);
}

// The workbook is written on a worker thread; Cancel beside its progress
// stops it before the save dialog, so nothing reaches the folder.
TEST_F(DesktopExpenseWrapperTest, ACancelledExportWritesNoFileAndTheNextOneSaves) {
    ScopedLanguage english(AppLanguage::English);
    RecordedAnalytics analytics;
    const auto tab = open();
    const QString path = folder.file(QStringLiteral("out.xlsx"));
    // A usable path is set from the start, so if the cancelled run did reach the dialog, a file
    // would appear and the test would fail.
    dialogs->answer = path;
    // Matches temporary names as well as the final one, so a half-written file left in the folder
    // is noticed too.
    const auto leftovers = [&] {
        return QDir(folder.path()).entryList({QStringLiteral("out.xlsx*"), QStringLiteral("*.tmp")}, QDir::Files);
    };

    bool finished = false;
    {
        test::HeldThreadPool held;  // the writing waits until Cancel is in
        // Starts the export without waiting for it, so that the test can click Cancel meanwhile.
        // The wrapper and the flag are passed as parameters and not captured: the lambda object is
        // gone at the end of this statement while its coroutine is still suspended, and captures
        // would dangle with it. The references point to tab and finished, which live until the
        // test ends.
        [](DesktopExpenseWrapper& wrapper, bool& done) -> QCoro::Task<> {
            co_await wrapper.exportToExcel();
            done = true;
        }(*tab, finished);
        // The progress row appears only once the export is under way. With the pool held, the
        // progress stays at 0%. The click must come before the end of this block, which lets the
        // worker go on.
        ASSERT_TRUE(processEventsUntil([&] { return child<QAbstractButton>(*tab->resultPanel(), "expense_tab_export_cancel"); }));
        EXPECT_EQ(child<QLabel>(*tab->resultPanel(), "expense_tab_export_progress")->text(), "Exporting... 0%");
        child<QAbstractButton>(*tab->resultPanel(), "expense_tab_export_cancel")->click();
    }
    ASSERT_TRUE(processEventsUntil([&] { return finished; }));
    EXPECT_TRUE(dialogs->askedName.isEmpty());  // never asked where to save
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(analytics.count("export_data"), 0);
    EXPECT_FALSE(tab->controller().isExporting());
    EXPECT_EQ(tab->window()->findChild<SnackMessage*>()->text(), "Export cancelled");
    EXPECT_TRUE(child<QAbstractButton>(*tab->resultPanel(), "expense_tab_export"));

    // The earlier cancel must not carry over: this run goes through to the dialog, writes a
    // readable workbook and leaves no temporary file beside it.
    awaitTask(tab->exportToExcel());
    EXPECT_EQ(leftovers(), QStringList{"out.xlsx"});
    EXPECT_TRUE(XlsxReader::read(test::bytesOf(path)).isSuccess());
    EXPECT_EQ(analytics.count("export_data"), 1);
}

TEST_F(DesktopExpenseWrapperTest, TheIncomeSegmentShowsOnlyForUsersWithIncomes) {
    ScopedLanguage english(AppLanguage::English);
    auto tab = open();
    EXPECT_FALSE(tab->segmentSwitch()->isVisible());
    EXPECT_TRUE(tab->ledgerChooser()->chip() != nullptr);  // shared access is ready

    const Income salary = incomeOn("salary", QDateTime(QDate(2026, 12, 10), QTime(9, 0)), 2500000, "Salary", "work");
    // Chosen for three edge cases: no name, a half unit in the amount, and a category id that is
    // not among the income categories.
    const Income gift = incomeOn("gift", QDateTime(QDate(2026, 12, 11), QTime(9, 0)), 30000.5, "", "missing");
    incomes->incomes = {salary, gift};
    // The repository and the search source are separate fakes, so both get the incomes. The
    // notification below makes the open tab read them again.
    source->incomes = {salary, gift};
    source->incomeCategories = {IncomeCategory{.id = "work", .name = "Wages"}};
    notifyExpenseDataChanged(container);
    settle();
    ASSERT_TRUE(tab->segmentSwitch()->isVisible());
    child<QAbstractButton>(*tab, "expense_tab_segment_income")->click();
    settle();
    ExpenseTabIncomePanel& panel = *tab->incomePanel();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_FALSE(tab->resultPanel()->isVisible());
    EXPECT_EQ(child<QLabel>(panel, "expense_tab_income_count")->text(), "2 items");
    // 2500000 + 30000.5 is 2530000.5, which rounds up to 2530001.
    EXPECT_EQ(child<QLabel>(panel, "expense_tab_income_total")->text(),
              "+" + container.read(currencyFormatterProvider)->format(2530001));
    ASSERT_EQ(panel.rowsModel()->rowCount(), 2);
    // The newest income comes first, so the gift of 11 December is row 0 and the salary of 10
    // December is row 1.
    EXPECT_EQ(panel.rowsModel()->incomeAt(0).id, "gift");
    EXPECT_EQ(panel.categoryName(salary), "Wages");
    EXPECT_EQ(panel.categoryName(gift), "Other");
    // The filter panel leaves out categories and methods on this segment.
    EXPECT_EQ(child<QWidget>(*tab->filterPanel(), "expense_tab_category_food"), nullptr);

    // The delete button asks first; cancelling keeps the income.
    QListView* rows = panel.rowsView();
    auto* delegate = static_cast<ExpenseTabIncomeRowDelegate*>(rows->itemDelegate());
    // The button is drawn by the delegate and is no child widget, so it cannot be found by name.
    // Its rectangle is worked out from the row's visual rectangle, which is in viewport
    // coordinates, and the click therefore goes to the viewport.
    auto clickDelete = [&](int row) {
        const QRect button = delegate->deleteButtonRect(rows->visualRect(rows->model()->index(row, 0)));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, button.center());
    };
    clickDelete(1);
    DeleteConfirmDialog* dialog = waitForDialog(*tab);
    ASSERT_TRUE(dialog);
    dialog->reject();
    settle();
    EXPECT_TRUE(incomes->removed.isEmpty());

    // Deleting the last income falls back to the Expense segment and hides the switch.
    incomes->incomes = {salary};
    // The gift is taken out of both fakes without a notification, so the panel still shows two
    // rows and row 1 is still the salary, now the last income stored.
    source->incomes = {salary};
    clickDelete(1);
    dialog = waitForDialog(*tab);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>("delete_confirm_title")->text(), "Delete Income");
    QAbstractButton* confirm = nullptr;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == "Delete") confirm = button;
    ASSERT_TRUE(confirm);
    confirm->click();
    settle();
    EXPECT_EQ(incomes->removed, QStringList{"salary"});
    EXPECT_FALSE(tab->segmentSwitch()->isVisible());
    EXPECT_FALSE(tab->controller().showIncome());
    EXPECT_TRUE(tab->resultPanel()->isVisible());
}

TEST_F(DesktopExpenseWrapperTest, ASharedLedgerShowsItsMonthListUnderTheMonthSelector) {
    ScopedLanguage korean(AppLanguage::Korean);
    auto tab = open();
    EXPECT_FALSE(tab->monthSelector()->isVisible());
    // Selection mode is turned on first so that the check below can show that choosing a shared
    // ledger ends it.
    tab->controller().toggleSelectionMode();
    tab->ledgerChooser()->choose("g2");
    settle();
    ASSERT_TRUE(tab->showsSharedView());
    EXPECT_FALSE(tab->controller().isSelectionMode());
    EXPECT_FALSE(tab->segmentSwitch()->isVisible());
    ExpenseTabMonthSelector& selector = *tab->monthSelector();
    ASSERT_TRUE(selector.isVisible());
    EXPECT_EQ(selector.monthLabel()->text(), "2026년 12월");
    // The chip leads back to the current month, so it is hidden while that month is shown.
    EXPECT_FALSE(selector.todayChip()->isVisible());
    // The gate creates the list some time after the ledger is chosen, so the test waits for it and
    // does not rely on settle.
    processEventsUntil([&] { return tab->sharedGate()->findChild<LedgerMonthListView*>() != nullptr; });
    auto* list = tab->sharedGate()->findChild<LedgerMonthListView*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->key().ledger(), LedgerRef::shared("g2"));

    // The month is the one the calendar tab shares; moving back crosses the year.
    container.setState(selectedMonthProvider, QDate(2026, 1, 1).startOfDay());
    settle();
    child<QAbstractButton>(selector, "expense_tab_previous_month")->click();
    settle();
    EXPECT_EQ(container.read(selectedMonthProvider), QDate(2025, 12, 1).startOfDay());
    EXPECT_EQ(selector.monthLabel()->text(), "2025년 12월");
    EXPECT_TRUE(selector.todayChip()->isVisible());
    // Looks the list up afresh on each pass, so it does not matter whether the view is kept or
    // rebuilt for the new month.
    processEventsUntil([&] {
        auto* shown = tab->sharedGate()->findChild<LedgerMonthListView*>();
        return shown && shown->key().month().date() == QDate(2025, 12, 1);
    });
    EXPECT_EQ(sharedMonths->loadedMonths.last().date(), QDate(2025, 12, 1));
    selector.todayChip()->click();
    settle();
    EXPECT_EQ(container.read(selectedMonthProvider), QDate(2026, 12, 1).startOfDay());

    // Counted just before going back, so the check below demands exactly one new search: none
    // would leave old rows, two would be wasted work. An empty choice stands for the personal
    // ledger.
    const size_t reads = source->expenseReads.size();
    tab->ledgerChooser()->choose({});
    settle();
    EXPECT_FALSE(tab->showsSharedView());
    EXPECT_EQ(source->expenseReads.size(), reads + 1);  // back to personal: searched again
}

TEST(ExpenseTabMonthSelector, MonthLabelByLanguage) {
    const QDate march(2026, 3, 1);
    const std::pair<AppLanguage, QString> cases[] = {
        {AppLanguage::Korean, "2026년 3월"}, {AppLanguage::Japanese, "2026年3月"}, {AppLanguage::English, "3/2026"}};
    for (const auto& [language, expected] : cases) {
        ScopedLanguage scoped(language);
        // No language pads the month with a zero, and English uses plain numbers, "3/2026",
        // without a month name.
        EXPECT_EQ(expenseTabMonthLabel(march), expected);
    }
}

TEST_F(DesktopExpenseWrapperTest, ARerunOfTheSameRowsKeepsTheScrollPosition) {
    // Spreads the dates over days 1 to 28, so all 120 stay in December and the default period
    // finds them with the fixture's three: 123 in all.
    for (int i = 0; i < 120; ++i)
        source->expenses.append(expenseOn(100 + i, QDateTime(QDate(2026, 12, 1 + i % 28), QTime(8, i % 60)), 1000 + i,
                                          QStringLiteral("Store %1").arg(i)));
    auto tab = open();
    QListView* rows = tab->resultPanel()->rowsView();
    ASSERT_EQ(tab->controller().expenseResults().size(), 123);  // the view is given them a page at a time
    rows->verticalScrollBar()->setValue(2000);
    settle();
    // Read back because the scroll bar limits a value to its own maximum, which may be below 2000
    // with only the first rows loaded. The position must be above 0, or the last check would pass
    // even if the list jumped to the top.
    const int position = rows->verticalScrollBar()->value();
    ASSERT_GT(position, 0);
    // Index 10 is the expense with id 107, after the three of the fixture. Only its memo changes,
    // so the search finds the same ids in the same order and the list has no reason to move.
    source->expenses[10].memo = QStringLiteral("edited in the side panel");
    notifyExpenseDataChanged(container);
    processEventsUntil([&] { return !tab->controller().isLoading(); });
    settle();
    EXPECT_EQ(rows->verticalScrollBar()->value(), position);
}

// The search view, the filter panel, the selection, an export under way, the
// incomes and an empty search in the three languages, so that a person can
// look at them under the build folder. In Japanese and English no Korean is
// painted but the user's own names.
TEST_F(DesktopExpenseWrapperTest, ScreenshotsOfTheSearchSelectionAndFiltersInEachLanguage) {
    const QString folderPath = QDir::current().absoluteFilePath(QStringLiteral("screenshots/expense_tab"));
    ASSERT_TRUE(QDir().mkpath(folderPath));
    // Instalment 2 of 3 with a memo and a payment method, so that one row shows all of these
    // parts.
    Expense instalment = expenseOn(4, QDateTime(QDate(2026, 12, 5), QTime(20, 15)), 33333, "Laptop");
    instalment.isInstallment = true;
    instalment.installmentMonths = 3;
    instalment.installmentCurrent = 2;
    instalment.memo = QStringLiteral("Work machine");
    instalment.paymentMethodId = QStringLiteral("card");
    // Dated in 2025, so it stays out of the default period and shows up only after all periods are
    // chosen. Its Korean store, memo and category are the user's own words in every language.
    Expense snack = expenseOn(5, QDateTime(QDate(2025, 11, 30), QTime(12, 5)), 4500, QStringLiteral("편의점"), "snack");
    snack.memo = QStringLiteral("삼각김밥");
    snack.isFixedExpense = true;
    source->expenses << instalment << snack;
    source->categories.append(Category{.id = "snack", .name = QStringLiteral("간식"), .emoji = "cookie"});
    // The constructor cached the shorter list, so the cache is filled again to know the new
    // category.
    CategoryService::replaceCache(source->categories);
    const Income pay = incomeOn("pay", QDateTime(QDate(2026, 12, 10), QTime(9, 0)), 2500000, QStringLiteral("회사"), "work");
    const Income gift = incomeOn("gift", QDateTime(QDate(2025, 12, 24), QTime(9, 0)), 50000, QString(), "missing");
    incomes->incomes = {pay, gift};
    source->incomes = {pay, gift};
    source->incomeCategories = {IncomeCategory{.id = "work", .name = QStringLiteral("월급")}};
    // Text that may stay Korean on a Japanese or English screen. A Korean name added to the data
    // above has to be listed here too, or the check takes it for an untranslated label.
    const QStringList userData{QStringLiteral("편의점"), QStringLiteral("삼각김밥"), QStringLiteral("간식"),
                               QStringLiteral("회사"), QStringLiteral("월급")};
    // Read by position alongside kScreenshotLanguages, so both must keep the same order, and a
    // further language there needs a further currency here.
    const char* const currencies[] = {"KRW", "JPY", "USD"};
    int index = 0;
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        const auto tab = open(1200);
        // The won, the yen and the dollar, as a user of each language would keep.
        ASSERT_TRUE(saveCurrencySelection(*container.read(sharedPreferencesProvider), QString::fromLatin1(currencies[index++]))
                        .isSuccess());
        // The currency setting was read from the preferences earlier and is kept by the container.
        // Invalidating it makes the next read pick up the code just saved.
        container.invalidate(currencyConfigProvider);
        tab->controller().toggleCategory("food");
        settle();
        QStringList korean;
        // Saves a picture named after the state and the language code, and collects the Korean
        // text painted outside the user's data. Outside Korean that list must be empty. It is
        // gathered in Korean as well, to prove at the end of each round that the search can find
        // such text.
        auto check = [&](QWidget& shown, const char* state) {
            EXPECT_TRUE(shown.grab().save(folderPath + QStringLiteral("/%1_%2.png").arg(QString::fromLatin1(state), QString::fromLatin1(code))));
            const QStringList found = koreanOutsideUserData(shown, userData);
            if (language != AppLanguage::Korean) EXPECT_EQ(found, QStringList()) << code << " " << state;
            korean << found;
        };
        check(*tab, "search");
        check(*tab->filterPanel(), "filters");
        tab->controller().toggleSelectionMode();
        tab->controller().toggleSelected(1);
        settle();
        check(*tab, "selection");
        tab->controller().toggleSelectionMode();
        // Sets only the state, so the progress row can be pictured without a worker, a dialog or a
        // file. It has to be cleared again before the next picture.
        tab->controller().setExporting(true);
        settle();
        check(*tab, "exporting");
        tab->controller().setExporting(false);
        tab->resize(700, 720);  // the narrow rows and header
        settle();
        check(*tab, "narrow");
        tab->resize(1200, 720);
        // The range holds four expenses, so it is the query that empties the list. The picture
        // thus shows an empty search with a custom range and text both set.
        tab->controller().chooseCustomRange(QDate(2026, 12, 1), QDate(2026, 12, 5));
        tab->controller().setQueryText(QStringLiteral("no such store"));
        tab->controller().searchNow();
        settle();
        check(*tab, "empty");
        tab->controller().resetFilters();
        tab->controller().choosePeriod(search::PeriodFilter::all);  // last year's row too
        settle();
        // The fixture's three expenses and the two added here. A filter left over from the steps
        // before would lower the number.
        ASSERT_EQ(tab->resultPanel()->rowsModel()->rowCount(), 5);
        check(*tab, "all_periods");
        child<QAbstractButton>(*tab, "expense_tab_segment_income")->click();
        settle();
        ASSERT_TRUE(tab->incomePanel()->isVisible());
        check(*tab, "incomes");
        // The Korean screen paints its own labels, which the check must see.
        if (language == AppLanguage::Korean) EXPECT_FALSE(korean.isEmpty());
    }
}

}  // namespace
}  // namespace quillet::test
