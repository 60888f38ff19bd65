#pragma once

#include "core/database/database.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "data/expense_database.h"
#include "features/batch/domain/batch_analysis_service.h"
#include "features/batch/presentation/batch_queue_notifier.h"
#include "features/batch/presentation/batch_queue_page_controller.h"
#include "features/batch/presentation/shared_queue_save_flow.h"
#include "models/expense_image_path_helper.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/sync/presentation/sync_view_model.h"
#include "gemini_proxy_backend.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "services/gemini_service_provider.h"
#include "support/refusing_shared_expenses.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/ready_shared_access.h"
#include "support/recorded_analytics.h"
#include "support/scripted_session_view_models.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <qcoro/qcorotask.h>

namespace quillet::test {

// A synchronisation that only counts its runs.
class CountingSyncViewModel : public SyncViewModel {
public:
    CountingSyncViewModel() : SyncViewModel(nullptr) {}
    int runs = 0;
    // Optional hook, called within a run after the count was raised, so it sees the current run
    // already counted.
    std::function<void()> onRun;
    QCoro::Task<bool> syncNow() override {
        ++runs;
        if (onRun) onRun();
        co_return true;
    }
};

// Shared ledgers in memory: the user's groups, their categories, and the
// expenses saved, refusing the n-th save when asked. A saved expense is
// also written to the local mirror table, as the shared store does.
struct MemorySharedLedger {
    // The ports read this and the fields below at the moment of each call, so a test can change
    // them after SetUp and the next save sees the change.
    SharedLedgerAccess access = test::readyAccess({QStringLiteral("g-home")});
    QList<SharedCategory> categories{{QStringLiteral("c-food"), QStringLiteral("g-home"), QStringLiteral("식비")}};
    std::optional<QString> userId = QStringLiteral("user-1");
    int failAt = 0;  // 1-based; 0: never
    QList<SharedExpense> saved;
    std::vector<QString> events;  // "shared:<store>" as each save is called

    // Implements saving alone and leaves the rest to its base. It keeps a plain pointer to the
    // ledger, which must therefore outlive it.
    struct Repository : test::RefusingSharedExpenses {
        MemorySharedLedger* ledger;
        explicit Repository(MemorySharedLedger* owner) : ledger(owner) {}
        QCoro::Task<Result<qint64>> saveExpense(SharedExpense expense) override {
            // Noted before the refusal check, so a refused save leaves an event here but no entry
            // in `saved`.
            ledger->events.push_back(QStringLiteral("shared:") + expense.store);
            // Compares with the number the next save would get, which is 1 or more, so 0 never
            // matches. With failAt 2 the first save passes; the second gives 1 + 1 = 2 and is
            // refused. A refusal adds nothing to `saved`, so a retry is refused as well until
            // failAt changes.
            if (ledger->failAt == int(ledger->saved.size()) + 1) co_return Failure(QStringLiteral("Shared category not found"));
            ledger->saved.append(expense);
            Database& db = *ExpenseDatabase::instance().openDatabase();
            // Only the group, store and image path come from the expense; the category, creator,
            // amount and date are fixed fillers, so queries on this table cannot check those four.
            db.execute(QStringLiteral("INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, "
                                      "store, amount, date, imagePath) VALUES (?, 'cat', 'u', ?, 0, 0, ?)"),
                       {expense.groupId, expense.store, expense.imagePath.value_or(QString())});
            // The count after this save serves as the new id: 1 for the first.
            co_return Success<qint64>{qint64(ledger->saved.size())};
        }
    };

