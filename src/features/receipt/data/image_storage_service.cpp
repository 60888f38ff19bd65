/*
 * Brings receipt images into the receipts folder, by copying a file or writing bytes, and empties
 * that folder. Both ways in apply the same size limit and get the folder from
 * receiptsFolderCreated(), which makes it when missing. Helpers report trouble by throwing Error,
 * and each coroutine turns that into a Failure carrying a fixed message and the exception as its
 * cause. copyImage() picks an unused name, while saveImage() replaces the file of the given name.
 */
#include "features/receipt/data/image_storage_service.h"

#include "base/error.h"
#include "base/log.h"
#include "models/expense_image_path_helper.h"
#include "platform/clock/clock.h"
#include "platform/paths/app_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Contents are copied in pieces of this size, so a copy never holds the whole image in memory.
constexpr qint64 kCopyChunkBytes = 1024 * 1024;
// Names tried before a copy gives up; each try moves the microsecond part on.
constexpr int kNameAttempts = 1000;

// ".jpg" of "a/b.jpg", ".PNG" of "x.PNG", nothing for "noext" or ".hidden".
QString extensionOf(const QString& path) {
    const QString name = ExpenseImagePathHelper::fileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 marks a hidden name and -1 means no dot, so both give no extension.
    // "a.tar.gz" gives ".gz".
    return dot > 0 ? name.mid(dot) : QString();
}

// Guards a name that is joined to the receipts folder: a separator or ".." could lead to a path
// outside it.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Copies `source` into the new file `target`, stopping past the size limit
// (the source may grow after its length was read). False when it grew.
bool copyContents(QFile& source, QFile& target) {
    qint64 copied = 0;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kCopyChunkBytes);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("could not read %1: %2").arg(source.fileName(), source.errorString()));
        copied += chunk.size();
        // Checked before the write, so the target never grows past the limit. A total of exactly
        // 10485760 bytes passes and one more stops the copy.
        if (copied > ImageStorageService::kMaxImageBytes) return false;
        if (target.write(chunk) != chunk.size())
            throw Error(QStringLiteral("could not write %1: %2").arg(target.fileName(), target.errorString()));
    }
    // QFile buffers its writes, so a full disk may show up only here. Without this check a
    // truncated copy could be reported as a success.
    if (!target.flush()) throw Error(QStringLiteral("could not write %1: %2").arg(target.fileName(), target.errorString()));
    return true;
}

}  // namespace

// A missing file has size 0 in QFileInfo and so is not too large; copyImage() tests for existence
// first.
bool ImageStorageService::isTooLarge(const QString& path) { return QFileInfo(path).size() > kMaxImageBytes; }

QString ImageStorageService::tooLargeMessage() { return QStringLiteral("이미지 크기가 10MB를 초과합니다"); }

QString ImageStorageService::receiptsFolderCreated() {
    const std::optional<QString> root = ExpenseImagePathHelper::receiptsFolder();
    const QString folder = root ? *root : QDir(AppPaths::applicationSupportFolder()).filePath(QStringLiteral("receipts"));
    // mkpath also succeeds when the folder already exists, so this can run before each write.
    if (!QDir().mkpath(folder)) throw Error(QStringLiteral("could not create the folder ") + folder);
    return folder;
}

