/*
 * Builds a desktop entry panel for tests: a navigator in a shown window over a real database and a
 * development backend, with shared ledgers, dialogs, connectivity and the ledger move replaced by
 * doubles. SetUp fills a provider container with overrides tied to fixture members, and a test
 * steers the panel through those members. The open helper pushes a screen and waits for its form;
 * the popped value lands in a shared holder that closed waits for. The doubles point into the
 * fixture, so TearDown destroys the navigator and then the container before the members go.
 */
#pragma once

#include "fake_file_dialogs.h"

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/account/data/auth_repository.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense/data/expense_ledger_move_service_provider.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense_image/domain/expense_attachment_store.h"
#include "features/expense/domain/expense_ledger_move_service.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
#include "features/expense/presentation/desktop/desktop_expense_overlay.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/notification/presentation/widgets/ai_refusal_dialogs.h"
#include "models/expense_image_path_helper.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "gemini_proxy_backend.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "services/device/connectivity_service.h"
#include "services/gemini_service_provider.h"
#include "support/refusing_shared_expenses.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/ready_shared_access.h"
#include "support/recorded_analytics.h"
#include "widgets/snack_message.h"

#include "core/database/database.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace quillet::test {

// Shared ledgers in memory: the groups, their categories, the rows written
// and the photo memos attached; a write can fail once or be refused.
struct MemoryLedgers {
    QList<SharedLedgerGroup> groups{{QStringLiteral("g-home"), QStringLiteral("우리집")}};
    // Keyed by group id. A group with no entry reads as an empty list, because the provider
    // override looks it up with operator[].
    std::map<QString, QList<SharedCategory>> categories{
        {QStringLiteral("g-home"), {{QStringLiteral("s-food"), QStringLiteral("g-home"), QStringLiteral("식비")},
                                    {QStringLiteral("s-etc"), QStringLiteral("g-home"), QStringLiteral("기타")}}}};
    QList<QList<SharedExpense>> writes;  // each call, its rows (also failed ones)
    // Accepted rows only. The ids given out follow the length of this list, so taking rows out
    // between saves would make ids repeat.
    QList<SharedExpense> stored;
    QList<SharedExpense> dayRows;  // what the mirror holds for a day read
    bool holdDayReads = false;     // a day read waits while set
    int failNext = 0;              // calls that fail before one succeeds
    bool refuse = false;           // not authorised
    std::vector<std::pair<QString, QString>> attached;  // (cloud id, file name)
    bool failAttach = false;

    SharedLedgerAccess access() const {
        return test::readyAccess(groups);
    }

