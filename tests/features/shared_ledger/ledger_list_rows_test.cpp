// The rows of a ledger month: expense rows of both ledgers, the summary bar,
// and shared income rows against the development backend with the partner
// playing the phone.
#include "features/shared_ledger/shared_income_fixture.h"

#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/presentation/widgets/ledger_month_list_view.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/presentation/widgets/ledger_expense_list_item.h"
#include "features/shared_ledger/presentation/widgets/ledger_month_summary_bar.h"
#include "features/shared_ledger/presentation/widgets/shared_income_list_item.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "shared/widgets/swipeable_delete_item.h"
#include "support/recording_navigator.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Only the id and the name matter to a row; the other fields keep their defaults.
PaymentMethodEntity method(const QString& id, const QString& name) {
    PaymentMethodEntity entity;
    entity.id = id;
    entity.name = name;
    return entity;
}

// The personal methods know "wallet"; the group "g1" alone knows "family-card".
QCoro::Task<PaymentMethodResolver> resolverOf(PaymentMethodScopeKey key) {
    // The two scopes share no id, so a method name on a row also proves which scope the row asked.
    // A row that asks the wrong one shows no method.
    if (key.isPersonal()) co_return PaymentMethodResolver({method("wallet", "Wallet")});
    co_return PaymentMethodResolver({method("family-card", "Family card")});
}

// The change runs after the defaults are set, so a case states only what differs and may override
// any of them.
LedgerExpenseItemPtr personalItem(const std::function<void(Expense&)>& change) {
    Expense expense;
    expense.id = 1;
    expense.store = QStringLiteral("Store");
    expense.amount = 1200;
    change(expense);
    return std::make_shared<PersonalLedgerExpenseItem>(expense, QStringLiteral("Food"), QStringLiteral("restaurant"));
}

// The same pattern for the shared kind. The group id is set here because the payment method is
// looked up by it.
LedgerExpenseItemPtr sharedItem(const std::function<void(SharedLedgerExpenseItem::Fields&)>& change) {
    SharedLedgerExpenseItem::Fields fields;
    fields.id = 7;
    fields.groupId = QStringLiteral("g1");
    fields.store = QStringLiteral("Mart");
    fields.amount = 3400;
    change(fields);
    return std::make_shared<SharedLedgerExpenseItem>(fields);
}

class LedgerExpenseRowTest : public ::testing::Test {
protected:
    // Returns a reference to a row the fixture keeps. The vector holds pointers, so adding more
    // rows moves the pointers and not the widgets, and earlier references stay valid.
    LedgerExpenseListItem& row(LedgerExpenseItemPtr item) {
        _rows.push_back(std::make_unique<LedgerExpenseListItem>(container, std::move(item),
                                                                [](qint64 amount) -> QString { return QString::number(amount) + "원"; }));
        // The condition is never true, so events are handled for the full 20 ms.
        processEventsUntil([] { return false; }, 20);  // the resolvers arrive
        return *_rows.back();
    }
    // One string for each badge, the symbol first when there is one, so that kind, text and order
    // can be compared together.
    static QStringList badgeTexts(const LedgerExpenseRowContent& content) {
        QStringList texts;
        for (const LedgerRowBadge& badge : content.badges) texts << (badge.symbol.isEmpty() ? badge.text : badge.symbol + " " + badge.text);
        return texts;
    }

    DatabaseTestEnv env;
    // Declared before the container, whose preferences override takes a file path from it while
    // being constructed.
    TempDir folder;
    ProviderContainer container{{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(folder.file(QStringLiteral("preferences.json")))),
        paymentMethodResolverProvider.overrideWith([](Ref&, const PaymentMethodScopeKey& key) { return resolverOf(key); }),
    }};
    // Declared last and so destroyed first: the rows work on the container and must go before it.
    std::vector<std::unique_ptr<LedgerExpenseListItem>> _rows;
};

