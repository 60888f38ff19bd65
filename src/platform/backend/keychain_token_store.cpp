/*
 * Runs each operation as a credential store job and awaits its finished signal. The first load or
 * save the store fails to answer sets _fileOnly, which nothing resets, so from then on this object
 * works with the file alone. An entry that is merely missing is an answer and causes no switch;
 * load() then looks for a session to move over from the file.
 */
#include "platform/backend/keychain_token_store.h"

#include "base/log.h"

#include <QFile>

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
constexpr QStringView kTag = u"TokenStore";
}

KeychainTokenStore::KeychainTokenStore(QString service, QString key, QString fallbackPath)
    : _service(std::move(service)), _key(std::move(key)), _fallbackPath(std::move(fallbackPath)) {}

// Made on first use, so the default folder is not looked up before a file is needed.
FileTokenStore& KeychainTokenStore::file() {
    if (!_file) _file = std::make_unique<FileTokenStore>(_fallbackPath.isEmpty() ? FileTokenStore::defaultPath() : _fallbackPath);
    return *_file;
}

void KeychainTokenStore::useFile(const QString& reason) {
    // Set ahead of the early return, because the switch must hold even when the log line has
    // already been written.
    _fileOnly = true;
    if (_reportedFile) return;
    _reportedFile = true;
    log::warning(kTag, QStringLiteral("No system credential store answered (") + reason +
                           QStringLiteral("); the session is kept in a file only this user can read: ") + file().path());
}

void KeychainTokenStore::useSystemStore() {
    if (_reportedSystem) return;
    _reportedSystem = true;
    log::info(kTag, QStringLiteral("The session is kept in the system credential store"));
}

QCoro::Task<std::optional<QByteArray>> KeychainTokenStore::load() {
    if (_fileOnly) co_return co_await file().load();
    auto* job = new QKeychain::ReadPasswordJob(_service);
    // The job deletes itself after finishing, so its results are read before this coroutine
    // suspends again.
    job->setAutoDelete(true);
    job->setKey(_key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError) {
        useSystemStore();
        co_return job->binaryData();
    }
    if (error != QKeychain::EntryNotFound) {
        useFile(job->errorString());
        co_return co_await file().load();
    }
    useSystemStore();
    // A session a run without the credential store left in the file moves
    // into the store now that it answers.
    std::optional<QByteArray> left = co_await file().load();
    if (!left) co_return std::nullopt;
    co_await save(*left);
    // save() may itself have fallen back to the file. Then the file holds the only copy and must
    // stay; it is cleared only after the store took the session.
    if (!_fileOnly) co_await file().clear();
    co_return left;
}

QCoro::Task<void> KeychainTokenStore::save(QByteArray session) {
    if (!_fileOnly) {
        auto* job = new QKeychain::WritePasswordJob(_service);
        job->setAutoDelete(true);
        job->setKey(_key);
        job->setBinaryData(session);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError) {
            useSystemStore();
            co_return;
        }
        // A refused write does not lose the session: the switch is noted and the same bytes go to
        // the file below.
        useFile(job->errorString());
    }
    co_await file().save(std::move(session));
}

QCoro::Task<void> KeychainTokenStore::clear() {
    // The file goes in either case: an earlier run may have written it.
    co_await file().clear();
    if (_fileOnly) co_return;
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setAutoDelete(true);
    job->setKey(_key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

}  // namespace quillet