    struct Repository : test::RefusingSharedExpenses {
        // Borrowed, so the ledgers must outlive the repository.
        MemoryLedgers* owner;
        explicit Repository(MemoryLedgers* ledgers) : owner(ledgers) {}
        // A refusal wins over failNext and does not use it up. With failNext at 2, two writes fail
        // with the network text and the third goes through.
        std::optional<QString> refusal() {
            if (owner->refuse) return QStringLiteral("not_authorized: Failed to save shared expense");
            if (owner->failNext > 0) {
                --owner->failNext;
                return QStringLiteral("Failed to save shared expense: network");
            }
            return std::nullopt;
        }
        QCoro::Task<Result<qint64>> saveExpense(SharedExpense expense) override {
            // Logged before the refusal check, so one failure and a retry leave two entries in
            // writes but one row in stored.
            owner->writes.append({expense});
            if (const std::optional<QString> failure = refusal()) co_return Failure(*failure);
            // The first row gets id 1 and cloud-1, the second id 2 and cloud-2; the caller's own
            // copy stays as it was.
            expense.id = owner->stored.size() + 1;
            expense.cloudId = QStringLiteral("cloud-") + QString::number(*expense.id);
            owner->stored.append(expense);
            co_return Success<qint64>{*expense.id};
        }
        QCoro::Task<Result<qint64>> saveInstallmentSeries(QList<SharedExpense> expenses) override {
            owner->writes.append(expenses);
            if (const std::optional<QString> failure = refusal()) co_return Failure(*failure);
            // Unlike a single save, the rows of a series keep the ids they came with, so
            // cloudIdForLocalId finds them only if those were already set.
            owner->stored.append(expenses);
            // Gives the position of the first row of the series: three rows added to two stored
            // ones give 5 - 3 + 1 = 3.
            co_return Success<qint64>{qint64(owner->stored.size() - expenses.size() + 1)};
        }
        // Ignores the group and the dates and answers with dayRows. While held it polls every 5 ms
        // without blocking the event loop, so a test can act on the panel during the read and then
        // clear the flag to let it finish.
        QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString, QDate, QDate, bool) override {
            while (owner->holdDayReads) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return Success<QList<SharedExpense>>{QList<SharedExpense>(owner->dayRows)};
        }
        // Answers success without a row, which callers must tell apart from a failure.
        QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString, qint64) override {
            co_return Success<std::optional<SharedExpense>>{std::nullopt};
        }
        QCoro::Task<std::optional<QString>> cloudIdForLocalId(qint64 localId) override {
            for (const SharedExpense& row : owner->stored)
                if (row.id == localId) co_return row.cloudId;
            co_return std::nullopt;
        }
    };

    // Inserts are logged in attached, while reads come back empty and deletes do nothing, so a
    // test checks the log rather than reading memos back.
    struct Attachments : ExpenseAttachmentStore {
        MemoryLedgers* owner;
        explicit Attachments(MemoryLedgers* ledgers) : owner(ledgers) {}
        QCoro::Task<QList<ExpenseAttachment>> getByExpense(QString) override { co_return QList<ExpenseAttachment>(); }
        QCoro::Task<Grouped> getAllActiveGrouped() override { co_return Grouped(); }
        QCoro::Task<ExpenseAttachment> insert(QString cloudId, QString fileName) override {
            // Thrown inside the coroutine, so it surfaces where the caller awaits the insert, and
            // nothing is logged.
            if (owner->failAttach) throw Error(QStringLiteral("attachment store is offline"));
            owner->attached.emplace_back(cloudId, fileName);
            ExpenseAttachment attachment;
            // Default-built: it carries neither the cloud id nor the file name passed in.
            co_return attachment;
        }
        QCoro::Task<void> softDelete(ExpenseAttachment) override { co_return; }
        QCoro::Task<void> softDeleteByExpense(QString) override { co_return; }
    };
};

// The personal store, whose early payoff can fail or be watched.
struct HookedRepository : ExpenseRepositoryImpl {
    using ExpenseRepositoryImpl::ExpenseRepositoryImpl;
    bool failPayoff = false;
    std::function<void()> duringPayoff;
    Result<EarlyPayoffResult> completeEarlyPayoff(qint64 currentNumber, const QString& groupId) override {
        // The hook runs first, even when the payoff is set to fail, so it sees the panel in the
        // middle of the call and the database before the payoff.
        if (duringPayoff) duringPayoff();
        if (failPayoff) return Failure(QStringLiteral("Failed to process early payoff"));
        return ExpenseRepositoryImpl::completeEarlyPayoff(currentNumber, groupId);
    }
};

// The busy and rate-limit dialogs, recorded instead of shown.
struct RecordedRefusals : AiRefusalDialogs {
    QStringList shown;  // "busy", "rate_limit:<source>:<daily|monthly>"
    QCoro::Task<bool> showServerBusy(QWidget*) override {
        shown << QStringLiteral("busy");
        // Answers at once, so the caller goes on as if the dialog had returned false.
        co_return false;
    }
    QCoro::Task<void> showRateLimit(QWidget*, RateLimitExceededInfo info, QString source) override {
        shown << QStringLiteral("rate_limit:") + source + (info.isDailyExceeded ? QStringLiteral(":daily") : QStringLiteral(":monthly"));
        co_return;
    }
};

