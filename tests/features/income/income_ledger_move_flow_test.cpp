/*
 * Runs the income move flow against a real widget and checks what the user would see: the confirm
 * dialog, the message bar, the callback and the returned bool. The fixture passes its own shared
 * store and scripted move service into a provider container, so a test can set them up beforehand
 * and read them afterwards. A test starts the flow as a coroutine, pumps the event loop until the
 * dialog can appear, clicks a button and only then awaits the result. The message bar hangs on the
 * screen's window, so the screen must live as long as the bar is read.
 */
#include "in_memory_shared_income.h"

#include "base/error.h"
#include "features/income/data/income_ledger_move_service_provider.h"
#include "features/income/domain/income_ledger_move_service.h"
#include "features/income/presentation/desktop/income_ledger_move_flow.h"
#include "features/income/presentation/income_ledger_move_texts.h"
#include "platform/state/provider_container.h"
#include "services/device/connectivity_service.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Answers every move with the failure message it is given (success when empty).
class ScriptedIncomeMoveService : public IncomeLedgerMoveService {
public:
    // Empty dependencies are enough, because the overridden move uses none of them.
    ScriptedIncomeMoveService() : IncomeLedgerMoveService(Dependencies{}) {}
    QString failWith;
    QList<IncomeLedgerMoveRequest> requests;
    QCoro::Task<Result<IncomeLedgerMoveOutcome>> move(IncomeLedgerMoveRequest request) override {
        // Recorded before the answer is chosen, so a refused move shows up in the list as well.
        requests.append(request);
        if (failWith.isEmpty()) co_return Success<IncomeLedgerMoveOutcome>{{}};
        co_return Failure(failWith);
    }
};

// With failing, the connectivity provider throws while it is being built, which is different from
// a service that reports no network.
enum class Network { online, offline, failing };
enum class Answer { none, cancel, confirm };

const QString kConfirmDialog = QStringLiteral("incomeLedgerMoveConfirmDialog");

class IncomeLedgerMoveFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_unique<QWidget>();
        screen->resize(600, 400);
        screen->show();
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT can leave its dialog open. Rejecting it and pumping
        // events lets the remaining work run while the screen still exists.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
        QCoreApplication::processEvents();
        screen.reset();
    }
    // The container is new for each run, but it wraps the fixture's shared and service objects, so
    // rows and requests stay readable through the fixture.
    std::unique_ptr<ProviderContainer> containerFor(Network network) {
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedIncomeRepositoryProvider.overrideWithValue(shared),
            incomeLedgerMoveServiceProvider.overrideWithValue(service),
            connectivityServiceProvider.overrideWith([network](Ref&) -> std::shared_ptr<ConnectivityService> {
                // Thrown from the factory itself, so the flow gets no service to ask. The table
                // expects the dialog to open all the same: an unknown network state does not block
                // a move, a known offline state does.
                if (network == Network::failing) throw Error(QStringLiteral("no network facts"));
                auto source = std::make_unique<FakeConnectivitySource>();
                source->kinds = {network == Network::online ? QStringLiteral("wifi") : QStringLiteral("none")};
                return std::make_shared<ConnectivityService>(std::move(source));
            }),
        });
    }
    // The flow does not hand out its dialog, so it is looked up by object name among the top-level
    // windows. Hidden ones are skipped, since a closed dialog can stay in that list until it is
    // deleted. Null means none is open.
    QDialog* openDialog() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->objectName() == kConfirmDialog) return qobject_cast<QDialog*>(widget);
        return nullptr;
    }
    // Joins every label so that a sentence can be searched for without knowing which label holds
    // it.
    QString dialogText(QDialog* dialog) const {
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
        return texts.join(u'\n');
    }
    QString snackText() const { return SnackMessage::of(screen->window())->text(); }
    // The message's kind is read from its style sheet, so a change of the error colour has to be
    // made here too.
    bool snackIsRed() const { return SnackMessage::of(screen->window())->styleSheet().contains(QStringLiteral("#ef4444")); }

    std::shared_ptr<InMemorySharedIncomes> shared = std::make_shared<InMemorySharedIncomes>();
    std::shared_ptr<ScriptedIncomeMoveService> service = std::make_shared<ScriptedIncomeMoveService>();
    std::unique_ptr<QWidget> screen;
    const QList<SharedLedgerGroup> groups{{QStringLiteral("g1"), QStringLiteral("Home")}, {QStringLiteral("g2"), QStringLiteral("Trip")}};
};

