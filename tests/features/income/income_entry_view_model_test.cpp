/*
 * Drives the income entry form by intents and checks the states it publishes, the rows it stores
 * and the events it reports. An intent goes through send(), which waits for the form's task; the
 * test then reads the state through form() or from the variant itself. Personal incomes are
 * checked with SQL on the real table, shared ones through the records and call counts of the
 * in-memory ledgers. Table tests call freshCase() where a case needs empty ledgers, and set what
 * differs, such as the signed-in user, only after it. The last test builds the form through its
 * provider instead of the fixture.
 */
#include "features/income/income_store_test_env.h"
#include "in_memory_shared_income.h"

#include "features/income/data/income_category_data_source.h"
#include "features/income/data/income_category_repository_impl.h"
#include "features/income/presentation/income_entry_view_model.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/backend/memory_token_store.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/recorded_analytics.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// storeShared() uses this group unless told otherwise and builds the cloud id from it, hence the
// "cloud-g1" in the tests below.
const QString kGroup = QStringLiteral("g1");

// The form over a real personal store and category table, the shared
// ledgers in memory, the clock fixed and "user-1" signed in.
class IncomeEntryViewModelTest : public IncomeStoreTest {
protected:
    // The base comes first because freshCase() runs SQL on the database. The push target is set
    // once here and stays for the whole test; freshCase() does not touch it.
    void SetUp() override {
        IncomeStoreTest::SetUp();
        ExpenseDatabase::instance().setRowPushTarget(&push);
        freshCase();
    }
    // The form goes first, while the ledgers it uses are still there. The database instance is
    // shared beyond this fixture, so it must not keep a pointer to the fixture's push recorder.
    void TearDown() override {
        viewModel.reset();
        ExpenseDatabase::instance().setRowPushTarget(nullptr);
    }
    // A new form over empty ledgers, for each case of a table.
    void freshCase() {
        // The old form is dropped before its ledgers are replaced, and the new one is built last
        // because it takes the new ledgers in its constructor. Only the incomes table is emptied:
        // personal categories and recorded analytics live on through the whole test.
        viewModel.reset();
        database->execute("DELETE FROM incomes");
        sharedIncomes = std::make_shared<InMemorySharedIncomes>();
        sharedCategories = std::make_shared<InMemorySharedIncomeCategories>();
        signedIn = QStringLiteral("user-1");
        published.clear();
        // The account is read through a callback, so a test can change signedIn after the form is
        // built and the next save sees the new value.
        viewModel = std::make_unique<IncomeEntryViewModel>(
            categories, [this] { return signedIn; }, incomes, sharedCategories, sharedIncomes);
        // Connected after construction, so published holds only what intents cause. A change
        // within the form counts too: a field edit adds another "ready".
        QObject::connect(viewModel.get(), &IncomeEntryViewModel::stateChanged,
                         [this] { published.append(kindOf(viewModel->state())); });
    }

    // Indexes the names by the variant's position, so the list must keep the order of the
    // alternatives in IncomeEntryUiState. A further alternative needs a name here, or the lookup
    // reads past the end.
    static QString kindOf(const IncomeEntryUiState& state) {
        static const char* names[] = {"loading", "ready", "saved", "error"};
        return QString::fromLatin1(names[state.index()]);
    }
    // Returns only when the intent's task has finished. A test that wants to look at the form in
    // the middle of a save has to call onIntent() itself and keep the task.
    void send(IncomeEntryIntent intent) { awaitTask(viewModel->onIntent(std::move(intent))); }
    // In any state but ready the expectation fails and an empty form is returned, so the test goes
    // on to report its other mismatches instead of crashing. The reference otherwise points into
    // the view model's state; copy it to keep values across a further intent.
    const IncomeEntryReady& form() const {
        static const IncomeEntryReady none;
        const auto* ready = std::get_if<IncomeEntryReady>(&viewModel->state());
        EXPECT_NE(ready, nullptr) << "state is " << kindOf(viewModel->state()).toStdString();
        return ready ? *ready : none;
    }
    // Gives the id of the new category, or an empty string if the store refused it. Tests compare
    // against this id because it is not known beforehand.
    QString addPersonalCategory(const QString& name) { return awaitTask(categories->add(IncomeCategory{{}, name})).valueOr({}); }
    QString storePersonal(Income value) { return incomes->save(value).valueOr({}); }
    // Returns the ledger's local row number, which is the key into sharedIncomes->rows. The form
    // is given the cloud id instead, for example "cloud-g1" for group "g1".
    qint64 storeShared(const QString& creator = QStringLiteral("alice"), const QString& group = kGroup) {
        SharedIncome row;
        row.groupId = group;
        row.cloudId = QStringLiteral("cloud-") + group;
        row.createdByUserId = creator;
        // Has a fraction on purpose: the form holds whole amounts, so loading this row must show
        // 70000.
        row.amount = 70000.4;
        row.sharedIncomeCategoryId = QStringLiteral("income_salary");
        row.date = localMs(QDate(2025, 3, 1));
        row.source = QStringLiteral("Rent share");
        return sharedIncomes->add(row);
    }
    // A new personal entry with an amount and a category, ready to save.
    void readyNewPersonal(qint64 amount = 50000) {
        // The init has to come first, since field intents are dropped while the form is still
        // loading. Passing an amount of 0 leaves a form that cannot be saved.
        send(InitNewIncome{});
        send(UpdateIncomeAmount{amount});
        send(SelectIncomeCategory{QStringLiteral("income_salary")});
    }
    // Does not filter on deleted_at, so an income that was removed is still found and its deletion
    // mark can be checked.
    std::optional<Row> storedIncome(const QString& id) { return database->queryFirst("SELECT * FROM incomes WHERE id = ?", {id}); }