// A move service that answers what the test sets, or raises.
struct ScriptedMoveService : ExpenseLedgerMoveService {
    // Empty dependencies are enough because the override of move does not call the base.
    ScriptedMoveService() : ExpenseLedgerMoveService(Dependencies{}) {}
    std::optional<Result<ExpenseLedgerMoveOutcome>> answer;  // none: raises
    QList<ExpenseLedgerMoveRequest> requests;
    QCoro::Task<Result<ExpenseLedgerMoveOutcome>> move(ExpenseLedgerMoveRequest request) override {
        // Logged before the throw, so a test can check what was asked for even when the move
        // raises.
        requests << request;
        // An exception and a returned Failure are separate roads for the caller; leaving answer
        // empty tests the first, setting a Failure tests the second.
        if (!answer) throw Error(QStringLiteral("journal is locked"));
        co_return *answer;
    }
};

// The desktop entry panel in a window over a real database, the development
// backend reading images, shared ledgers in memory and a fixed clock.
class DesktopEntryPanelTest : public DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        // The category cache is static and outlives a test, so it is reset here and again in
        // TearDown to keep one test's categories out of the next.
        CategoryService::resetCacheForTesting();
        client = signedInClient(QStringLiteral("panel@example.com"));
        proxy = &devbackend::GeminiProxyBackend::of(backend());
        database = awaitTask(ExpenseDatabase::instance().database());
        // Clears the rows already there, so that the two inserted below are the whole list, with
        // food sorted before other.
        database->execute(QStringLiteral("DELETE FROM categories"));
        database->insert(QStringLiteral("categories"),
                         Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"}, {"sortOrder", 0}, {"isDefault", 1}});
        database->insert(QStringLiteral("categories"),
                         Row{{"id", "other"}, {"name", "기타"}, {"emoji", "more_horiz"}, {"sortOrder", 1}, {"isDefault", 1}});
        receipts = env.folder() + QStringLiteral("/receipts");
        QDir().mkpath(receipts);
        ExpenseImagePathHelper::setReceiptsFolder(receipts);

        auto ports = std::make_shared<GeminiServicePorts>();
        // A raw pointer: the client must live as long as the container that holds these ports.
        ports->backend = client.get();
        ports->deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        ports->categoryNames = []() -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("식비"), QStringLiteral("기타")}; };
        ports->activePaymentMethods = []() -> QCoro::Task<QList<PaymentMethodEntity>> { co_return QList<PaymentMethodEntity>(); };
        auto source = std::make_unique<FakeConnectivitySource>();
        // Taken before the source is moved into the service, so a test can still drive it. The
        // service owns the source, and the pointer is good only while the service lives.
        connectivity = source.get();
        auto connection = std::make_shared<ConnectivityService>(std::move(source));
        signedOutClient = newClient();
        // The overrideWith lambdas read fixture members when their provider is built. A test that
        // changes signedIn, repository or mover must do so before the first read, or invalidate
        // the provider afterwards.
        std::vector<Override> overrides{
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(env.folder() + QStringLiteral("/prefs.json"))),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
            geminiServicePortsProvider.overrideWithValue(ports),
            aiRefusalDialogsProvider.overrideWithValue(refusals),
            fileDialogsProvider.overrideWithValue(fileDialogs),
            connectivityServiceProvider.overrideWithValue(connection),
            authRepositoryProvider.overrideWith([this](Ref&) {
                AuthRepository::Dependencies auth;
                auth.client = signedIn ? client.get() : signedOutClient.get();
                return std::make_shared<AuthRepository>(auth);
            }),
            expenseRepositoryProvider.overrideWith([this](Ref&) { return std::static_pointer_cast<ExpenseRepository>(repository); }),
            expenseLedgerMoveServiceProvider.overrideWith(
                [this](Ref&) { return std::static_pointer_cast<ExpenseLedgerMoveService>(mover); })};
        // Called from SetUp and not from a constructor, so that a derived fixture's version is the
        // one that runs.
        for (Override& shared : sharedLedgerOverrides()) overrides.push_back(std::move(shared));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        window.resize(1400, 900);
        navigator = new DesktopNavigator(*container, DesktopScreenRegistry().factory(), nullptr, &window);
        navigator->resize(1400, 900);
        // Leaves one page on the stack before a test pushes its screen; closed takes a depth of 1
        // to mean that the pushed screen is gone.
        navigator->go(QStringLiteral("/help"));
        // Widgets in a hidden window report isVisible as false, so the window has to be shown for
        // checks on hints and dialogs.
        window.show();
    }
    // The shared ledgers the panel sees: in memory unless a test puts the real ones in.
    virtual std::vector<Override> sharedLedgerOverrides() {
        // The repository and attachment doubles share the one ledgers member, so a change made
        // during a test shows in their next call. The access and category lambdas read it when
        // their provider is built.
        return {
            sharedLedgerAccessProvider.overrideWith([this](Ref&) -> QCoro::Task<SharedLedgerAccess> { co_return ledgers.access(); }),
            sharedExpenseRepositoryProvider.overrideWithValue(std::make_shared<MemoryLedgers::Repository>(&ledgers)),
            sharedExpenseAttachmentStoreFactoryProvider.overrideWithValue(SharedExpenseAttachmentStoreFactory(
                [this](ProviderContainer&, const QString&) { return std::make_shared<MemoryLedgers::Attachments>(&ledgers); })),
            sharedCategoriesRemoteProvider.overrideWith([this](Ref&, const QString& groupId) -> QCoro::Task<QList<SharedCategory>> {
                // Checked each time a group's categories are built, so a test can fail one load
                // and let a later one succeed.
                if (failCategories) throw Error(QStringLiteral("categories are offline"));
                co_return QList<SharedCategory>(ledgers.categories[groupId]);
            })};
    }
    void TearDown() override {
        // Dialogs still open are rejected first, and events processed, so that code waiting for
        // their answer can finish while the navigator and container exist.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* open = qobject_cast<QDialog*>(top); open && open->isVisible()) open->reject();
        QApplication::processEvents();
        // Deleted by hand although window is its parent: the navigator refers to the container, so
        // it must go before the reset below.
        delete navigator;
        container.reset();
        ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
        CategoryService::resetCacheForTesting();
    }

    // One pass can post further events, so a few passes let short chains run out. This does not
    // wait for timers or replies; use processEventsUntil for those.
    static void settle() {
        for (int i = 0; i < 6; ++i) QApplication::processEvents();
    }
    // Pushes the location and returns its entry screen once the form is ready with at least one
    // category, or null if the top screen holds no entry screen.
    DesktopExpenseEntryScreen* open(const QString& location, const QVariantMap& extra = {}) {
        // A new holder for each call, so a late answer from an earlier screen lands in the old
        // holder and is not taken for this one's.
        result = std::make_shared<std::optional<QVariant>>();
        // The lambda captures nothing on purpose: a coroutine copies its parameters into its frame
        // but reads captures from the lambda object, which is gone once this statement ends. The
        // shared pointer keeps the holder alive until the pop.
        fireAndForget([](DesktopNavigator* navigator, QString where, QVariant extra,
                         std::shared_ptr<std::optional<QVariant>> into) -> QCoro::Task<> {
            const QVariant popped = co_await navigator->pushForResult(where, extra);
            *into = popped;
        }(navigator, location, extra.isEmpty() ? QVariant() : QVariant(extra), result));
        auto* screen = qobject_cast<DesktopExpenseEntryScreen*>(navigator->topScreen());
        // The entry screen may sit inside another widget, so the children are searched when the
        // top screen is not one itself.
        if (!screen) screen = navigator->topScreen()->findChild<DesktopExpenseEntryScreen*>();
        if (!screen) return nullptr;
        // The state is tested before form is called, because std::get throws on any other
        // alternative.
        processEventsUntil([&] { return std::holds_alternative<ExpenseEntryReady>(screen->state()) && !form(*screen).categories.isEmpty(); });
        settle();
        return screen;
    }
    // Needs a screen in the ready state; in any other it throws std::bad_variant_access.
    static const ExpenseEntryReady& form(const DesktopExpenseEntryScreen& screen) {
        return std::get<ExpenseEntryReady>(screen.state());
    }
    // Waits up to 10 seconds for both the stack to be back at one page and the popped value to
    // arrive. Without an earlier open there is no holder, and the depth alone decides.
    bool closed() {
        const bool done = processEventsUntil([&] { return navigator->depth() == 1 && (!result || result->has_value()); }, 10000);
        // Plain event processing can leave objects passed to deleteLater standing, so their
        // deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done;
    }
    QString snack() { return SnackMessage::of(&window)->text(); }
    // Searches the top-level widgets, because a dialog is a window of its own. Returns null when
    // none with that name and type shows up within waitMs.
    ExpenseEntryDialogFrame* dialog(const QString& name, int waitMs = 1000) {
        ExpenseEntryDialogFrame* found = nullptr;
        processEventsUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == name && top->isVisible()) found = qobject_cast<ExpenseEntryDialogFrame*>(top);
            return found != nullptr;
        }, waitMs);
        return found;
    }
    static void press(ExpenseEntryDialogFrame* frame, const QString& button) {
        // Catches the null that dialog returns on a timeout before it is dereferenced. The
        // assertion leaves this helper only; the test itself runs on.
        ASSERT_TRUE(frame);
        QTest::mouseClick(frame->findChild<QPushButton*>(button), Qt::LeftButton);
        settle();
    }
    static QPushButton* saveButton(QWidget* screen) { return screen->findChild<QPushButton*>(QStringLiteral("desktop_expense_save_button")); }
    static QPushButton* deleteButton(QWidget* screen) {
        return screen->findChild<QPushButton*>(QStringLiteral("desktop_expense_delete_button"));
    }

    // A picture outside the receipts folder.
    QString picture(const QString& name, int width = 60, int height = 90) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(230, 230, 220));
        for (int y = 6; y < height - 6; y += 8) for (int x = 6; x < width - 6; ++x) image.setPixel(x, y, qRgb(30, 30, 30));
        const QString path = env.folder() + QLatin1Char('/') + name;
        const QString suffix = name.section(QLatin1Char('.'), -1).toUpper();
        // The format comes from the last suffix in upper case, so a.png is written as PNG. A
        // suffix that Qt cannot write fails the expectation.
        EXPECT_TRUE(image.save(path, suffix == QStringLiteral("JPG") ? "JPG" : suffix.toLatin1().constData()));
        return path;
    }
    // A file dragged onto the screen and dropped (or only dragged over).
    static void drop(QWidget* target, const QStringList& paths, bool release = true) {
        // Lives on the stack, which is enough because sendEvent delivers both events before this
        // function returns.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Stopping here leaves the target as it looks while a file hovers over it.
        if (!release) return;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
    // Writes straight to the table, past the repository, and returns the new row id. The extra
    // columns are set after the defaults, so they can replace them. The cloud id is built from the
    // store, Cafe giving c-Cafe, so two rows of one store share it unless extra sets another.
    qint64 storedExpense(const QString& store, double amount, const QDateTime& when, Row extra = {}) {
        Row row{{QStringLiteral("store"), store},
                {QStringLiteral("amount"), amount},
                {QStringLiteral("categoryId"), QStringLiteral("food")},
                {QStringLiteral("date"), when.toMSecsSinceEpoch()},
                {QStringLiteral("cloud_id"), QString(QStringLiteral("c-") + store)}};
        for (int i = 0; i < extra.size(); ++i) row.set(extra.columns()[i], extra.values()[i]);
        return database->insert(QStringLiteral("expenses"), row);
    }

    // Declared first so that it is destroyed last: the other members may still use its folder and
    // database while they go.
    DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2026, 3, 12), QTime(10, 0))};
    RecordedAnalytics analytics;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<BackendClient> signedOutClient;
    bool signedIn = true;
    devbackend::GeminiProxyBackend* proxy = nullptr;
    std::shared_ptr<Database> database;
    std::shared_ptr<HookedRepository> repository = std::make_shared<HookedRepository>();
    QString receipts;
    MemoryLedgers ledgers;
    bool failCategories = false;
    std::shared_ptr<RecordedRefusals> refusals = std::make_shared<RecordedRefusals>();
    std::shared_ptr<FakeFileDialogs> fileDialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<ScriptedMoveService> mover = std::make_shared<ScriptedMoveService>();
    FakeConnectivitySource* connectivity = nullptr;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    DesktopNavigator* navigator = nullptr;
    // Null until open is called; after that, an empty optional means the screen has not popped
    // yet.
    std::shared_ptr<std::optional<QVariant>> result;
};

}  // namespace quillet::test