// Each row is one way out of the flow: nothing to do, blocked before the dialog, cancelled, failed
// after confirming, or moved. All rows share one screen, while the container is rebuilt per row.
TEST_F(IncomeLedgerMoveFlowTest, FlowTable) {
    const LedgerRef personal = LedgerRef::personal();
    const LedgerRef home = LedgerRef::shared(QStringLiteral("g1"));
    // Absent from groups. As a target it is blocked, but as a source it may still be moved out of,
    // and the dialog then calls it 'Separate'.
    const LedgerRef unknown = LedgerRef::shared(QStringLiteral("g9"));
    struct Case {
        const char* name;
        LedgerRef source, target;
        Network network;
        Answer answer;
        bool returns;
        // Follows the click on confirm, not the outcome: a refused move expects true here and
        // false in returns.
        bool confirmedCallback;
        QString message;  // the message bar's text afterwards; empty: none shown
        bool red = true;
        // Handed to the scripted service. The row with the shared source gone leaves it empty, so
        // its failure has to come from the flow's own lookup and not from the service.
        QString failWith = {};
        AppLanguage language = AppLanguage::English;
        QString dialogContains = {};
    };
    // Expected online and offline alike, so an unknown target is judged before the connection is.
    const QString unavailable = QStringLiteral("This ledger isn't available. Check your ledger list.");
    const QString generic = QStringLiteral("Couldn't move the expense. Please try again.");
    const Case cases[] = {
        {"the same ledger", home, home, Network::online, Answer::none, false, false, {}},
        {"an unknown target", personal, unknown, Network::online, Answer::none, false, false, unavailable},
        {"an unknown target offline", personal, unknown, Network::offline, Answer::none, false, false, unavailable},
        {"offline into a shared ledger", personal, home, Network::offline, Answer::none, false, false,
         QStringLiteral("Moving to or from a separate ledger needs an internet connection.")},
        {"a failing connectivity service", personal, home, Network::failing, Answer::cancel, false, false, {}},
        {"cancelled", home, personal, Network::online, Answer::cancel, false, false, {}},
        {"a shared source gone", home, personal, Network::online, Answer::confirm, false, true,
         QStringLiteral("The original expense wasn't found. It may have been deleted on another device or by a member.")},
        {"a refusal", personal, home, Network::online, Answer::confirm, false, true,
         QStringLiteral("Only the person who recorded an expense and the admins can edit or delete it."), true,
         QStringLiteral("not_authorized: Failed to save shared income")},
        {"another move running", personal, home, Network::online, Answer::confirm, false, true, generic, true,
         IncomeLedgerMoveService::kInFlight},
        {"moved, in Japanese", personal, home, Network::online, Answer::confirm, true, true, QStringLiteral("「Home」へ移動しました"), false,
         {}, AppLanguage::Japanese, QStringLiteral("この収入を「Home」へ移動します。")},
        {"out of a ledger not listed", unknown, personal, Network::online, Answer::cancel, false, false, {}, true, {}, AppLanguage::English,
         QStringLiteral("This income will move from 'Separate' to 'Main ledger' and leave the original ledger's stats.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the flow starts, because its texts are compared in this language. Every row
        // sets its own, so the Japanese one does not carry over into the next.
        const ScopedLanguage language(c.language);
        // The bar outlives a row. Without this, a row that expects no message would read the text
        // of the one before it.
        SnackMessage::of(screen->window())->clear();
        service->requests.clear();
        service->failWith = c.failWith;
        std::unique_ptr<ProviderContainer> container = containerFor(c.network);
        IncomeLedgerMoveFields fields;
        fields.amount = 3000;
        bool confirmed = false;
        // No shared row has the id cloud-missing, so confirming a move out of Home ends in the
        // not-found message. Moves out of the personal ledger still reach the service with it.
        QCoro::Task<bool> flow = runIncomeLedgerMoveFlow(screen.get(), *container, fields, groups, QStringLiteral("cloud-missing"),
                                                         [&confirmed] { confirmed = true; }, c.source, c.target);
        QCoreApplication::processEvents();
        QDialog* dialog = openDialog();
        // Answer::none also states that no dialog may open.
        EXPECT_EQ(dialog != nullptr, c.answer != Answer::none);
        if (dialog) {
            if (!c.dialogContains.isEmpty()) {
                EXPECT_TRUE(dialogText(dialog).contains(c.dialogContains)) << dialogText(dialog).toStdString();
            }
            const char* button = c.answer == Answer::confirm ? "income_ledger_move_confirm_button" : "income_ledger_move_cancel_button";
            dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        }
        // Awaited after the click; before it, the flow would still be waiting for an answer to its
        // dialog.
        EXPECT_EQ(awaitTask(std::move(flow)), c.returns);
        EXPECT_EQ(confirmed, c.confirmedCallback);
        EXPECT_EQ(snackText(), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(snackIsRed(), c.red);
        }
    }
}

// The flow is given only a cloud id for the source, while the request must carry the store's local
// id, so the lookup in between is what this checks.
TEST_F(IncomeLedgerMoveFlowTest, ASharedSourceIsFoundByItsCloudIdAndMovedByItsLocalId) {
    SharedIncome row;
    row.groupId = QStringLiteral("g1");
    row.cloudId = QStringLiteral("cloud-1");
    const qint64 localId = shared->add(row);
    std::unique_ptr<ProviderContainer> container = containerFor(Network::online);
    IncomeLedgerMoveFields fields;
    fields.amount = 1200;
    QCoro::Task<bool> flow = runIncomeLedgerMoveFlow(screen.get(), *container, fields, groups, QStringLiteral("cloud-1"), {},
                                                     LedgerRef::shared(QStringLiteral("g1")), LedgerRef::shared(QStringLiteral("g2")));
    QCoreApplication::processEvents();
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->findChild<QPushButton*>(QStringLiteral("income_ledger_move_confirm_button"))->click();
    EXPECT_TRUE(awaitTask(std::move(flow)));
    // Must stop the test on a mismatch, as the next lines index the first request.
    ASSERT_EQ(service->requests.size(), 1);
    EXPECT_EQ(service->requests[0].source, (IncomeMoveSource{SharedIncomeSource{QStringLiteral("g1"), localId}}));
    EXPECT_EQ(service->requests[0].target, LedgerRef::shared(QStringLiteral("g2")));
    EXPECT_EQ(service->requests[0].fields.amount, 1200.0);
    EXPECT_EQ(snackText(), QStringLiteral("Moved to 'Trip'"));
}

TEST_F(IncomeLedgerMoveFlowTest, AClosedScreenEndsTheFlowWithoutAMove) {
    std::unique_ptr<ProviderContainer> container = containerFor(Network::online);
    shared->held.held = true;  // the source lookup waits
    QCoro::Task<bool> flow = runIncomeLedgerMoveFlow(screen.get(), *container, {}, groups, QStringLiteral("cloud-1"), {},
                                                     LedgerRef::shared(QStringLiteral("g1")), LedgerRef::personal());
    // The dialog opens although the store is held, so the source is looked up only after the user
    // confirms.
    QCoreApplication::processEvents();
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->findChild<QPushButton*>(QStringLiteral("income_ledger_move_confirm_button"))->click();
    // Gives the flow a turn to resume from the closed dialog and reach the held lookup.
    QCoreApplication::processEvents();
    ASSERT_EQ(shared->held.pending(), 1);
    // The order matters: the screen goes while the flow is suspended, and the release then resumes
    // it without its parent widget. It has to end with false and must not reach the service.
    screen.reset();
    shared->held.releaseAll();
    EXPECT_FALSE(awaitTask(std::move(flow)));
    EXPECT_TRUE(service->requests.isEmpty());
}

}  // namespace
}  // namespace quillet::test