    std::shared_ptr<IncomeRepositoryImpl> incomes = std::make_shared<IncomeRepositoryImpl>(IncomeDataSource(context));
    std::shared_ptr<IncomeCategoryRepositoryImpl> categories =
        std::make_shared<IncomeCategoryRepositoryImpl>(IncomeCategoryDataSource(ExpenseDatabase::instance()));
    // These first ledgers only serve until SetUp(): freshCase() puts new ones in their place. A
    // pointer or reference into them taken before that call is stale afterwards.
    std::shared_ptr<InMemorySharedIncomes> sharedIncomes = std::make_shared<InMemorySharedIncomes>();
    std::shared_ptr<InMemorySharedIncomeCategories> sharedCategories = std::make_shared<InMemorySharedIncomeCategories>();
    // An absent value means that nobody is signed in.
    std::optional<QString> signedIn = QStringLiteral("user-1");
    // Collects over the whole test, across freshCase() too, so tests look at the last event of a
    // name or at the total count.
    RecordedAnalytics analytics;
    std::unique_ptr<IncomeEntryViewModel> viewModel;
    QStringList published;
};

// ---- states ----

enum class From { created, readyNew, readyEditing, error, saved };

// Each case brings a new form into its starting state, sends one intent and compares the sequence
// of published states. An intent that does not fit must neither publish nor alter anything.
TEST_F(IncomeEntryViewModelTest, StatesMoveAsTheTableSaysAndIntentsThatDoNotFitAreDropped) {
    struct Case {
        const char* name;
        From from;
        IncomeEntryIntent event;
        const char* published;  // the states published, in order; empty: nothing changes
        QString errorText = {};
    };
    const QString gone = QStringLiteral("inc-gone");
    // A form that was just built is already loading, yet a new entry publishes "loading" again
    // before "ready". Saving or deleting an edit gives "ready,saved": the form is published once
    // more, marked as busy, before the outcome.
    const Case cases[] = {
        {"field intent while loading", From::created, UpdateIncomeAmount{5}, ""},
        {"save while loading", From::created, SaveIncome{}, ""},
        {"delete while loading", From::created, DeleteIncome{}, ""},
        {"switch while loading", From::created, SwitchIncomeLedger{kGroup, {}}, ""},
        {"inline category while loading", From::created, AddIncomeCategoryInline{QStringLiteral("Tips")}, ""},
        {"new entry from the start", From::created, InitNewIncome{}, "loading,ready"},
        {"field intent on error", From::error, SelectIncomeCategory{QStringLiteral("income_bonus")}, ""},
        {"switch on error", From::error, SwitchIncomeLedger{kGroup, {}}, ""},
        {"edit after an error", From::error, LoadIncomeForEdit{QStringLiteral("inc-1"), {}}, "loading,ready"},
        {"field intent after saving", From::saved, UpdateIncomeMemo{QStringLiteral("late")}, ""},
        {"delete after saving", From::saved, DeleteIncome{}, ""},
        {"new entry after saving", From::saved, InitNewIncome{}, "loading,ready"},
        {"delete of a new entry", From::readyNew, DeleteIncome{}, ""},
        {"save without amount and category", From::readyNew, SaveIncome{}, ""},
        {"edit of an unknown income", From::readyNew, LoadIncomeForEdit{QStringLiteral("nope"), {}}, "loading,error", "Income not found"},
        {"edit of a deleted income", From::readyNew, LoadIncomeForEdit{gone, {}}, "loading,error", "Income not found"},
        {"edit of an unknown shared income", From::readyNew, LoadIncomeForEdit{QStringLiteral("nope"), kGroup}, "loading,error",
         "Income not found"},
        {"save of an edit", From::readyEditing, SaveIncome{}, "ready,saved"},
        {"delete of an edit", From::readyEditing, DeleteIncome{}, "ready,saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        // freshCase() emptied the table, so both rows are stored again for each case. The second
        // is removed at once, which keeps the row but marks it deleted; opening it must fail just
        // like an id that never existed.
        storePersonal(income(QStringLiteral("inc-1"), localMs(QDate(2025, 3, 2))));
        storePersonal(income(gone, localMs(QDate(2025, 3, 2))));
        ASSERT_TRUE(incomes->remove(gone).isSuccess());
        switch (c.from) {
        case From::created: break;
        case From::readyNew: send(InitNewIncome{}); break;
        case From::readyEditing: send(LoadIncomeForEdit{QStringLiteral("inc-1"), {}}); break;
        case From::error: send(LoadIncomeForEdit{QStringLiteral("nope"), {}}); break;
        // There is no shortcut to the saved state: a complete new entry has to be filled in and
        // saved.
        case From::saved:
            readyNewPersonal();
            send(SaveIncome{});
            break;
        }
        const IncomeEntryUiState before = viewModel->state();
        // Forgets the states published on the way to the start, so that only those of the tested
        // intent remain.
        published.clear();
        send(c.event);
        EXPECT_EQ(published.join(','), QString::fromLatin1(c.published));
        // Silence alone is not enough, because a change could go unpublished; the state itself
        // must still equal the copy taken before.
        if (!*c.published) {
            EXPECT_EQ(viewModel->state(), before);
        }
        if (!c.errorText.isEmpty()) {
            EXPECT_EQ(std::get<IncomeEntryError>(viewModel->state()).message, c.errorText);
        }
    }
}

// A refused inline category puts an error on the form, then one field intent follows. The expected
// form is the old one with just that field changed, so a side effect on another field fails the
// comparison as well.
TEST_F(IncomeEntryViewModelTest, AmountAndCategoryClearAShownErrorWhileDateSourceAndMemoKeepIt) {
    struct Case {
        const char* name;
        IncomeEntryIntent intent;
        bool clears;
    };
    const QDateTime day(QDate(2025, 2, 3), QTime(8, 0));
    const Case cases[] = {
        {"amount", UpdateIncomeAmount{1200}, true},
        {"category", SelectIncomeCategory{QStringLiteral("c-2")}, true},
        {"date", SelectIncomeDate{day}, false},
        {"source", UpdateIncomeSource{QStringLiteral("  Shop ")}, false},
        {"memo", UpdateIncomeMemo{QStringLiteral(" note ")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        sharedCategories->addNamed(kGroup, QStringLiteral("c-1"), QStringLiteral("Tips"));
        // The form is opened on the group so that the inline category goes to the shared ledger,
        // where "Tips" was just added.
        send(InitNewIncome{std::nullopt, kGroup, {}});
        send(AddIncomeCategoryInline{QStringLiteral("Tips")});  // refused: the name is taken
        ASSERT_EQ(form().errorMessage, QStringLiteral("Duplicate shared income category name"));
        // Has to be a copy, as form() refers to the live state that the intent is about to change.
        IncomeEntryReady want = form();
        // The visitor is instantiated for every intent type, and most have no such field; "if
        // constexpr" keeps the branches that do not fit from being compiled. For the amount case,
        // want.amount becomes 1200. For the source case the text goes in with its blanks, since
        // the form does not trim.
        std::visit(
            [&want](const auto& intent) {
                using T = std::decay_t<decltype(intent)>;
                if constexpr (std::is_same_v<T, UpdateIncomeAmount>) want.amount = intent.amount;
                if constexpr (std::is_same_v<T, SelectIncomeCategory>) want.categoryId = intent.categoryId;
                if constexpr (std::is_same_v<T, SelectIncomeDate>) want.date = intent.date;
                if constexpr (std::is_same_v<T, UpdateIncomeSource>) want.source = intent.source;
                if constexpr (std::is_same_v<T, UpdateIncomeMemo>) want.memo = intent.memo;
            },
            c.intent);
        if (c.clears) want.errorMessage.reset();
        send(c.intent);
        EXPECT_EQ(form(), want);
    }
}

// The steps build on each other in one form. Amount -5 cannot be saved, nor can -5 with a
// category, nor 0 with one; 1 with the category can; clearing the category blocks it again
// although the amount is still 1.
TEST_F(IncomeEntryViewModelTest, ANewEntrySavesOnlyWithAnAmountAboveZeroAndACategory) {
    send(InitNewIncome{});
    EXPECT_EQ(form().amount, 0);
    EXPECT_TRUE(form().categoryId.isEmpty());
    EXPECT_EQ(form().date, clock.now()) << "no date given: now";
    struct Step {
        IncomeEntryIntent change;
        bool canSave;
    };
    const Step steps[] = {
        {UpdateIncomeAmount{-5}, false},
        {SelectIncomeCategory{QStringLiteral("income_salary")}, false},
        {UpdateIncomeAmount{0}, false},
        {UpdateIncomeAmount{1}, true},
        {SelectIncomeCategory{QString()}, false},
    };
    for (const Step& step : steps) {
        send(step.change);
        EXPECT_EQ(form().canSave(), step.canSave);
        // The one step that could be saved is not sent, because a save would leave the ready state
        // and the next step needs the form. It also keeps the final row count at 0.
        if (step.canSave) continue;
        // A refused save shows no error either: the whole state must compare equal, error message
        // included.
        const IncomeEntryUiState before = viewModel->state();
        send(SaveIncome{});
        EXPECT_EQ(viewModel->state(), before);
    }
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM incomes").toInt(), 0);
}

// ---- switching the ledger ----

TEST_F(IncomeEntryViewModelTest, SwitchingToTheLedgerAlreadySelectedDoesNothing) {
    struct Case {
        std::optional<QString> start;
        std::optional<QString> target;
    };
    // Ids are compared after trimming, on both sides: a form started with " g1" already is on
    // "g1", and a target of only blanks means the personal ledger.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {std::nullopt, QStringLiteral("   ")},
        {QStringLiteral("g1"), QStringLiteral("  g1 ")},
        {QStringLiteral(" g1"), QStringLiteral("g1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.value_or("none").toStdString());
        freshCase();
        send(InitNewIncome{std::nullopt, c.start, {}});
        // Makes the form differ from a new one, so that a reload which starts over would show up
        // in the comparison.
        send(UpdateIncomeAmount{900});
        const IncomeEntryUiState before = viewModel->state();
        // Loading a group's categories leaves an entry in seedings, so an equal count afterwards
        // means that they were not read again.
        const qsizetype loads = sharedCategories->seedings.size();
        published.clear();
        send(SwitchIncomeLedger{c.target, {}});
        EXPECT_TRUE(published.isEmpty());
        EXPECT_EQ(viewModel->state(), before);
        EXPECT_EQ(sharedCategories->seedings.size(), loads);
    }
}

TEST_F(IncomeEntryViewModelTest, SwitchingKeepsACategoryOfExactlyTheSameNameAndClearsItOtherwise) {
    const QString sideJob = addPersonalCategory(QStringLiteral("Side job"));
    const QString tips = addPersonalCategory(QStringLiteral("Tips"));
    sharedCategories->addNamed(kGroup, QStringLiteral("g-side"), QStringLiteral("Side job"));
    // Differs from the personal "Tips" only in its first letter, which is enough to count as
    // another name.
    sharedCategories->addNamed(kGroup, QStringLiteral("g-tips"), QStringLiteral("tips"));

    struct Case {
        QString personalId;
        QString wantInGroup;
    };
    // No freshCase() between the two cases, as it would throw away the shared categories added
    // above; the new-entry intent is enough to reset the form. "Side job" moves to "g-side" and
    // back to its personal id. "Tips" finds no match in the group and is cleared.
    for (const Case& c : {Case{sideJob, QStringLiteral("g-side")}, Case{tips, QString()}}) {
        send(InitNewIncome{});
        send(UpdateIncomeAmount{4200});
        send(UpdateIncomeSource{QStringLiteral(" Café ")});
        send(SelectIncomeCategory{c.personalId});
        published.clear();
        send(SwitchIncomeLedger{QStringLiteral(" g1 "), {}});
        EXPECT_EQ(published.join(','), QStringLiteral("loading,ready"));
        EXPECT_EQ(form().categoryId, c.wantInGroup);
        EXPECT_EQ(form().sharedGroupId, kGroup) << "trimmed";
        EXPECT_TRUE(form().isSharedMode());
        EXPECT_EQ(form().amount, 4200);
        EXPECT_EQ(form().source, QStringLiteral(" Café "));
        // The list offered is now that of the group, with the two categories added to it at the
        // top.
        EXPECT_EQ(form().categories.size(), 2);
        EXPECT_EQ(form().categories[0].iconName, QStringLiteral("payments"));

        send(SwitchIncomeLedger{std::nullopt, {}});
        EXPECT_EQ(form().sharedGroupId, std::nullopt);
        // A category cleared on the way out is not restored on the way back: the form keeps no
        // memory of the earlier choice, so the second case ends with none.
        EXPECT_EQ(form().categoryId, c.wantInGroup.isEmpty() ? QString() : sideJob) << "and back again by name";
    }
}

TEST_F(IncomeEntryViewModelTest, TheSeedListIsRememberedInAnyState) {
    // Gives a one-entry seed list under a fixed id, so that the recorded name alone tells which
    // intent the seeds came from.
    const auto seeds = [](const QString& name) { return QList<DefaultCategory>{{QStringLiteral("income_salary"), name}}; };
    send(LoadIncomeForEdit{QStringLiteral("nope"), {}});  // error
    send(SwitchIncomeLedger{kGroup, seeds(QStringLiteral("Salary"))});  // dropped, but its seeds stay
    ASSERT_TRUE(std::holds_alternative<IncomeEntryError>(viewModel->state()));
    storeShared();
    // This intent carries no seed list, so the "Salary" recorded below can only come from the
    // switch that was dropped.
    send(LoadIncomeForEdit{QStringLiteral("cloud-g1"), kGroup});
    // Exactly one: neither the failed load nor the dropped switch got as far as the group's
    // categories.
    ASSERT_EQ(sharedCategories->seedings.size(), 1);
    EXPECT_EQ(sharedCategories->seedings[0].seedNames, QStringList{QStringLiteral("Salary")});
    EXPECT_EQ(sharedCategories->seedings[0].userId, QStringLiteral("user-1"));

    // A newer seed list takes the place of the remembered one, here for another group as well.
    send(InitNewIncome{std::nullopt, QStringLiteral("g2"), seeds(QStringLiteral("給料"))});
    send(AddIncomeCategoryInline{QStringLiteral(" Tips ")});
    EXPECT_EQ(sharedCategories->seedings.last().seedNames, QStringList{QStringLiteral("給料")}) << "the reload after adding";
    // The inline category is stored under its trimmed name and becomes the selected one at once.
    EXPECT_EQ(form().selectedCategory()->name, QStringLiteral("Tips"));
}

// ---- saving ----

TEST_F(IncomeEntryViewModelTest, APersonalSaveStoresSourceAndMemoTrimmedAndAbsentWhenBlank) {
    struct Case {
        QString source, memo;
        // An invalid QVariant stands for NULL in the column, so the blank case would fail if an
        // empty string were stored.
        QVariant storedSource, storedMemo;
    };
    const Case cases[] = {
        {QStringLiteral("  Bonus "), QStringLiteral(" note  "), QStringLiteral("Bonus"), QStringLiteral("note")},
        {QStringLiteral("   "), QString(), QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        // The form of the previous round is in the saved state, from which a new entry may start;
        // no freshCase() is needed.
        readyNewPersonal(12345);
        send(UpdateIncomeSource{c.source});
        send(UpdateIncomeMemo{c.memo});
        EXPECT_EQ(form().source, c.source) << "the form keeps what was typed";
        send(SaveIncome{});
        // A reference into the view model's state, good only until the next intent; the checks of
        // this round all come before that.
        const auto& saved = std::get<IncomeEntrySaved>(viewModel->state());
        EXPECT_FALSE(saved.wasDeleted);
        EXPECT_EQ(saved.savedDate, clock.now());
        const std::optional<Row> row = storedIncome(saved.savedIncomeId);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value("source"), c.storedSource);
        EXPECT_EQ(row->value("memo"), c.storedMemo);
        EXPECT_EQ(row->value("amount").toDouble(), 12345.0);
    }

    // A failed save leaves the form as typed, with the store's message.
    database->execute("CREATE TRIGGER refuse BEFORE INSERT ON incomes BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    readyNewPersonal();
    send(UpdateIncomeSource{QStringLiteral("  Bonus ")});
    send(SaveIncome{});
    EXPECT_EQ(form().source, QStringLiteral("  Bonus "));
    EXPECT_FALSE(form().isSaving);
    // Only the beginning is fixed by the form; the text after it comes from the database and is
    // not compared.
    EXPECT_TRUE(form().errorMessage->startsWith(QStringLiteral("Failed to save income: "))) << form().errorMessage->toStdString();
}

TEST_F(IncomeEntryViewModelTest, AnEditKeepsCreationTimeAndFixedIncomeLinkAndShowsTheAmountRounded) {
    Income fixed = income(QStringLiteral("inc-1"), localMs(QDate(2025, 3, 1)), QStringLiteral("Salary"), 2500.5);
    fixed.isFixedIncome = true;
    fixed.fixedIncomeId = QStringLiteral("fx-1");
    storePersonal(fixed);
    // Read back from the table before the clock moves, so that a save which stamped a new creation
    // time would differ from it.
    const QVariant createdAt = storedIncome("inc-1")->value("created_at");
    clock.setNow(QDateTime(QDate(2025, 3, 12), QTime(8, 0)));

    send(LoadIncomeForEdit{QStringLiteral("inc-1"), {}});
    // The stored 2500.5 is shown as 2501, and since the save writes the form's amount, the row
    // ends up with 2501 although only the memo was edited.
    EXPECT_EQ(form().amount, 2501) << "halves away from zero";
    EXPECT_TRUE(form().isFixedIncome);
    EXPECT_EQ(form().editingIncomeId, QStringLiteral("inc-1"));
    // The loaded record is kept beside the form's fields. The creation time and the fixed income
    // link have to survive the save although no intent here sets them.
    ASSERT_TRUE(form().originalIncome);
    send(UpdateIncomeMemo{QStringLiteral("March")});
    send(SaveIncome{});
    EXPECT_EQ(std::get<IncomeEntrySaved>(viewModel->state()).savedIncomeId, QStringLiteral("inc-1"));
    const Row row = *storedIncome("inc-1");
    EXPECT_EQ(row.value("created_at"), createdAt);
    EXPECT_EQ(row.value("fixed_income_id").toString(), QStringLiteral("fx-1"));
    EXPECT_EQ(row.value("amount").toDouble(), 2501.0);
    EXPECT_EQ(row.value("memo").toString(), QStringLiteral("March"));
}

// A new shared income is created by whoever is signed in, while an edit keeps the creator it was
// loaded with. So bob editing alice's income must still send "alice".
TEST_F(IncomeEntryViewModelTest, SharedSavesTakeTheirCreatorFromTheLoadedIncomeOrTheSignedInAccount) {
    struct Case {
        const char* name;
        bool edit;
        std::optional<QString> signedInAs;
        QString wantCreator;
        QString wantError;  // empty: saved
    };
    const Case cases[] = {
        {"new, signed in", false, QStringLiteral("user-1"), QStringLiteral("user-1"), {}},
        {"edit of another member's income", true, QStringLiteral("bob"), QStringLiteral("alice"), {}},
        {"new, nobody signed in", false, std::nullopt, QString(), QStringLiteral("Shared income creator is required")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        // Has to follow freshCase(), which signs "user-1" in again.
        signedIn = c.signedInAs;
        if (c.edit) {
            const qint64 localId = storeShared(QStringLiteral("alice"));
            send(LoadIncomeForEdit{QStringLiteral("cloud-g1"), kGroup});
            EXPECT_EQ(form().amount, 70000);
            EXPECT_EQ(form().categoryId, QStringLiteral("income_salary"));
            // Stays empty for a shared income; the personal edit above is where it is set.
            EXPECT_EQ(form().originalIncome, std::nullopt);
            (void)localId;
        } else {
            send(InitNewIncome{std::nullopt, kGroup, {{QStringLiteral("income_salary"), QStringLiteral("Salary")}}});
            send(UpdateIncomeAmount{300});
            send(SelectIncomeCategory{QStringLiteral("income_salary")});
        }
        send(UpdateIncomeSource{QStringLiteral("  Rent  ")});
        send(SaveIncome{});
        // Holds the record handed to the ledger even if it was refused: the case with nobody
        // signed in also counts one, with an empty creator. The form thus passes the save on and
        // shows the refusal it gets back.
        ASSERT_EQ(sharedIncomes->saved.size(), 1);
        const SharedIncome& sent = sharedIncomes->saved[0];
        EXPECT_EQ(sent.createdByUserId, c.wantCreator);
        EXPECT_EQ(sent.source, QStringLiteral("Rent"));
        EXPECT_EQ(sent.groupId, kGroup);
        // Both ids are sent for an edit and neither for a new income, which is how the two kinds
        // of save differ in the record.
        EXPECT_EQ(sent.cloudId.has_value(), c.edit);
        EXPECT_EQ(sent.id.has_value(), c.edit);
        if (!c.wantError.isEmpty()) {
            EXPECT_EQ(form().errorMessage, c.wantError) << "word for word";
        } else {
            const auto& saved = std::get<IncomeEntrySaved>(viewModel->state());
            // A new shared income reports an empty id once saved, so callers must not rely on one
            // there; an edit reports its cloud id.
            EXPECT_EQ(saved.savedIncomeId, c.edit ? QStringLiteral("cloud-g1") : QString());
        }
    }
}

// The save is stopped inside the ledger while the form gets another amount and a second save. What
// is stored must be the 1000 from the start, not the 2000 typed meanwhile.
TEST_F(IncomeEntryViewModelTest, EachSaveWorksOnTheFormAsItWasWhenItStarted) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        freshCase();
        // Failures are keyed by the name of the ledger call and carry the message that the form
        // has to show unchanged.
        if (fails) sharedIncomes->failures["saveIncome"] = QStringLiteral("not_authorized: Failed to save shared income");
        send(InitNewIncome{std::nullopt, kGroup, {{QStringLiteral("income_salary"), QStringLiteral("Salary")}}});
        send(UpdateIncomeAmount{1000});
        send(SelectIncomeCategory{QStringLiteral("income_salary")});
        // Makes the ledger call wait until releaseAll(). The save is therefore started without
        // send(), which would wait for a task that cannot finish yet.
        sharedIncomes->held.held = true;
        QCoro::Task<void> running = viewModel->onIntent(SaveIncome{});
        EXPECT_TRUE(form().isSaving);
        send(UpdateIncomeAmount{2000});
        EXPECT_EQ(form().amount, 2000) << "fields still change while saving";
        send(SaveIncome{});
        EXPECT_EQ(sharedIncomes->calls("saveIncome"), 1) << "a second save while one runs does nothing";
        sharedIncomes->held.releaseAll();
        // Waits for the released save to end; only then is the outcome in the state.
        awaitTask(std::move(running));
        ASSERT_EQ(sharedIncomes->saved.size(), 1);
        EXPECT_EQ(sharedIncomes->saved[0].amount, 1000.0);
        if (fails) {
            // A failed save brings back the form it started from, plus the error, so the 2000
            // typed in between is lost.
            EXPECT_EQ(form().amount, 1000) << "the outcome replaces the change";
            EXPECT_FALSE(form().isSaving);
            EXPECT_EQ(form().errorMessage, QStringLiteral("not_authorized: Failed to save shared income"));
        } else {
            EXPECT_TRUE(std::holds_alternative<IncomeEntrySaved>(viewModel->state()));
        }
    }
}

// ---- analytics ----

TEST_F(IncomeEntryViewModelTest, SavesReportTheirAmountBucketCategoryTypeAndLedger) {
    // The amounts sit on the edges of the buckets, and the upper edge belongs to the lower bucket:
    // 1000 is still "0-1k" and 1001 is "1k-5k", 500000 is "300k-500k" and 500001 is "500k+".
    const QString custom = addPersonalCategory(QStringLiteral("Tips"));
    struct Case {
        qint64 amount;
        QString categoryId;
        const char* bucket;
        const char* categoryType;
        const char* categoryName;
    };
    // A null name means the name is not compared. A selected id that is in no category list can
    // still be saved and is reported as "unknown".
    const Case cases[] = {
        {1, QStringLiteral("income_salary"), "0-1k", "default", nullptr},
        {1000, QStringLiteral("income_salary"), "0-1k", "default", nullptr},
        {1001, custom, "1k-5k", "custom", "Tips"},
        {500000, custom, "300k-500k", "custom", "Tips"},
        {500001, QStringLiteral("gone-category"), "500k+", "unknown", "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        readyNewPersonal(c.amount);
        // Replaces the category that readyNewPersonal() has just selected.
        send(SelectIncomeCategory{c.categoryId});
        send(UpdateIncomeMemo{QStringLiteral(" m ")});
        send(SaveIncome{});
        const std::vector<Json> events = analytics.named(QStringLiteral("add_income"));
        ASSERT_FALSE(events.empty());
        // The events of earlier rounds are still in the list, so the newest one is at the back.
        const Json& event = events.back();
        EXPECT_EQ(jsonString(event["amount_bucket"]), QString::fromLatin1(c.bucket));
        EXPECT_EQ(jsonString(event["category_type"]), QString::fromLatin1(c.categoryType));
        if (c.categoryName) {
            EXPECT_EQ(jsonString(event["category_name"]), QString::fromLatin1(c.categoryName));
        }
        EXPECT_EQ(jsonString(event["ledger_scope"]), QStringLiteral("personal"));
        EXPECT_TRUE(event["has_memo"].get<bool>());
        EXPECT_FALSE(event["has_source"].get<bool>());
    }
    // An amount of 0 cannot be saved, so it is never reported.
    readyNewPersonal(0);
    send(SaveIncome{});
    // Equal to the number of table rows: the save with amount 0 just above added nothing.
    EXPECT_EQ(analytics.count(QStringLiteral("add_income")), int(std::size(cases)));

    storeShared();
    // The form is sent back unchanged; the source reported below is the one storeShared() put into
    // the row.
    send(LoadIncomeForEdit{QStringLiteral("cloud-g1"), kGroup});
    send(SaveIncome{});
    const Json edit = analytics.named(QStringLiteral("edit_income")).back();
    EXPECT_EQ(jsonString(edit["ledger_scope"]), QStringLiteral("shared"));
    EXPECT_TRUE(edit["has_source"].get<bool>());
}

TEST_F(IncomeEntryViewModelTest, DeletesReportTheLedgerTheyDeletedIn) {
    storePersonal(income(QStringLiteral("inc-1"), localMs(QDate(2025, 3, 2))));
    send(LoadIncomeForEdit{QStringLiteral("inc-1"), {}});
    send(DeleteIncome{});
    EXPECT_TRUE(std::get<IncomeEntrySaved>(viewModel->state()).wasDeleted);
    // A personal delete marks the row and keeps it, so it can still be read here.
    EXPECT_FALSE(storedIncome("inc-1")->isNull("deleted_at"));

    const qint64 localId = storeShared();
    send(LoadIncomeForEdit{QStringLiteral("cloud-g1"), kGroup});
    send(DeleteIncome{});
    // The saved state carries the cloud id and the date of the income itself, 1 March, not the
    // time of the delete.
    EXPECT_EQ(std::get<IncomeEntrySaved>(viewModel->state()), (IncomeEntrySaved{QStringLiteral("cloud-g1"), QDateTime::fromMSecsSinceEpoch(localMs(QDate(2025, 3, 1))), true}));
    EXPECT_TRUE(sharedIncomes->rows[localId].deletedAt);

    const std::vector<Json> events = analytics.named(QStringLiteral("delete_income"));
    // One event for each ledger, in the order of the deletes; this test never resets anything in
    // between.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(jsonString(events[0]["ledger_scope"]), QStringLiteral("personal"));
    EXPECT_EQ(jsonString(events[1]["ledger_scope"]), QStringLiteral("shared"));
}

// ---- mends ----

TEST_F(IncomeEntryViewModelTest, AnIncomeDeletedElsewhereBeforeItsUpdateIsNotReportedSaved) {
    storePersonal(income(QStringLiteral("inc-1"), localMs(QDate(2025, 3, 2))));
    send(LoadIncomeForEdit{QStringLiteral("inc-1"), {}});
    ASSERT_TRUE(incomes->remove(QStringLiteral("inc-1")).isSuccess());  // another window deleted it
    send(UpdateIncomeAmount{777});
    send(SaveIncome{});
    // The form goes back to ready with the error rather than to saved, and no edit is reported.
    EXPECT_EQ(form().errorMessage, QStringLiteral("Income not found"));
    EXPECT_FALSE(form().isSaving);
    EXPECT_FALSE(storedIncome("inc-1")->isNull("deleted_at")) << "still deleted";
    EXPECT_EQ(analytics.count(QStringLiteral("edit_income")), 0);
    // The repository calls an update of a deleted income a success, so the form cannot take that
    // answer alone as proof that something was stored.
    EXPECT_TRUE(incomes->update(income(QStringLiteral("inc-1"), 0)).isSuccess()) << "the store's own answer is unchanged";
}

TEST_F(IncomeEntryViewModelTest, ADeleteGoesToTheLedgerTheIncomeWasLoadedFromWhileASwitchIsPending) {
    storePersonal(income(QStringLiteral("inc-1"), localMs(QDate(2025, 3, 2))));
    send(LoadIncomeForEdit{QStringLiteral("inc-1"), {}});
    // On an edit the switch changes the ledger chosen in the form while the stored income stays
    // where it is. Delete must go by where it was loaded from.
    send(SwitchIncomeLedger{kGroup, {}});
    ASSERT_TRUE(form().isSharedMode());
    send(DeleteIncome{});
    EXPECT_TRUE(std::get<IncomeEntrySaved>(viewModel->state()).wasDeleted);
    EXPECT_FALSE(storedIncome("inc-1")->isNull("deleted_at"));
    // Guards against sending a personal id to the shared ledger just because the form shows a
    // group by now.
    EXPECT_EQ(sharedIncomes->calls("deleteIncome"), 0);
    EXPECT_EQ(jsonString(analytics.named(QStringLiteral("delete_income")).back()["ledger_scope"]), QStringLiteral("personal"));

    // A shared income is deleted in its own group, not in the one picked since.
    const qint64 localId = storeShared();
    send(LoadIncomeForEdit{QStringLiteral("cloud-g1"), kGroup});
    send(SwitchIncomeLedger{QStringLiteral("g2"), {}});
    send(DeleteIncome{});
    EXPECT_TRUE(std::get<IncomeEntrySaved>(viewModel->state()).wasDeleted);
    EXPECT_TRUE(sharedIncomes->rows[localId].deletedAt);
}

// ---- the provider ----

TEST_F(IncomeEntryViewModelTest, TheProviderBuildsOneFormPerWatcherOverTheDefaultSharedSeams) {
    // Signed out, and a backend nobody answers at.
    BackendConfig unreachable;
    unreachable.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    unreachable.publishableKey = QStringLiteral("key");
    // Bounds the wait for a request that gets no answer to two seconds.
    unreachable.defaultTimeoutMs = 2000;
    // Only the backend client is replaced; whatever else the form needs comes from the default
    // providers.
    ProviderContainer container(std::vector<Override>{
        backendClientProvider.overrideWithValue(std::make_shared<BackendClient>(unreachable, std::make_unique<MemoryTokenStore>()))});
    QObject watcher;
    // Keeps the provider's form alive: both reads below get the same object for as long as this
    // subscription lasts.
    Subscription watching = container.listen(incomeEntryViewModelProvider, &watcher, [](const auto&) {});
    std::shared_ptr<IncomeEntryViewModel> form = container.read(incomeEntryViewModelProvider);
    EXPECT_TRUE(std::holds_alternative<IncomeEntryLoading>(form->state()));
    EXPECT_EQ(container.read(incomeEntryViewModelProvider), form);

    // The shared ledger's categories cannot be read, so none are offered; with
    // nobody signed in the shared store refuses the save before any request.
    awaitTask(form->onIntent(InitNewIncome{std::nullopt, kGroup, {}}));
    const auto& ready = std::get<IncomeEntryReady>(form->state());
    EXPECT_TRUE(ready.categories.isEmpty());
    awaitTask(form->onIntent(UpdateIncomeAmount{100}));
    awaitTask(form->onIntent(SelectIncomeCategory{QStringLiteral("income_salary")}));
    awaitTask(form->onIntent(SaveIncome{}));
    EXPECT_EQ(std::get<IncomeEntryReady>(form->state()).errorMessage, QStringLiteral("Shared income creator is required"));

    // The test's own pointer is given up first, then the subscription. Disposal is deferred, so it
    // has to be flushed before the check.
    form.reset();
    watching.cancel();
    container.flushDisposals();
    EXPECT_FALSE(container.exists(incomeEntryViewModelProvider)) << "released when unwatched";
}

}  // namespace
}  // namespace quillet::test
