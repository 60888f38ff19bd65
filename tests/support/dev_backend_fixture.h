#pragma once

#include "dev_backend.h"
#include "platform/backend/backend_client.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet::test {

// Starts the development backend in-process on a free loopback port (data in
// memory) and hands out clients of it: signed out, or signed in as a fresh
// test user. Tokens live in memory only.
class DevBackendFixture : public ::testing::Test {
protected:
    void SetUp() override;

    devbackend::DevBackend& backend() { return *_backend; }
    BackendConfig config() const;
    std::unique_ptr<BackendClient> newClient() const;
    // Signs a new user up (e-mail/password) and signs it in.
    std::unique_ptr<BackendClient> signedInClient(const QString& email, const QString& password = QStringLiteral("password123"));
    static QString userIdOf(const BackendClient& client);

    template <typename T>
    static T await(QCoro::Task<T>&& task) {
        return awaitTask(std::move(task));
    }

private:
    std::unique_ptr<devbackend::DevBackend> _backend;
};

}  // namespace quillet::test
