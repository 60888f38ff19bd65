#pragma once

#include "features/expense/expense_store_test_env.h"
#include "features/expense/fake_file_dialogs.h"

#include "core/shell/shell_providers.h"
#include "features/expense_image/data/expense_attachment_data_source.h"
#include "features/expense_image/data/expense_attachment_list_cache.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense_image/data/expense_image_lookup.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/file_bytes.h"
#include "support/recorded_analytics.h"
#include "widgets/share_sheet.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quillet::test {

// A row measures tall as soon as its pictures are in, but the view lays its
// rows out again only a turn or two later: until then a point in the strip
// still falls below the old, short row. True once `pointIn` the row's
// rectangle lands on the row itself.
inline bool rowLaidOutAt(QAbstractItemView* view, const QModelIndex& row, const std::function<QPoint(const QRect&)>& pointIn) {
    return view->indexAt(pointIn(view->visualRect(row))) == row;
}

// Keeps what was shared; the file is read while the sheet is open, as a
// target would. `hold` keeps the sheet open until the test releases it.
struct FakeShareSheet : ShareSheet {
    struct Shared {
        QString path;
        QString mimeType;
        QRectF origin;
        QByteArray bytes;
    };
    std::vector<Shared> shares;
    ShareSheetResult answer{true, true};
    bool hold = false;
    bool released = false;
    QCoro::Task<ShareSheetResult> share(QWidget*, QString filePath, QString mimeType, QRectF origin) override {
        QFile file(filePath);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        shares.push_back({filePath, mimeType, origin, bytes});
        while (hold && !released) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return answer;
    }
};

// A personal ledger in a fresh database with a receipts folder, the push
// session of this test's choosing, the fake dialogs and share sheet, and a
// fixed clock.
class ImageViewsTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        receipts = openReceiptsFolder();
        ExpenseAttachmentListCache::instance().clear();
        preferences = std::make_shared<Preferences>(env.folder() + "/prefs.json");
        push = std::make_shared<SyncPushService>(SyncPushService::Dependencies{});
        makeContainer();
    }
    void TearDown() override {
        container.reset();
        ExpenseAttachmentListCache::instance().clear();
    }

    virtual std::vector<Override> extraOverrides() { return {}; }
    void makeContainer() {
        std::vector<Override> overrides{sharedPreferencesProvider.overrideWithValue(preferences),
                                        syncPushServiceProvider.overrideWithValue(push),
                                        fileDialogsProvider.overrideWithValue(dialogs),
                                        shareSheetProvider.overrideWithValue(sheet)};
        for (Override& extra : extraOverrides()) overrides.push_back(std::move(extra));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // A real picture in the receipts folder under `name`; its full path.
    QString writePicture(const QString& name, QSize size = QSize(320, 240), const char* format = "JPG",
                         QColor colour = QColor(0x30, 0x80, 0xC0)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = receipts + "/" + name;
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // A picture's bytes outside the receipts folder (what a user picks).
    QString writeOutside(const QString& name, const char* format = "PNG") {
        QImage image(QSize(64, 48), QImage::Format_RGB32);
        image.fill(QColor(0xE0, 0x60, 0x20));
        const QString path = env.folder() + "/" + name;
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    Expense storedExpense(const QString& store, double amount, std::optional<QString> imagePath,
                          QDate day = QDate(2024, 3, 5)) {
        Expense expense;
        expense.store = store;
        expense.amount = amount;
        expense.categoryId = QStringLiteral("food");
        expense.date = localMs(day, QTime(12, 30));
        expense.imagePath = std::move(imagePath);
        const qint64 id = awaitTask(ExpenseDataSource(ExpenseStoreContext{.pushTarget = [this] { return &rows; }}).insert(expense));
        return *ExpenseDataSource().getById(id);
    }
    ExpenseAttachment addMemo(const QString& expenseCloudId, const QString& fileName) {
        writePicture(fileName, QSize(200, 200), "JPG", QColor(0x40, 0xB0, 0x60));
        return awaitTask(memoStore().insert(expenseCloudId, fileName));
    }
    ExpenseAttachmentDataSource memoStore() {
        return ExpenseAttachmentDataSource(ExpenseStoreContext{.pushTarget = [this] { return &rows; }});
    }
    int dataVersion() { return container->read(expenseDataVersionProvider); }

    FakeClock clock{QDateTime(QDate(2024, 3, 20), QTime(15, 0))};
    QString receipts;
    RecordingPushTarget rows;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SyncPushService> push;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeShareSheet> sheet = std::make_shared<FakeShareSheet>();
    std::unique_ptr<ProviderContainer> container;
    RecordedAnalytics analytics;
};

}  // namespace quillet::test
