/*
 * Runs the removal of a shared expense's receipt image against a real temporary folder, with the
 * row save and the cloud delete replaced by lambdas that log into one list. Each removal test
 * builds the object with a chosen save result, awaits it, then compares the logged order with what
 * is left on disk. The receipts folder is set through a static setter, so the fixture points it at
 * its own folder before a test and puts the earlier one back afterwards.
 */
#include "base/error.h"
#include "features/expense/data/shared_receipt_image_removal.h"
#include "models/expense_image_path_helper.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// A receipts folder of its own with one receipt, and a photo of the user's
// outside it that no stored value may ever delete.
class SharedReceiptImageRemovalTest : public ::testing::Test {
protected:
    void SetUp() override {
        receipts = root.path() + QStringLiteral("/receipts");
        ASSERT_TRUE(QDir().mkpath(receipts));
        // Read before the override below, because TearDown hands this value back to the setter.
        previousFolder = ExpenseImagePathHelper::receiptsFolder();
        ExpenseImagePathHelper::setReceiptsFolder(receipts);
        write(receipts + QStringLiteral("/receipt_1.jpg"));
        personal = root.path() + QStringLiteral("/personal.jpg");
        write(personal);
    }
    void TearDown() override { ExpenseImagePathHelper::setReceiptsFolder(previousFolder); }

    static void write(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
    }

    // Both lambdas capture this, so the removal must not outlive the fixture.
    SharedReceiptImageRemoval removal(Result<qint64> saveResult) {
        return SharedReceiptImageRemoval(
            [this, saveResult](SharedExpense expense) -> QCoro::Task<Result<qint64>> {
                // A row without an image path is logged as save:none, which is how the tests see
                // that the path was cleared before the save.
                calls << QStringLiteral("save:") + expense.imagePath.value_or(QStringLiteral("none"));
                co_return saveResult;
            },
            [this](QString cloudId, QString groupId) -> QCoro::Task<void> {
                calls << QStringLiteral("cloud:") + cloudId + u'@' + groupId;
                co_return;
            });
    }

    static SharedExpense expenseNaming(const QString& imagePath) {
        SharedExpense expense;
        expense.id = 7;
        expense.cloudId = QStringLiteral("c-7");
        expense.groupId = QStringLiteral("g-1");
        expense.imagePath = imagePath;
        return expense;
    }

    TempDir root;
    QString receipts;
    QString personal;
    std::optional<QString> previousFolder;
    QStringList calls;
};

TEST_F(SharedReceiptImageRemovalTest, TheRowIsSavedWithoutTheImageBeforeItsCopiesGo) {
    awaitTask(removal(Success<qint64>{7}).remove(expenseNaming(QStringLiteral("receipt_1.jpg"))));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("save:none"), QStringLiteral("cloud:c-7@g-1")}));
    EXPECT_FALSE(QFile::exists(receipts + QStringLiteral("/receipt_1.jpg")));
}

TEST_F(SharedReceiptImageRemovalTest, ARefusedSaveKeepsTheImageEverywhere) {
    SharedReceiptImageRemoval refusing = removal(Failure(QStringLiteral("not_authorized")));
    EXPECT_THROW(awaitTask(refusing.remove(expenseNaming(QStringLiteral("receipt_1.jpg")))), Error);
    // No cloud entry follows: the failed save ends the run before either copy is touched.
    EXPECT_EQ(calls, QStringList{QStringLiteral("save:none")});
    EXPECT_TRUE(QFile::exists(receipts + QStringLiteral("/receipt_1.jpg")));
}

// Whatever another member wrote into the row, only a bare name of a file in
// this user's receipts folder is ever deleted.
TEST_F(SharedReceiptImageRemovalTest, HostilePathsAreNeverDeleted) {
    // The link has a bare name and lies inside the folder, so only its resolved target tells it
    // apart from a real receipt.
    ASSERT_TRUE(QFile::link(personal, receipts + QStringLiteral("/link_out.jpg")));
    const QString hostile[] = {
        personal,                                              // absolute, outside the folder
        receipts + QStringLiteral("/receipt_1.jpg"),           // absolute, even inside it
        QStringLiteral("../personal.jpg"),                     // climbs out
        QStringLiteral(".."),
        QStringLiteral("link_out.jpg"),                        // a link inside that points out
        QStringLiteral("sub\\..\\..\\personal.jpg"),
    };
    LogCapture log;
    for (const QString& value : hostile) {
        // Cleared for each value, so that the size of 2 counts this run alone.
        calls.clear();
        awaitTask(removal(Success<qint64>{7}).remove(expenseNaming(value)));
        EXPECT_EQ(calls.size(), 2) << value.toStdString();  // the row and the cloud copy still go
    }
    EXPECT_TRUE(QFile::exists(personal));
    EXPECT_TRUE(QFile::exists(receipts + QStringLiteral("/receipt_1.jpg")));
    // The capture spans the whole loop, so this asks for one tagged line from the run, not one per
    // path.
    EXPECT_TRUE(log.contains(QStringLiteral("[SharedReceipt]")));
    EXPECT_FALSE(SharedReceiptImageRemoval::deleteOwnedLocalFile(QStringLiteral("missing.jpg")));
    // This call is expected to delete the receipt, so it has to follow the check that the file
    // survived the loop.
    EXPECT_TRUE(SharedReceiptImageRemoval::deleteOwnedLocalFile(QStringLiteral("receipt_1.jpg")));
}

}  // namespace
}  // namespace quillet::test