QCoro::Task<Result<QString>> ImageStorageService::copyImage(QString sourcePath) {
    // Refuses folders as well as missing paths, before anything is created.
    if (!QFileInfo(sourcePath).isFile()) co_return Failure(QStringLiteral("원본 이미지 파일을 찾을 수 없습니다"));
    if (isTooLarge(sourcePath)) co_return Failure(tooLargeMessage());
    try {
        const QDir folder(receiptsFolderCreated());
        QFile source(sourcePath);
        if (!source.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("could not open %1: %2").arg(sourcePath, source.errorString()));
        const QString extension = extensionOf(sourcePath);
        // Two readings of the clock, as the names of the other edition are made.
        const qint64 milliseconds = Clock::current().nowMillisecondsSinceEpoch();
        const qint64 microsecondPart = Clock::current().nowMicrosecondsSinceEpoch() % 1000;
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            // Walks through the values 0 to 999 once each, wrapping at the end: starting at 998 it
            // tries 998, 999, 0, 1 and so on. The milliseconds stay fixed during the search.
            const qint64 part = (microsecondPart + attempt) % 1000;
            const QString target = folder.filePath(QStringLiteral("receipt_%1_%2%3").arg(milliseconds).arg(part).arg(extension));
            // Created exclusively: a copy made in the same microsecond, or any
            // file (or link) of that name, is never replaced.
            QFile copy(target);
            if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                // exists() follows links and is false for a dangling one, hence the second test. A
                // taken name moves on to the next try; another cause, such as a missing
                // permission, would fail for each name and ends the search. Nothing has been read
                // from `source` yet, so the next try still copies from its start.
                if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) continue;
                throw Error(QStringLiteral("could not create %1: %2").arg(target, copy.errorString()));
            }
            bool withinLimit = false;
            try {
                withinLimit = copyContents(source, copy);
            } catch (const Error&) {
                // Removes the partial file before the error goes on to the outer handler, so a
                // failed copy does not stay among the receipts.
                copy.remove();
                throw;
            }
            if (!withinLimit) {
                copy.remove();
                co_return Failure(tooLargeMessage());
            }
            copy.close();
            co_return Success<QString>{target};
        }
        throw Error(QStringLiteral("no free receipt name"));
    } catch (const Error&) {
        co_return Failure(QStringLiteral("이미지 복사에 실패했습니다"), std::current_exception());
    }
}

QCoro::Task<Result<QString>> ImageStorageService::saveImage(QByteArray bytes, QString fileName) {
    if (bytes.size() > kMaxImageBytes) co_return Failure(tooLargeMessage());
    try {
        // Tested inside the try block, so a refused name comes back as the ordinary save failure.
        if (!isPlainFileName(fileName)) throw Error(QStringLiteral("not a plain file name: ") + fileName);
        const QString target = QDir(receiptsFolderCreated()).filePath(fileName);
        // Written beside and renamed over the old file: a link of that name is
        // replaced, never followed.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly)) throw Error(QStringLiteral("could not create %1: %2").arg(target, file.errorString()));
        // The target changes only at commit(). When the write comes up short, the QSaveFile is
        // destroyed uncommitted and a previous file of that name stays as it was.
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw Error(QStringLiteral("could not write %1: %2").arg(target, file.errorString()));
        co_return Success<QString>{target};
    } catch (const Error&) {
        co_return Failure(QStringLiteral("이미지 저장에 실패했습니다"), std::current_exception());
    }
}

QCoro::Task<Result<int>> ImageStorageService::deleteAllImages() {
    const std::optional<QString> folder = ExpenseImagePathHelper::receiptsFolder();
    // Uses the helper's folder without the fallback of receiptsFolderCreated(), and creates
    // nothing just to empty it.
    if (!folder || !QFileInfo(*folder).isDir()) co_return Success<int>{0};
    try {
        int deleted = 0;
        // Without FollowSymlinks a linked folder is not entered, so nothing
        // outside the receipts folder is touched.
        QDirIterator files(*folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            // The first file that cannot be removed ends the run. Files deleted before it stay
            // deleted, and the Failure does not carry their count.
            if (!file.remove()) throw Error(QStringLiteral("could not delete %1: %2").arg(files.fileName(), file.errorString()));
            ++deleted;
        }
        log::info(u"ImageStorage", QStringLiteral("Deleted %1 receipt image(s)").arg(deleted));
        co_return Success<int>{deleted};
    } catch (const std::exception&) {
        co_return Failure(QStringLiteral("이미지 전체 삭제에 실패했습니다"), std::current_exception());
    }
}

const Provider<ImageStorageService> imageStorageServiceProvider{
    [](Ref&) { return std::make_shared<ImageStorageService>(); }, QStringLiteral("imageStorageServiceProvider"), true};

}  // namespace quillet
