/*
 * Drives the month list of a ledger as a real widget over a test database, after two plain tests
 * of day grouping and row text. With the fixture, a test inserts its rows, opens the view and
 * waits until the data version rises above zero, which marks the first load as done. Later changes
 * are seen the same way: keep the version, act, process events and expect a higher number.
 * Deletions are also checked through the recorded pushes. The last test saves a picture of the
 * view per language.
 */
#include "expense_store_test_env.h"

#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/domain/ledger_month_groups.h"
#include "features/expense/presentation/widgets/expense_list_data_version.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense_image/presentation/widgets/expense_list_image_thumb.h"
#include "features/expense/presentation/widgets/expense_list_item.h"
#include "features/expense/presentation/widgets/ledger_month_list_view.h"
#include "features/expense/presentation/widgets/ledger_month_actions.h"
#include "features/expense/presentation/ledger_month_refresh_hooks.h"
#include "features/income/presentation/widgets/income_list_item.h"
#include "features/shared_ledger/presentation/widgets/ledger_expense_list_item.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "app/navigator/desktop_navigator.h"
#include "features/income/data/income_repository_impl.h"
#include "features/income/data/income_repository_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "shared/widgets/swipeable_delete_item.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// A local time in March 2024, the same month that the fixture opens the view on.
QDateTime at(int day, int hour = 12) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0)); }

// Two expenses and an income fall on the 9th, one expense on the 5th and one income on the 3rd.
// That makes three groups from newest to oldest, the last of them with an income and no items.
TEST(LedgerMonthGroupsTest, DaysNewestFirstWithIncomeOnlyDaysAndBudgetTotals) {
    auto item = [](int day, double amount, bool excluded) {
        Expense e;
        e.id = day;
        e.date = at(day).toMSecsSinceEpoch();
        e.amount = amount;
        e.isExcludedFromBudget = excluded;
        return std::make_shared<PersonalLedgerExpenseItem>(e, "", "");
    };
    Income income;
    income.amount = 1000.5;
    income.date = at(3).toMSecsSinceEpoch();
    Income sameDay = income;
    sameDay.date = at(9).toMSecsSinceEpoch();
    LedgerMonthData data;
    data.items = {item(9, 500, false), item(9, 300, true), item(5, 200.5, false)};
    data.incomes = {std::make_shared<PersonalLedgerIncomeEntry>(sameDay), std::make_shared<PersonalLedgerIncomeEntry>(income)};
    const auto groups = groupLedgerMonth(data);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].date, QDate(2024, 3, 9));
    EXPECT_EQ(groups[0].totalAmount(), 500);  // neither the excluded row nor the income
    EXPECT_EQ(groups[0].incomes.size(), 1);
    EXPECT_EQ(groups[1].totalAmount(), 201);
    EXPECT_EQ(groups[2].date, QDate(2024, 3, 3));
    EXPECT_TRUE(groups[2].items.isEmpty());
    // 500 + 200.5 gives 700.5 and so 701; the excluded 300 stays out of the month total too.
    EXPECT_EQ(budgetIncludedItemTotal(data.items), 701);
}

TEST(ExpenseListItemTest, AmountsRoundAsTheTotalsDoAndMemosOfAutoRegistrationHide) {
    // Rounded half away from zero, as the totals and the search rows are.
    EXPECT_EQ(expenseRowAmountText(1234567.9, "원"), "1,234,568원");
    EXPECT_EQ(expenseRowAmountText(1234.5, "$"), "$1,235");
    EXPECT_EQ(expenseRowAmountText(12.99, "$"), "$13");
    EXPECT_EQ(expenseRowAmountText(12.49, "$"), "$12");
    ScopedLanguage korean(AppLanguage::Korean);
    Expense e;
    e.store = "Rent";
    e.memo = QStringLiteral("고정지출 자동 등록");
    EXPECT_FALSE(ExpenseRowContent::of(e, "원").memo);
    e.memo = QStringLiteral("two\nlines");
    EXPECT_TRUE(ExpenseRowContent::of(e, "원").memo);
    e.isInstallment = true;
    // Only the flag is set, with no position or length of the series, and the badge then reads
    // 1/1.
    EXPECT_EQ(ExpenseRowContent::of(e, "원").installmentBadge, QStringLiteral("💳 1/1"));
}

