/*
 * Tests how receipt images are stored in the receipts folder, with real files in temporary
 * folders. Copying a file makes up a timed name and never replaces an existing file, while saving
 * bytes uses the caller's name and does replace. Both refuse images over the size limit. The
 * service finds its folder through static settings, which the fixture points at a temporary folder
 * before each test and clears afterwards.
 */
#include "features/receipt/data/image_storage_service.h"

#include "models/expense_image_path_helper.h"
#include "platform/clock/fake_clock.h"
#include "platform/paths/app_paths.h"
#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::awaitTask;

namespace {

class ImageStorageServiceTest : public ::testing::Test {
protected:
    ImageStorageServiceTest() {
        AppPaths::setApplicationSupportFolderOverride(_support.path());
        // Only the path is set; the folder itself does not exist until a test or the service
        // creates it.
        ExpenseImagePathHelper::setReceiptsFolder(receipts());
    }
    ~ImageStorageServiceTest() override {
        ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
        AppPaths::setApplicationSupportFolderOverride(QString());
    }

    QString receipts() const { return _support.path() + QStringLiteral("/receipts"); }
    // Sources live in a temporary folder of their own, so receiptFiles() never counts them. The
    // bytes are no real image, which shows that the copy does not depend on the content.
    QString source(const QString& name, qint64 size) {
        const QString path = _sources.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    }
    // A folder that does not exist gives an empty list, so this also works before the first file
    // is stored.
    QStringList receiptFiles() const { return QDir(receipts()).entryList(QDir::Files, QDir::Name); }

    FakeClock _clock{QDateTime::fromMSecsSinceEpoch(1733000000000)};
    test::TempDir _support;
    test::TempDir _sources;
};

}  // namespace

TEST_F(ImageStorageServiceTest, CopiesUnderATimedReceiptNameUpToTenMebibytes) {
    // An empty failure means the copy must succeed; namePattern is read only then, which is why
    // the failing case can leave it null.
    struct Case {
        const char* name;
        qint64 size;
        std::optional<QString> failure;
        const char* namePattern;
    };
    // A file of exactly the limit passes and one byte more fails. The extension keeps its upper
    // case, and a name without one gets no trailing dot.
    const Case cases[] = {
        {"limit.jpg", ImageStorageService::kMaxImageBytes, std::nullopt, "^receipt_1733000000000_\\d{1,3}\\.jpg$"},
        {"upper.PNG", 10, std::nullopt, "^receipt_1733000000000_\\d{1,3}\\.PNG$"},
        {"noext", 10, std::nullopt, "^receipt_1733000000000_\\d{1,3}$"},
        {"over.jpg", ImageStorageService::kMaxImageBytes + 1, QStringLiteral("이미지 크기가 10MB를 초과합니다"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the folder. Files of earlier cases would otherwise spoil the
        // check that a refused copy leaves nothing, and the service has to create the folder
        // itself.
        QDir(receipts()).removeRecursively();
        const Result<QString> copied = awaitTask(ImageStorageService::copyImage(source(QString::fromLatin1(c.name), c.size)));
        if (c.failure) {
            ASSERT_TRUE(copied.isFailure());
            EXPECT_EQ(copied.message(), *c.failure);
            EXPECT_TRUE(receiptFiles().isEmpty());
            continue;
        }
        ASSERT_TRUE(copied.isSuccess()) << copied.message().toStdString();
        EXPECT_EQ(QFileInfo(copied.value()).absolutePath(), QFileInfo(receipts()).absoluteFilePath());
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.namePattern)).match(QFileInfo(copied.value()).fileName()).hasMatch())
            << copied.value().toStdString();
        EXPECT_EQ(QFileInfo(copied.value()).size(), c.size);
    }
    // This source was never written, so the failure is about the missing file and has its own
    // text.
    const Result<QString> missing = awaitTask(ImageStorageService::copyImage(_sources.file(QStringLiteral("gone.jpg"))));
    EXPECT_EQ(missing.message(), QStringLiteral("원본 이미지 파일을 찾을 수 없습니다"));
}

TEST_F(ImageStorageServiceTest, CopiesInTheSameMicrosecondKeepBothFilesAndNeverReplaceOne) {
    _clock.setNow(QDateTime::fromMSecsSinceEpoch(1733000000000));  // time stands still: every copy reads the same clock
    const QString first = source(QStringLiteral("a.jpg"), 3);
    // Opening a file for writing does not create its folder, so the folder has to be there before
    // the file below.
    QDir().mkpath(receipts());
    // A file already holding the first name the clock gives stays as it was.
    const QString taken = receipts() + QStringLiteral("/receipt_1733000000000_0.jpg");
    QFile existing(taken);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();

    const Result<QString> one = awaitTask(ImageStorageService::copyImage(first));
    const Result<QString> two = awaitTask(ImageStorageService::copyImage(first));
    ASSERT_TRUE(one.isSuccess() && two.isSuccess());
    EXPECT_NE(one.value(), two.value());
    EXPECT_NE(one.value(), taken);
    // The file that was there plus the two copies: with the suffix 0 taken and the time unchanged,
    // each copy had to find another free name.
    EXPECT_EQ(receiptFiles().size(), 3);
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
}

TEST_F(ImageStorageServiceTest, SavesBytesUnderAPlainNameOnly) {
    const Result<QString> saved = awaitTask(ImageStorageService::saveImage(QByteArray("jpeg"), QStringLiteral("memo_1.jpg")));
    ASSERT_TRUE(saved.isSuccess());
    EXPECT_EQ(saved.value(), receipts() + QStringLiteral("/memo_1.jpg"));
    // Saving under the same name again succeeds and leaves the newer bytes, in contrast to
    // copyImage().
    const Result<QString> replaced = awaitTask(ImageStorageService::saveImage(QByteArray("newer"), QStringLiteral("memo_1.jpg")));
    ASSERT_TRUE(replaced.isSuccess());
    QFile file(replaced.value());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("newer"));

    EXPECT_EQ(awaitTask(ImageStorageService::saveImage(QByteArray(ImageStorageService::kMaxImageBytes + 1, 'x'), QStringLiteral("big.jpg")))
                  .message(),
              QStringLiteral("이미지 크기가 10MB를 초과합니다"));
    // A name with a folder part, the parent folder or an empty name is refused, each with the same
    // general text.
    for (const char* name : {"../escape.jpg", "a/b.jpg", "..", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(awaitTask(ImageStorageService::saveImage(QByteArray("x"), QString::fromLatin1(name))).message(),
                  QStringLiteral("이미지 저장에 실패했습니다"));
    }
    // The first name would have landed here, one level above receipts.
    EXPECT_FALSE(QFile::exists(_support.path() + QStringLiteral("/escape.jpg")));
    // The refused saves, the oversized one included, leave no partial file behind.
    EXPECT_EQ(receiptFiles(), QStringList{QStringLiteral("memo_1.jpg")});
}

TEST_F(ImageStorageServiceTest, BeforeInitTheFolderIsTheSupportFoldersReceipts) {
    // Undoes the fixture's setting. The service then falls back to the support folder, which the
    // fixture still overrides, so the file lands in the same place.
    ExpenseImagePathHelper::setReceiptsFolder(std::nullopt);
    const Result<QString> saved = awaitTask(ImageStorageService::saveImage(QByteArray("x"), QStringLiteral("m.jpg")));
    ASSERT_TRUE(saved.isSuccess());
    EXPECT_EQ(saved.value(), receipts() + QStringLiteral("/m.jpg"));
}
