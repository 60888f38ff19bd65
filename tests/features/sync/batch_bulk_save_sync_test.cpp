/*
 * Checks that saving a batch of analysed receipts pushes the rows to the backend before a single
 * synchronisation starts. The save writes expenses to the local database, where the push service
 * picks them up, and then calls syncNow() on the view model found in the container. An
 * ObservingSyncViewModel stands in that place and counts the backend rows at that moment, which
 * makes the order visible.
 */
#include "features/batch/presentation/batch_queue_bulk_save.h"
#include "features/batch/presentation/batch_queue_notifier.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/presentation/sync_view_model.h"
#include "platform/state/provider_container.h"
#include "support/scoped_language.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;

// Records whether every push had landed when the synchronisation began.
class ObservingSyncViewModel : public SyncViewModel {
public:
    // The base class gets no service, as the overridden syncNow() does not need one.
    explicit ObservingSyncViewModel(std::function<void()> observe) : SyncViewModel(nullptr), _observe(std::move(observe)) {}
    int runs = 0;
    QCoro::Task<bool> syncNow() override {
        ++runs;
        // Observed before the task completes, so it sees the backend as it was when the
        // synchronisation was asked for.
        _observe();
        co_return true;
    }

private:
    std::function<void()> _observe;
};

class BatchBulkSaveSyncTest : public test::SyncTestBase {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        writeDesktopSession();
        service = startPushService();
    }
    void TearDown() override {
        // The service works on the test's database, so it stops before the base class tears down.
        stopPushService(service);
        SyncTestBase::TearDown();
    }
    // Builds an item as it looks once its analysis has succeeded: completed, with parsed data. The
    // store may be empty, which leaves the naming to the save.
    static BatchImageItem analysed(const QString& id, double amount, const QString& store) {
        auto parsed = std::make_shared<ParsedExpenseData>();
        parsed->store = store;
        parsed->amount = amount;
        parsed->date = QStringLiteral("2026-03-09");
        parsed->time = QStringLiteral("12:30");
        return BatchImageItem{.id = id, .capturedAt = QDateTime(QDate(2026, 3, 9), QTime(13, 0)),
                              .status = BatchImageStatus::completed, .parsedData = parsed,
                              .sourceType = PaymentSourceType::gallery};
    }
    std::unique_ptr<SyncPushService> service;
};

TEST_F(BatchBulkSaveSyncTest, PersonalItemsArePushedInOneInsertBeforeTheOneSynchronisation) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    // Captured by reference, so it is declared before the view model that writes to it.
    std::size_t rowsAtSync = 0;
    auto sync = std::make_shared<ObservingSyncViewModel>([&] { rowsAtSync = cloudRows("sync_expenses").size(); });
    ProviderContainer container{{syncViewModelProvider.overrideWithValue(sync)}};
    const auto queue = container.read(batchQueueProvider);
    const QList<BatchImageItem> items{analysed("a", 1200, "빵집"), analysed("b", 3400, "서점"), analysed("c", 5600, "")};
    awaitTask(queue->addItems(items));

    BatchQueueBulkSave bulkSave(container, queue);
    const BatchQueueSaveOutcome outcome = awaitTask(bulkSave.save(items));
    ASSERT_FALSE(outcome.failure) << outcome.failure->toStdString();
    EXPECT_EQ(sync->runs, 1);
    EXPECT_EQ(rowsAtSync, 3u);  // the pushes were awaited before it
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM expenses WHERE is_dirty = 0").toInt(), 3);
    EXPECT_EQ(db->queryValue("SELECT COUNT(*) FROM expenses WHERE input_source = 'scan'").toInt(), 3);
    EXPECT_TRUE(queue->state().isEmpty());
    QStringList stores;
    for (const Json& row : cloudRows("sync_expenses")) stores << jsonString(row.value("store", Json()));
    // Sorted so that the check does not depend on the order of the backend's rows. The item saved
    // with an empty store comes back under the Korean placeholder.
    stores.sort();
    EXPECT_EQ(stores, QStringList({"빵집", "상호명 없음", "서점"}));
}

}  // namespace
}  // namespace quillet