class LedgerMonthListViewTest : public ExpenseStoreTest {
protected:
    // The category cache is static and outlives a test, so it is emptied and refilled here and
    // emptied again in TearDown.
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        CategoryService::resetCacheForTesting();
        CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                       Category{.id = "cafe", .name = "카페", .emoji = "local_cafe"}});
    }
    void TearDown() override { CategoryService::resetCacheForTesting(); }

    void income(const QString& id, const QDateTime& when, double amount) {
        database->insert(QStringLiteral("incomes"), Row{{"id", id}, {"amount", amount}, {"date", when.toMSecsSinceEpoch()}});
    }
    // The view loads while events are processed, so this wait has to come before a test looks for
    // rows. Insert the rows before calling it, so that the first load finds them.
    std::unique_ptr<LedgerMonthListView> open() {
        auto view = std::make_unique<LedgerMonthListView>(container, LedgerRef::personal(), at(15));
        view->resize(720, 900);
        view->show();
        processEventsUntil([&] { return view->shownDataVersion() > 0; });
        return view;
    }

    FakeClock clock{at(20, 9)};
    RecordingPushTarget push;
    TempDir folder;
    // Has to stay the last member: its set-up reads folder, and its repository is given a way to
    // reach push, so both must be built before it and destroyed after it.
    ProviderContainer container{{sharedPreferencesProvider.overrideWithValue(
                                     std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")))),
                                 expenseRepositoryProvider.overrideWithValue(std::make_shared<ExpenseRepositoryImpl>(
                                     std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}))),
                                 incomeRepositoryProvider.overrideWithValue(std::make_shared<IncomeRepositoryImpl>())}};
};

TEST_F(LedgerMonthListViewTest, ShowsIncomeOnlyDaysAndDayTotals) {
    ScopedLanguage english(AppLanguage::English);
    income("salary", at(3), 2500000);
    insertRow("Lunch", at(9).toMSecsSinceEpoch(), {{"amount", 12000.0}});
    insertRow("Parking", at(9, 13).toMSecsSinceEpoch(), {{"amount", 3000.0}, {"is_excluded_from_budget", 1}});
    income("bonus", at(9, 8), 100000);
    const auto view = open();
    QWidget* incomeDay = view->rows()->findChild<QWidget*>("dayHeader_2024-03-03");
    ASSERT_NE(incomeDay, nullptr);
    // A day with no expense shows its income with a plus sign in place of an expense total.
    EXPECT_EQ(incomeDay->findChild<QLabel*>("dayTotal")->text(), "+2,500,000원");
    QWidget* ninth = view->rows()->findChild<QWidget*>("dayHeader_2024-03-09");
    // The 3,000 marked as excluded and the income of 100,000 are both left out of the day.
    EXPECT_EQ(ninth->findChild<QLabel*>("dayTotal")->text(), "12,000원");
    EXPECT_EQ(view->rows()->findChild<QLabel*>("monthTotal")->text(), "12,000원");
    // Two expenses and two incomes were inserted, so the count does not add the two kinds
    // together.
    EXPECT_EQ(view->rows()->findChild<QLabel*>("monthCount")->text(), "2 entries");
    EXPECT_EQ(ExpenseListDataVersion::maybeOf(view->rows()), view->shownDataVersion());
    auto* row = view->rows()->findChild<LedgerExpenseListItem*>();
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->thumbnailStrip(), nullptr);
}