    // The functions and the repository capture this ledger's address, so it must neither move nor
    // be destroyed while the ports are in use.
    SharedQueueSavePorts ports() {
        SharedQueueSavePorts ports;
        // Copies: g++ 12 moves a member named alone in co_return.
        ports.access = [this]() -> QCoro::Task<SharedLedgerAccess> { co_return SharedLedgerAccess(access); };
        ports.currentUserId = [this] { return userId; };
        // The group asked for is ignored: the whole list comes back whichever group it is.
        ports.categories = [this](QString) -> QCoro::Task<QList<SharedCategory>> { co_return QList<SharedCategory>(categories); };
        ports.repository = std::make_shared<Repository>(this);
        return ports;
    }
};

// The queue page's world: a fresh database and receipts folder, the
// development backend reading images, a fixed clock, recorded analytics,
// shared ledgers in memory and a counting synchronisation.
class BatchQueuePageTestBase : public DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        // The cache is static and would otherwise carry an earlier test's categories into this
        // one; TearDown clears it again for the next.
        CategoryService::resetCacheForTesting();
        client = signedInClient(QStringLiteral("queue@example.com"));
        proxy = &devbackend::GeminiProxyBackend::of(backend());
        database = awaitTask(ExpenseDatabase::instance().database());
        // Clears whatever rows the new database starts with, so that exactly the two below exist.
        // Their names match the ones offered to the image reader further down, and the first is
        // the category that completed() gives its items.
        database->execute(QStringLiteral("DELETE FROM categories"));
        database->insert(QStringLiteral("categories"), Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"},
                                                           {"sortOrder", 0}, {"isDefault", 1}});
        database->insert(QStringLiteral("categories"), Row{{"id", "other"}, {"name", "기타"}, {"emoji", "more_horiz"},
                                                           {"sortOrder", 999}, {"isDefault", 1}});
        receipts = env.folder() + QStringLiteral("/receipts");
        QDir().mkpath(receipts);
        // A process-wide setting, which is why TearDown puts it back to none.
        ExpenseImagePathHelper::setReceiptsFolder(receipts);
        outside = env.folder() + QStringLiteral("/Pictures");
        QDir().mkpath(outside);

        ports = std::make_shared<GeminiServicePorts>();
        // A plain pointer: `client` owns the backend client. It is declared ahead of the ports and
        // the container, so it is destroyed after both.
        ports->backend = client.get();
        ports->deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        ports->categoryNames = []() -> QCoro::Task<QStringList> { co_return QStringList{QStringLiteral("식비"), QStringLiteral("기타")}; };
        ports->activePaymentMethods = []() -> QCoro::Task<QList<PaymentMethodEntity>> { co_return QList<PaymentMethodEntity>(); };
        preferences = std::make_shared<Preferences>(env.folder() + QStringLiteral("/prefs.json"));
        // Needs the preferences and ports made above, so it cannot move up. Providers not listed
        // here keep their real implementation.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences), currencyConfigProvider.overrideWithValue(currency),
            desktopSessionViewModelProvider.overrideWithValue(std::make_shared<ScriptedSessionViewModel>()),
            geminiServicePortsProvider.overrideWithValue(ports), syncViewModelProvider.overrideWithValue(sync),
            sharedQueueSavePortsProvider.overrideWithValue(std::make_shared<SharedQueueSavePorts>(shared.ports()))});
    }
    void TearDown() override {
        // Goes first, so that nothing it holds is still alive when the receipts folder and the
        // category cache are reset underneath.
        container.reset();
        ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
        CategoryService::resetCacheForTesting();
    }

    BatchQueueNotifier& queue() { return *container->read(batchQueueProvider); }
    // The page works on the fixture's container and must be gone before TearDown resets that; a
    // local variable in the test body is.
    std::unique_ptr<BatchQueuePageController> openPage(BatchQueuePageController::Options options = {}) {
        auto page = std::make_unique<BatchQueuePageController>(*container, std::move(options));
        page->open();
        return page;
    }

    // A picture outside the receipts folder; `size` varies the amount the
    // development backend reads from it.
    QString picture(const QString& name, int size = 40) {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(QColor(200, 220, 240));
        // A few lines of text-like noise make every file's size its own.
        for (int y = 4; y < size - 4; y += 6)
            for (int x = 4; x < size - 4; ++x)
                if ((x * 31 + y * 17 + size) % 7 < 3) image.setPixel(x, y, qRgb(20, 20, 20));
        const QString path = outside + QLatin1Char('/') + name;
        // The last part of the name picks the format regardless of case: "a.PNG" is written as
        // PNG, while any other ending is written as JPG.
        EXPECT_TRUE(image.save(path, name.section(QLatin1Char('.'), -1).toUpper() == QStringLiteral("PNG") ? "PNG" : "JPG"));
        return path;
    }
    // Pictures of sizes of their own (per prefix too), so that no two read
    // as one payment and merge.
    QStringList pictures(int count, const QString& prefix = QStringLiteral("r")) {
        QStringList paths;
        // The first letter shifts the sizes by 0 to 28. "r" is 114, 114 % 8 = 2, so its pictures
        // measure 48, 85, 122; "p" is 112 and gives 40, 77, 114. As the shift stays below the step
        // of 37, two different shifts never produce the same size. Letters eight apart, such as
        // "j" and "r", share a shift. The prefix must not be empty.
        const int offset = 4 * (prefix.at(0).unicode() % 8);
        for (int i = 0; i < count; ++i) paths << picture(QStringLiteral("%1%2.jpg").arg(prefix).arg(i), 40 + offset + 37 * i);
        return paths;
    }
    // Holds a word rather than image data, so it serves checks on whether a file is there or gone,
    // not reading. An existing file of that name is overwritten.
    QString receiptFile(const QString& name) {
        const QString path = receipts + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("receipt");
        return path;
    }

    // A read item, as the analysis leaves it.
    static BatchImageItem completed(const QString& id, double amount, const QString& store = QStringLiteral("가게"),
                                    std::optional<QString> imagePath = std::nullopt) {
        auto parsed = std::make_shared<ParsedExpenseData>();
        parsed->store = store;
        parsed->amount = amount;
        parsed->category = QStringLiteral("식비");
        parsed->date = QStringLiteral("2026-03-09");
        parsed->time = QStringLiteral("12:30");
        return BatchImageItem{.id = id, .imagePath = imagePath, .capturedAt = QDateTime(QDate(2026, 3, 9), QTime(13, 0)),
                              .status = BatchImageStatus::completed, .parsedData = parsed,
                              .sourceType = PaymentSourceType::gallery};
    }
    static BatchImageItem sharedItem(const QString& id, double amount, const QString& store,
                                     std::optional<QString> imagePath = std::nullopt) {
        BatchImageItem item = completed(id, amount, store, std::move(imagePath));
        // The item hands out its parsed data as read-only, so a copy is changed and put in its
        // place. The group is the one that MemorySharedLedger grants access to by default.
        auto parsed = std::make_shared<ParsedExpenseData>(*item.parsedData);
        parsed->ledgerKind = QStringLiteral("shared");
        parsed->sharedLedgerId = QStringLiteral("g-home");
        item.parsedData = parsed;
        return item;
    }
    // Returns once the queue has finished adding, so its state can be checked right away.
    void enqueue(QList<BatchImageItem> items) { awaitTask(queue().addItems(std::move(items))); }
    QStringList queueIds() {
        QStringList ids;
        for (const BatchImageItem& item : queue().state()) ids << item.id;
        return ids;
    }
    int count(const QString& sql) { return database->queryValue(sql).toInt(); }

    // Declared first, so it is built before the members below and destroyed after them; SetUp
    // places the folders and preferences inside its folder.
    DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    RecordedAnalytics analytics;
    std::unique_ptr<BackendClient> client;
    devbackend::GeminiProxyBackend* proxy = nullptr;
    std::shared_ptr<Database> database;
    std::shared_ptr<GeminiServicePorts> ports;
    std::shared_ptr<Preferences> preferences;
    // Won, hence the 원 after amounts that the screen tests expect.
    std::shared_ptr<const CurrencyConfig> currency = CurrencyConfig::fromCode(QStringLiteral("KRW"));
    std::shared_ptr<CountingSyncViewModel> sync = std::make_shared<CountingSyncViewModel>();
    // Stands ahead of the container, so it outlives the ports inside, which point back to it.
    MemorySharedLedger shared;
    std::unique_ptr<ProviderContainer> container;
    QString receipts;
    QString outside;
};

}  // namespace quillet::test
