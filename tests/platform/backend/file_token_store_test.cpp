#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/file_token_store.h"
#include "platform/backend/keychain_token_store.h"
#include "platform/clock/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillet {
namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class FileTokenStoreTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        // Before the backend starts, so that both sides keep one time.
        clock = std::make_unique<FakeClock>(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        DevBackendFixture::SetUp();
        path = QDir(folder.path()).filePath(QStringLiteral("backend-session"));
    }
    void TearDown() override { clock.reset(); }

    // The client as a start of the application builds it, over the file.
    std::unique_ptr<BackendClient> startClient() {
        auto client = std::make_unique<BackendClient>(config(), std::make_unique<FileTokenStore>(path));
        await(client->auth().restoreSession());
        return client;
    }
    static QFileDevice::Permissions modeOf(const QString& file) {
        // Only the owner, group and others bits: Qt adds the "user" ones.
        return QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    std::unique_ptr<FakeClock> clock;
    QTemporaryDir folder;
    QString path;
};

TEST_F(FileTokenStoreTest, TheSessionSurvivesARestartAndLeavesWithTheLogOut) {
    {
        auto first = startClient();
        await(first->auth().signUp(QStringLiteral("jun@example.com"), QStringLiteral("password123")));
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(modeOf(path), kOwnerOnly);
        // A refresh rewrites the file whole, still private.
        await(first->auth().refreshSession());
        EXPECT_EQ(modeOf(path), kOwnerOnly);
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size() == 1)
            << QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).join(u',').toStdString();
    }
    auto second = startClient();
    ASSERT_TRUE(second->auth().currentUser().has_value());
    EXPECT_EQ(second->auth().currentUser()->email, QStringLiteral("jun@example.com"));
    EXPECT_FALSE(second->auth().storedSessionRefused());

    await(second->auth().signOut());
    EXPECT_FALSE(QFile::exists(path));
    auto third = startClient();
    EXPECT_FALSE(third->auth().currentUser().has_value());
    EXPECT_FALSE(third->auth().storedSessionRefused());
}

TEST_F(FileTokenStoreTest, ASessionTheServiceEndedIsToldApartFromNoSession) {
    QByteArray stored;
    {
        auto first = startClient();
        await(first->auth().signUp(QStringLiteral("seo@example.com"), QStringLiteral("password123")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        stored = file.readAll();
        await(first->auth().signOut());  // ends the refresh token on the service
    }
    await(FileTokenStore(path).save(stored));
    clock->advance(2 * 3600 * 1000);  // the access token has run out: the start refreshes
    auto restarted = startClient();
    EXPECT_FALSE(restarted->auth().currentUser().has_value());
    EXPECT_TRUE(restarted->auth().storedSessionRefused());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FileTokenStoreTest, AFileOthersCouldReadIsMadePrivateAndBadFilesAreNoSession) {
    await(FileTokenStore(path).save("one"));
    QFile::setPermissions(path, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_EQ(await(FileTokenStore(path).load()), std::optional<QByteArray>("one"));
    EXPECT_EQ(modeOf(path), kOwnerOnly);

    // An empty file or one that is no session restores nothing.
    for (const QByteArray& content : {QByteArray(), QByteArray("not a session")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        auto client = startClient();
        EXPECT_FALSE(client->auth().currentUser().has_value()) << content.toStdString();
    }
}

// No credential service on this session bus: the store keeps the session in
// the file, says so once, and the account page can tell.
TEST_F(FileTokenStoreTest, WithoutACredentialServiceTheSessionGoesToThePrivateFile) {
    const QByteArray busBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(folder.filePath(QStringLiteral("no-bus"))));
    test::LogCapture logs;
    {
        KeychainTokenStore store(QStringLiteral("QuilletTest"), QStringLiteral("session"), path);
        EXPECT_FALSE(await(store.load()).has_value());
        await(store.save("kept"));
        EXPECT_TRUE(store.systemCredentialStoreUnavailable());
        EXPECT_EQ(await(store.load()), std::optional<QByteArray>("kept"));
        EXPECT_EQ(modeOf(path), kOwnerOnly);
        await(store.clear());
        EXPECT_FALSE(QFile::exists(path));
    }
    if (busBefore.isEmpty()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else qputenv("DBUS_SESSION_BUS_ADDRESS", busBefore);
    EXPECT_EQ(logs.lines().filter(QStringLiteral("[TokenStore] No system credential store answered")).size(), 1);
}

}  // namespace
}  // namespace quillet