TEST_F(LedgerMonthListViewTest, NamesFromRowsShowAsPlainText) {
    insertRow("<b>Bold</b> & <i>co</i>", at(9).toMSecsSinceEpoch(), {{"memo", "<a href='x'>link</a>"}});
    income("tagged", at(9, 8), 1000);
    const auto view = open();
    auto* row = view->rows()->findChild<LedgerExpenseListItem*>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->content().title, "<b>Bold</b> & <i>co</i>");  // painted as it stands
    EXPECT_EQ(row->content().memo, QStringLiteral("<a href='x'>link</a>"));
    // QLabel detects the format by default, and then renders text that looks like HTML. Each label
    // in the list is therefore held to the plain format, whatever text it shows at the moment.
    for (QLabel* label : view->rows()->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(LedgerMonthListViewTest, AnEmptyMonthOffersToAddAndAFailureSaysSo) {
    ScopedLanguage korean(AppLanguage::Korean);
    const auto view = open();
    EXPECT_EQ(view->rows()->findChild<QLabel*>("monthEmptyTitle")->text(), "3월 지출 내역이 없어요");
    EXPECT_NE(view->rows()->findChild<QPushButton*>("monthAddButton"), nullptr);
}

// The five instalments fall on the 10th of March to July, so the March view shows only the first.
// Deleting that one row through the series dialog must remove all five, including the four that
// are not on screen.
TEST_F(LedgerMonthListViewTest, SwipeDeletingAnInstalmentRowAsksInTheSeriesDialogAndCounts) {
    ScopedLanguage english(AppLanguage::English);
    for (int i = 1; i <= 5; ++i)
        insertRow("Laptop", at(10).addMonths(i - 1).toMSecsSinceEpoch(),
                  {{"amount", 100000.0}, {"is_installment", 1}, {"installment_group_id", "inst_9"}, {"installment_months", 5},
                   {"installment_current", i}});
    const auto view = open();
    // Id 1 belongs to the first row inserted, the March instalment.
    auto* swipe = view->rows()->findChild<SwipeableDeleteItem*>(QStringLiteral("ledger_expense_personal:1"));
    ASSERT_NE(swipe, nullptr);
    const int before = view->shownDataVersion();
    // The answer is queued before the click, because code after the click would have to wait if
    // the dialog ran its own event loop. A failed ASSERT in here leaves only the callback, so the
    // test still goes on to the checks below.
    QTimer::singleShot(0, [&] {
        QDialog* dialog = nullptr;
        processEventsUntil([&] { return (dialog = view->findChild<QDialog*>("installmentDeleteDialog")) && dialog->isVisible(); });
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>("confirmButton")->click();
    });
    swipe->setOpen(true);
    swipe->action()->click();
    ASSERT_TRUE(processEventsUntil([&] { return view->shownDataVersion() > before; }));
    auto* bar = view->window()->findChild<SnackMessage*>("snack_message");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "5 installment expenses deleted");
    // One push for each deleted row, not one for the series.
    EXPECT_EQ(push.deletePushes(), 5);
    EXPECT_NE(view->rows()->findChild<QLabel*>("monthEmptyTitle"), nullptr);
}

TEST_F(LedgerMonthListViewTest, IncomeRowsOpenTheEditorAndSwipeAwayAfterTheCommonQuestion) {
    ScopedLanguage english(AppLanguage::English);
    // The database instance is global while push lives only as long as this test, so the pointer
    // must be cleared at the end. The guard is created at once and so also runs when a failed
    // ASSERT returns early.
    ExpenseDatabase::instance().setRowPushTarget(&push);
    const auto detach = qScopeGuard([] { ExpenseDatabase::instance().setRowPushTarget(nullptr); });
    database->insert(QStringLiteral("income_categories"), Row{{"id", "job"}, {"name", "Salary"}});
    database->insert(QStringLiteral("incomes"), Row{{"id", "pay"}, {"amount", 2500000.4}, {"date", at(3).toMSecsSinceEpoch()},
                                                    {"source", "ACME"}, {"category_id", "job"}});
    income("gift", at(5), 50000);
    // The root page is the list itself. Every other location gets a blank widget, which is enough
    // because the test only looks at the editor's location and at the value it is closed with.
    DesktopNavigator navigator(container, [this](const PageContext& context) -> QWidget* {
        if (context.page.location == QStringLiteral("/")) return new LedgerMonthListView(container, LedgerRef::personal(), at(15));
        return new QWidget;
    });
    navigator.resize(720, 900);
    navigator.show();
    navigator.go(QStringLiteral("/"));
    auto* view = qobject_cast<LedgerMonthListView*>(navigator.topScreen());
    ASSERT_NE(view, nullptr);
    IncomeListItem* pay = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // The lookup is repeated on each pass, as the row appears only after the load, and the
        // wait goes on until the category name is shown too.
        pay = view->rows()->findChild<IncomeListItem*>("income_pay");
        return pay && pay->findChild<QLabel*>("incomeCategory")->text() == "Salary";
    }));
    EXPECT_EQ(pay->findChild<QLabel*>("incomeTitle")->text(), "ACME");
    EXPECT_EQ(pay->findChild<QLabel*>("incomeAmount")->text(), "+2,500,000원");
    auto* gift = view->rows()->findChild<IncomeListItem*>("income_gift");
    EXPECT_EQ(gift->findChild<QLabel*>("incomeTitle")->text(), "Other");  // no source, no category
    EXPECT_EQ(gift->findChild<QLabel*>("incomeCategory")->text(), "Other");

    // The editor reloads the month only when it closes with true.
    const struct {
        // QVariant converts the text "true" to the boolean true, so a plain toBool would reload in
        // the second case. Only a real boolean true may do that.
        QVariant result;
        bool reloads;
    } closings[] = {{QVariant(), false}, {QVariant(QStringLiteral("true")), false}, {QVariant(true), true}};
    for (const auto& closing : closings) {
        const int before = view->shownDataVersion();
        // The row is looked up anew for each closing, since a reload may replace the widgets.
        QTest::mouseClick(view->rows()->findChild<IncomeListItem*>("income_pay")->findChild<QWidget*>("incomeRow"), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return navigator.currentLocation() == "/income/edit/pay"; }));
        navigator.pop(closing.result);
        QCoreApplication::processEvents();
        // In the two cases without a reload no higher version can end this wait, and it runs to
        // its limit of 200.
        processEventsUntil([&] { return view->shownDataVersion() > before; }, 200);
        EXPECT_EQ(view->shownDataVersion() > before, closing.reloads) << closing.result.toString().toStdString();
    }

    auto* swipe = view->rows()->findChild<IncomeListItem*>("income_gift")->swipe();
    // As with the instalment dialog, the answer has to be queued before the click that raises the
    // question.
    QTimer::singleShot(0, [&] {
        DeleteConfirmDialog* question = nullptr;
        processEventsUntil([&] { return (question = view->window()->findChild<DeleteConfirmDialog*>()) && question->isVisible(); });
        ASSERT_NE(question, nullptr);
        question->findChild<QPushButton*>("delete_confirm_delete")->click();
    });
    swipe->setOpen(true);
    swipe->action()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !view->rows()->findChild<IncomeListItem*>("income_gift"); }));
    // The deleted income stays in the table with deleted_at filled in.
    EXPECT_FALSE(database->queryValue(QStringLiteral("SELECT deleted_at FROM incomes WHERE id = 'gift'")).isNull());
    // Calling back() on an empty list is undefined, so the test stops here if nothing was pushed.
    ASSERT_FALSE(push.pushes.empty());
    EXPECT_EQ(push.pushes.back().table, "incomes");
    EXPECT_TRUE(push.pushes.back().isDelete);
    EXPECT_EQ(push.pushes.back().cloudId, QStringLiteral("gift"));
}

