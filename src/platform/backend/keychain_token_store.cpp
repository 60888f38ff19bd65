#include "platform/backend/keychain_token_store.h"

#include "base/log.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
const auto kTag = u"TokenStore";
}

KeychainTokenStore::KeychainTokenStore(QString service, QString key) : _service(std::move(service)), _key(std::move(key)) {}

QCoro::Task<std::optional<QByteArray>> KeychainTokenStore::load() {
    if (_memoryOnly) co_return co_await _fallback.load();
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setAutoDelete(true);
    job->setKey(_key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) {
        log::warning(kTag, QStringLiteral("No credential store answered; the session is kept in memory only"));
        _memoryOnly = true;
        co_return std::nullopt;
    }
    co_return job->binaryData();
}

QCoro::Task<void> KeychainTokenStore::save(QByteArray session) {
    if (!_memoryOnly) {
        auto* job = new QKeychain::WritePasswordJob(_service);
        job->setAutoDelete(true);
        job->setKey(_key);
        job->setBinaryData(session);
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError) co_return;
        log::warning(kTag, QStringLiteral("No credential store answered; the session is kept in memory only"));
        _memoryOnly = true;
    }
    co_await _fallback.save(std::move(session));
}

QCoro::Task<void> KeychainTokenStore::clear() {
    co_await _fallback.clear();
    if (_memoryOnly) co_return;
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setAutoDelete(true);
    job->setKey(_key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

}  // namespace quillet