TEST_F(LedgerExpenseRowTest, WhatARowShowsOfEitherKindOfItem) {
    // The language decides which automatic memo is hidden. Under Korean the Korean marker leaves
    // the row without a memo, while the English one is shown like something the user typed.
    ScopedLanguage korean(AppLanguage::Korean);
    // An empty optional means the row must show nothing in that place, which is not the same as an
    // empty text.
    const struct {
        const char* what;
        LedgerExpenseItemPtr item;
        std::optional<QString> memo;
        std::optional<QString> paymentMethod;
        QStringList badges;
    } cases[] = {
        {"an instalment without numbers", personalItem([](Expense& e) { e.isInstallment = true; }), std::nullopt, std::nullopt,
         {"💳 1/1"}},
        {"the marker of the current language", personalItem([](Expense& e) { e.memo = QStringLiteral("고정지출 자동 등록"); }),
         std::nullopt, std::nullopt, {}},
        {"the marker of another language", sharedItem([](auto& f) { f.memo = QStringLiteral("Fixed expense auto-registered"); }),
         QStringLiteral("Fixed expense auto-registered"), std::nullopt, {}},
        {"a memo of three lines", sharedItem([](auto& f) { f.memo = QStringLiteral("one\n\ntwo\nthree "); }),
         QStringLiteral("one two three"), std::nullopt, {}},
        {"an excluded fixed instalment", sharedItem([](auto& f) {
             // All three flags at once fix the order of the badges: the instalment with its
             // numbers 2/6, then fixed, then excluded. Without numbers the instalment badge falls
             // back to 1/1, as in the first case.
             f.isExcludedFromBudget = true;
             f.isFixedExpense = true;
             f.isInstallment = true;
             f.installmentCurrent = 2;
             f.installmentMonths = 6;
         }),
         std::nullopt, std::nullopt, {"💳 2/6", "📌 고정", "지출제외"}},
        {"a shared method of its group", sharedItem([](auto& f) { f.paymentMethodId = QStringLiteral("family-card"); }),
         std::nullopt, QStringLiteral("Family card"), {}},
        {"a group's method on a personal row", personalItem([](Expense& e) { e.paymentMethodId = QStringLiteral("family-card"); }),
         std::nullopt, std::nullopt, {}},
        {"a personal method", personalItem([](Expense& e) { e.paymentMethodId = QStringLiteral("wallet"); }), std::nullopt,
         QStringLiteral("Wallet"), {}},
        {"an unknown method", sharedItem([](auto& f) { f.paymentMethodId = QStringLiteral("gone"); }), std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // row() has already waited for the resolvers, so the payment method is settled when the
        // content is read.
        const LedgerExpenseRowContent& content = row(c.item).content();
        EXPECT_EQ(content.memo, c.memo);
        EXPECT_EQ(content.paymentMethodName, c.paymentMethod);
        EXPECT_EQ(badgeTexts(content), c.badges);
        EXPECT_EQ(content.amount, QString::number(c.item->amount()) + "원");
    }
}

TEST_F(LedgerExpenseRowTest, AnExcludedExpenseIsSubduedAndItsThumbnailLooksInTheGroup) {
    const AppColors& colors = AppColors::light();
    const LedgerExpenseRowInks subdued = LedgerExpenseRowInks::of(true, colors);
    EXPECT_DOUBLE_EQ(subdued.iconOpacity, 0.35);
    // A colour stores its alpha in steps, so it is compared with a margin. With 255 steps 0.30
    // becomes 76/255 or 77/255, about 0.298 or 0.302, both within 0.005.
    EXPECT_NEAR(subdued.title.alphaF(), 0.30, 0.005);
    EXPECT_NEAR(subdued.detail.alphaF(), 0.25, 0.005);
    const LedgerExpenseRowInks plain = LedgerExpenseRowInks::of(false, colors);
    EXPECT_DOUBLE_EQ(plain.iconOpacity, 1.0);
    EXPECT_EQ(plain.detail, colors.textSecondary);
    EXPECT_EQ(LedgerExpenseRowInks::badgeInk(LedgerRowBadgeKind::installment, colors), QColor(0x3B, 0x82, 0xF6));
    EXPECT_NEAR(LedgerExpenseRowInks::badgeTile(LedgerRowBadgeKind::fixed, colors).alphaF(), 0.15, 0.005);

    // The item is of the shared kind and has an image path, which is what gives the row a
    // thumbnail strip.
    LedgerExpenseListItem& shared = row(sharedItem([](auto& f) { f.imagePath = QStringLiteral("receipt.jpg"); }));
    ASSERT_NE(shared.thumbnailStrip(), nullptr);
    int taps = 0;
    QObject::connect(&shared, &LedgerExpenseListItem::tapped, [&] { ++taps; });
    // The row was not laid out by a parent, so it gets a size first; the click at (300, 30) then
    // falls well inside it.
    shared.resize(600, 80);
    QTest::mouseClick(&shared, Qt::LeftButton, {}, QPoint(300, 30));
    EXPECT_EQ(taps, 1);
}

TEST(LedgerMonthSummaryBarTest, TheCountInEachLanguageAndTheCallersControl) {
    const std::pair<AppLanguage, const char*> cases[] = {
        {AppLanguage::English, "3 entries"}, {AppLanguage::Korean, "3건"}, {AppLanguage::Japanese, "3件"}};
    for (const auto& [language, text] : cases) {
        ScopedLanguage scoped(language);
        // A new button for each language: the bar becomes its parent and deletes it at the end of
        // the round.
        auto* button = new QPushButton(QStringLiteral("Add"));
        LedgerMonthSummaryBar bar(12500, 3, [](qint64 amount) { return QStringLiteral("$%1").arg(amount); }, button);
        EXPECT_EQ(bar.countLabel()->text(), QString::fromUtf8(text));
        EXPECT_EQ(bar.totalLabel()->text(), "$12500");
        EXPECT_EQ(button->parentWidget(), &bar);
    }
}

// A window that records where its rows lead.
class IncomeNavigatorHost final : public QWidget, public RecordingNavigator {};

class SharedIncomeRowTest : public SharedIncomeFixture {
protected:
    void SetUp() override {
        SharedIncomeFixture::SetUp();
        // Made after the base fixture is set up. The preferences live in this test's own folder,
        // so nothing is shared with another run.
        container = signedInContainer(prefsDir.path() + QStringLiteral("/prefs.json"));
    }
    void TearDown() override {
        // The host goes first because the list view inside it works on the container.
        host.reset();
        container.reset();
    }

    // Opens March 2025, the month the tests record their incomes in. The returned view belongs to
    // the window in host, so it is valid until the next openMonth or the teardown.
    LedgerMonthListView* openMonth(const QString& inGroup) {
        host = std::make_unique<IncomeNavigatorHost>();
        auto* view = new LedgerMonthListView(*container, LedgerRef::shared(inGroup), QDateTime(QDate(2025, 3, 15), QTime(12, 0)), host.get());
        host->resize(720, 900);
        view->resize(720, 900);
        host->show();
        // A shown version above 0 marks the first finished load. It is an expectation and not an
        // assertion because an assertion cannot leave a function that returns a value. Ten seconds
        // leave room for the backend.
        EXPECT_TRUE(processEventsUntil([&] { return view->shownDataVersion() > 0; }, 10000));
        return view;
    }
    // Gives null when no such row is listed, which the tests use to see that a row has gone. Ask
    // again after a reload instead of keeping the pointer.
    SharedIncomeListItem* incomeRow(LedgerMonthListView& view, const QString& cloudId) {
        return view.rows()->findChild<SharedIncomeListItem*>(QStringLiteral("shared_income_") + cloudId);
    }
    // Swipes the row open and answers its question; the dialog's texts.
    std::pair<QString, QString> swipeDelete(SharedIncomeListItem& row, bool confirm) {
        // Shared between this function and the timer's lambda, which holds its own reference and
        // may run after this function has returned.
        auto texts = std::make_shared<std::pair<QString, QString>>();
        // Queued before the click. Should the question hold the click until it is answered, the
        // timer still runs, finds the dialog and answers it.
        QTimer::singleShot(0, [&, texts, confirm] {
            DeleteConfirmDialog* question = nullptr;
            // If no question appears within three seconds the texts stay empty, so the caller's
            // comparison fails and the test does not hang.
            if (!processEventsUntil([&] { return (question = host->findChild<DeleteConfirmDialog*>()) && question->isVisible(); }, 3000))
                return;
            *texts = {question->findChild<QLabel*>("delete_confirm_title")->text(), question->findChild<QLabel*>("delete_confirm_message")->text()};
            // Pressed only after both texts are copied, since the answer closes the dialog they
            // are read from.
            question->findChild<QPushButton*>(confirm ? "delete_confirm_delete" : "delete_confirm_cancel")->click();
        });
        row.swipe()->setOpen(true);
        row.swipe()->action()->click();
        // Waits a little longer than the three seconds above, so a late question is still caught.
        processEventsUntil([&] { return !texts->first.isEmpty(); }, 4000);
        return *texts;
    }

    TempDir prefsDir;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<IncomeNavigatorHost> host;
};

TEST_F(SharedIncomeRowTest, TitlesCategoriesAndTaps) {
    ScopedLanguage english(AppLanguage::English);
    // Knows only ic-job. Any other category id has to fall back to the name for other income.
    const auto names = std::make_shared<const QHash<QString, QString>>(QHash<QString, QString>{{"ic-job", "Salary"}});
    // The title falls back from the source to the category name and then to Other. An empty source
    // counts as none, so the first row is titled Salary. An id without a known name gives Other as
    // category but leaves the title ACME alone.
    const struct {
        const char* what;
        std::optional<QString> source;
        std::optional<QString> categoryId;
        std::optional<QString> cloudId;
        QString title;
        QString category;
        bool tappable;
    } cases[] = {
        {"empty source", QString(), QStringLiteral("ic-job"), QStringLiteral("c1"), "Salary", "Salary", true},
        {"unknown category", QStringLiteral("ACME"), QStringLiteral("ic-gone"), QStringLiteral("c2"), "ACME", "Other", true},
        {"no category", std::nullopt, std::nullopt, QStringLiteral("c3"), "Other", "Other", true},
        {"no cloud id", QStringLiteral("Gift"), QStringLiteral("ic-job"), std::nullopt, "Gift", "Salary", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SharedIncome income;
        income.id = 5;
        income.groupId = group;
        income.source = c.source;
        income.sharedIncomeCategoryId = c.categoryId;
        income.cloudId = c.cloudId;
        // The half rounds up, so 2500.5 is shown as 2,501, with a plus sign and a thousands
        // separator.
        income.amount = 2500.5;
        // A new window for each case, so pushed starts empty and holds only the route of this row.
        IncomeNavigatorHost navigator;
        auto* row = new SharedIncomeListItem(*container, income, names, {}, &navigator);
        navigator.resize(600, 80);
        row->resize(600, 80);
        navigator.show();
        EXPECT_EQ(row->titleLabel()->text(), c.title);
        EXPECT_EQ(row->categoryLabel()->text(), c.category);
        EXPECT_EQ(row->findChild<QLabel*>("incomeAmount")->text(), "+2,501원");
        // Without a cloud id the row is named by its local id, here 5.
        EXPECT_EQ(row->objectName(), QStringLiteral("shared_income_") + c.cloudId.value_or(QStringLiteral("5")));
        QTest::mouseClick(row->findChild<QWidget*>("incomeRow"), Qt::LeftButton);
        // Handles events for the full 20 ms. The row that must not open anything needs this too,
        // or a late push would be missed.
        processEventsUntil([] { return false; }, 20);
        // The cloud id is dereferenced only for a tappable row. The one row without an id is also
        // the one that must not lead anywhere.
        EXPECT_EQ(navigator.pushed, c.tappable ? QStringList{"/income/edit/" + *c.cloudId} : QStringList{});
    }
}

TEST_F(SharedIncomeRowTest, AConfirmedDeleteOfOnesOwnGroupRaisesTheDataVersionOnce) {
    // Recorded by the partner in the signed-in user's own group, so the delete is about the right
    // over the group and not about who wrote the entry.
    const QString cloudId = partnerIncome(at(2025, 3, 3), QStringLiteral("Salary"), 2500000);
    LedgerMonthListView* view = openMonth(group);
    // The question in every language, each answered no.
    const struct {
        AppLanguage language;
        const char* title;
        const char* message;
    } questions[] = {
        {AppLanguage::Korean, "삭제", "이 항목을 삭제할까요?\n삭제된 항목은 복구할 수 없습니다."},
        {AppLanguage::Japanese, "削除", "この項目を削除しますか？\n削除した項目は元に戻せません。"},
        {AppLanguage::English, "Delete", "Delete this item?\nA deleted item can't be restored."},
    };
    for (const auto& question : questions) {
        ScopedLanguage scoped(question.language);
        notifyExpenseDataChanged(*container);  // rows are built in the language of their load
        // Read before any event is handled, so it still names the old load. The wait below then
        // ends only once the rows are rebuilt in the new language.
        const int shown = view->shownDataVersion();
        ASSERT_TRUE(processEventsUntil([&] { return view->shownDataVersion() > shown; }, 10000));
        // Looked up again in each round, because the reload replaces the row widgets.
        SharedIncomeListItem* row = incomeRow(*view, cloudId);
        ASSERT_NE(row, nullptr);
        // A refusal leaves the income in place, so the next language can ask about the same one.
        EXPECT_EQ(swipeDelete(*row, false), std::make_pair(QString::fromUtf8(question.title), QString::fromUtf8(question.message)));
    }
    // Taken after the language rounds, each of which raised the version itself. The difference of
    // 1 is therefore the delete alone.
    const int before = container->read(expenseDataVersionProvider);
    swipeDelete(*incomeRow(*view, cloudId), true);
    ASSERT_TRUE(processEventsUntil([&] { return !incomeRow(*view, cloudId); }, 10000));
    EXPECT_EQ(container->read(expenseDataVersionProvider), before + 1);
    // Starts as false, so a row missing from the backend also fails the test. The delete is soft:
    // the row is still there and has a deleted_at. A missing field reads as null and counts as not
    // deleted.
    bool deletedOnBackend = false;
    for (const Json& row : backendRows(QStringLiteral("sync_shared_incomes"), group))
        if (jsonString(row["cloud_id"]) == cloudId) deletedOnBackend = !row.value("deleted_at", Json()).is_null();
    EXPECT_TRUE(deletedOnBackend);
}

TEST_F(SharedIncomeRowTest, APlainMemberDeletingAnothersIncomeIsRefusedAndTheRowComesBack) {
    ScopedLanguage english(AppLanguage::English);
    // Here the partner holds the group and the signed-in user is a plain member, the reverse of
    // the test above.
    const QString theirs = partnersGroup();
    const QString cloudId = partnerIncome(at(2025, 3, 3), QStringLiteral("Bonus"), 50000, theirs);
    LedgerMonthListView* view = openMonth(theirs);
    SharedIncomeListItem* row = incomeRow(*view, cloudId);
    ASSERT_NE(row, nullptr);
    // Both numbers are taken before the delete and must part ways: the list has to load again to
    // bring the row back, while the shared data version stays, since no data changed.
    const int shown = view->shownDataVersion();
    const int version = container->read(expenseDataVersionProvider);
    swipeDelete(*row, true);
    auto* bar = host->findChild<SnackMessage*>("snack_message");
    // The message bar may not exist until there is something to say, so it is searched for again
    // on each turn.
    ASSERT_TRUE(processEventsUntil([&] { return (bar = host->findChild<SnackMessage*>("snack_message")) && bar->isVisible(); }, 10000));
    EXPECT_EQ(bar->text(), "Only the owner and admins can do this.");
    ASSERT_TRUE(processEventsUntil([&] { return view->shownDataVersion() > shown; }, 10000));
    // Looked up anew, since the reload may have replaced the widget that row points to.
    EXPECT_NE(incomeRow(*view, cloudId), nullptr);
    EXPECT_EQ(container->read(expenseDataVersionProvider), version);
}

}  // namespace
}  // namespace quillet::test