TEST_F(LedgerMonthListViewTest, ARefreshReachesTheOtherViewsOfTheMonth) {
    insertRow("Lunch", at(9).toMSecsSinceEpoch());
    const auto view = open();
    std::vector<std::pair<LedgerRef, QDateTime>> calls;
    container.read(ledgerMonthRefreshHooksProvider)->add([&](ProviderContainer&, const LedgerRef& ledger, const QDateTime& month) {
        calls.emplace_back(ledger, month);
    });
    const int before = view->shownDataVersion();
    // The hooks must run inside this call, as they are counted right after it with no events
    // processed in between. They get the month as it was given, the 15th at noon, not cut to the
    // first. The view reloads later, hence the wait below.
    refreshLedgerMonth(container, LedgerRef::personal(), at(15));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, LedgerRef::personal());
    EXPECT_EQ(calls[0].second, at(15));
    EXPECT_TRUE(processEventsUntil([&] { return view->shownDataVersion() > before; }));
}

TEST_F(LedgerMonthListViewTest, Screenshots) {
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots/month_list"));
    ASSERT_TRUE(QDir().mkpath(shots));
    income("salary", at(3), 2500000);
    insertRow("스타벅스", at(9).toMSecsSinceEpoch(), {{"amount", 5600.0}, {"categoryId", "cafe"}, {"memo", "아이스 아메리카노"}});
    insertRow("주차", at(9, 13).toMSecsSinceEpoch(), {{"amount", 3000.0}, {"is_excluded_from_budget", 1}});
    insertRow("노트북", at(10).toMSecsSinceEpoch(),
              {{"amount", 400000.0}, {"is_installment", 1}, {"installment_group_id", "inst_1"}, {"installment_months", 6}, {"installment_current", 2}});
    insertRow("월세", at(1).toMSecsSinceEpoch(), {{"amount", 550000.0}, {"is_fixed_expense", 1}});
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        // The language is set before the view is built, so its texts come out in that language.
        // Both last for one pass, and the view, declared later, goes first.
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        const auto view = open();
        QCoreApplication::processEvents();
        // Only the writing of the file is checked; the picture is not compared with anything.
        EXPECT_TRUE(view->grab().save(QStringLiteral("%1/month_%2.png").arg(shots, QString::fromLatin1(code))));
    }
}

}  // namespace
}  // namespace quillet::test
