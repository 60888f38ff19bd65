/*
 * Ties a test's clients to a backend that SetUp creates for that test. SetUp must have run before
 * a configuration or client is asked for, because the address and key are read from the live
 * backend.
 */
#include "support/dev_backend_fixture.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/memory_token_store.h"
#include "platform/clock/clock.h"
#include "product_features.h"

namespace quillet::test {

void DevBackendFixture::SetUp() {
    _backend = std::make_unique<devbackend::DevBackend>();
    devbackend::registerProductFeatures(*_backend);
    // The backend reads the same clock as the client, so a FakeClock moves both.
    _backend->setClock([] { return Clock::current().nowMillisecondsSinceEpoch(); });
    // A result of 0 means failure; a fatal failure in SetUp keeps googletest from running the test
    // body.
    ASSERT_NE(_backend->listen(0), 0);
}

BackendConfig DevBackendFixture::config() const {
    BackendConfig config;
    config.baseUrl = QUrl(_backend->baseUrl());
    config.publishableKey = _backend->publishableKey();
    config.defaultTimeoutMs = 10000;
    return config;
}

std::unique_ptr<BackendClient> DevBackendFixture::newClient() const {
    return std::make_unique<BackendClient>(config(), std::make_unique<MemoryTokenStore>());
}

std::unique_ptr<BackendClient> DevBackendFixture::signedInClient(const QString& email, const QString& password) {
    auto client = newClient();
    // A failed sign-up throws here, so no client is returned.
    await(client->auth().signUp(email, password));
    return client;
}

QString DevBackendFixture::userIdOf(const BackendClient& client) {
    const auto user = client.auth().currentUser();
    // Empty when nobody is signed in.
    return user ? user->id : QString();
}

}  // namespace quillet::test
