/*
 * Reads, replaces and deletes one session file. Trouble while reading is logged and answered as no
 * session, so the caller goes on as signed out, whereas a failed save or clear throws Error. The
 * coroutines await nothing, so their file work blocks the calling thread.
 */
#include "platform/backend/file_token_store.h"

#include "base/error.h"
#include "base/log.h"
#include "platform/paths/app_paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
constexpr QStringView kFileTokenStoreTag = u"TokenStore";
constexpr qint64 kMaxSessionBytes = 1024 * 1024;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}  // namespace

FileTokenStore::FileTokenStore(QString path) : _path(std::move(path)) {}

QString FileTokenStore::defaultPath() {
    return QDir(AppPaths::applicationSupportFolder()).filePath(QStringLiteral("backend-session"));
}

// A missing file is fine and a failed deletion is only logged, unlike clear(), which throws.
void FileTokenStore::removeDefault() {
    const QString path = defaultPath();
    if (QFile::exists(path) && !QFile::remove(path)) log::warning(kFileTokenStoreTag, QStringLiteral("Cannot delete the session file"));
}

QCoro::Task<std::optional<QByteArray>> FileTokenStore::load() {
    QFile file(_path);
    if (!file.exists()) co_return std::nullopt;
    // A file others may read is still ours to use, but no longer theirs.
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (file.permissions() & kOthers) file.setPermissions(kOwnerOnly);
    if (!file.open(QIODevice::ReadOnly)) {
        log::warning(kFileTokenStoreTag, QStringLiteral("Cannot read the session file: ") + file.errorString());
        co_return std::nullopt;
    }
    // The size is checked before the read, so an oversized file never fills memory; exactly 1 MiB
    // is still accepted.
    if (file.size() > kMaxSessionBytes) {
        log::warning(kFileTokenStoreTag, QStringLiteral("The session file is too large; ignored"));
        co_return std::nullopt;
    }
    std::optional<QByteArray> session = file.readAll();
    // An empty file counts as no session, so callers get either some bytes or nullopt.
    if (session->isEmpty()) co_return std::nullopt;
    co_return session;
}

// Writes to a temporary file beside the target; only commit() puts it in place of the old session.
QCoro::Task<void> FileTokenStore::save(QByteArray session) {
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) throw Error(QStringLiteral("Cannot write the session file: ") + file.errorString());
    // The temporary file takes the mode before it holds anything, and the
    // rename keeps it.
    if (!file.setPermissions(kOwnerOnly)) {
        file.cancelWriting();
        throw Error(QStringLiteral("Cannot make the session file private"));
    }
    // A short write skips commit(), and the QSaveFile then drops its temporary file and leaves the
    // old session as it was.
    if (file.write(session) != session.size() || !file.commit()) {
        throw Error(QStringLiteral("Cannot write the session file: ") + file.errorString());
    }
    co_return;
}

QCoro::Task<void> FileTokenStore::clear() {
    if (QFile::exists(_path) && !QFile::remove(_path)) {
        throw Error(QStringLiteral("Cannot delete the session file ") + _path);
    }
    co_return;
}

}  // namespace quillet
