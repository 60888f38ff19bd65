/*
 * Runs the backend executable as a child process on a temporary data file and checks what that
 * file holds after a sudden kill, and how the program ends when the file is damaged from the
 * start. Each crash trial signs in, posts a large batch of rows, kills the process after a set
 * delay, then starts a second process on the same file and counts the rows over HTTP. The data
 * file is what carries state from one process to the next, so a process must be gone before its
 * successor starts.
 */
#include "support/await_task.h"
#include "support/temp_dir.h"

#include "base/json.h"
#include "build_config.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <qcoro/qcoronetworkreply.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

QString backendExecutable() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/devbackend/quillet-devbackend");
}

// The development backend as its own process on a data file, so that it can
// be killed outright.
class BackendProcess {
public:
    explicit BackendProcess(const QString& dataPath) {
        _process.setProgram(backendExecutable());
        // Port 0 lets the system pick a free port, so the real address has to be read from the
        // process output.
        _process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataPath,
                               QStringLiteral("--no-dev-sign-in")});
        _process.start();
    }
    // Also covers a failed ASSERT, which returns from the test early and would otherwise leave the
    // child running.
    ~BackendProcess() {
        _process.kill();
        _process.waitForFinished(5000);
    }
    // The address it listens on, once it says so.
    QString waitForAddress() {
        static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        QString address;
        test::processEventsUntil([&] {
            // Output can arrive in pieces, so it is accumulated and the whole buffer is searched
            // each time.
            _output += _process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(_output));
            if (match.hasMatch()) address = match.captured(1);
            // An exit before the address is printed ends the wait at once; the result is then
            // empty, as it is after 15 seconds without a match.
            return !address.isEmpty() || _process.state() == QProcess::NotRunning;
        }, 15000);
        return address;
    }
    void kill() {
        _process.kill();
        _process.waitForFinished(5000);
    }
    QProcess& process() { return _process; }

private:
    QProcess _process;
    QByteArray _output;
};

struct UpsertAnswer {
    int status = 0;
    QByteArray body;
};

// The parameters are taken by value so that the coroutine keeps its own copies while suspended.
QCoro::Task<UpsertAnswer> post(QNetworkAccessManager* network, QUrl url, QByteArray body, QList<QPair<QByteArray, QByteArray>> headers) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    // A null body selects GET; an empty but non-null one would still be a POST.
    QNetworkReply* reply = body.isNull() ? network->get(request) : network->post(request, body);
    co_await qCoro(reply).waitForFinished();
    // Deletion waits for the event loop, so the reply can still be read on the next line.
    reply->deleteLater();
    co_return UpsertAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

const QByteArray kKey = QByteArray(build::kBackendKey);

// The sign-up answer is ignored; only the token from the password sign-in counts, and it is empty
// when the answer has no access_token.
QByteArray signIn(QNetworkAccessManager& network, const QString& address, bool signUp) {
    const QByteArray credentials = R"({"email":"crash@example.com","password":"password123"})";
    if (signUp) test::awaitTask(post(&network, QUrl(address + QStringLiteral("/auth/v1/signup")), credentials, {{"apikey", kKey}}));
    const UpsertAnswer session = test::awaitTask(
        post(&network, QUrl(address + QStringLiteral("/auth/v1/token?grant_type=password")), credentials, {{"apikey", kKey}}));
    return QByteArray::fromStdString(parseJson(session.body).value("access_token", std::string()));
}

int rowsOfTrial(QNetworkAccessManager& network, const QString& address, const QByteArray& token, int trial) {
    const UpsertAnswer read = test::awaitTask(post(&network, QUrl(address + QStringLiteral("/rest/v1/sync_incomes?select=cloud_id&memo=eq.trial-%1").arg(trial)),
                                             QByteArray(), {{"apikey", kKey}, {"Authorization", "Bearer " + token}}));
    const Json rows = parseJson(read.body);
    // An answer that is not an array gives -1, so an error can't pass for zero rows.
    return rows.is_array() ? int(rows.size()) : -1;
}

// Killed while one request's rows are being written, the backend comes back
// with all of that request's rows or none of them.
TEST(UpsertCrashTest, AKilledUpsertLeavesAllItsRowsOrNone) {
    ASSERT_TRUE(QFile::exists(backendExecutable())) << backendExecutable().toStdString();
    test::TempDir dir;
    const QString dataPath = dir.file(QStringLiteral("backend.db"));
    QNetworkAccessManager network;
    constexpr int kRows = 4000;
    // Different delays aim the kill at different stages of the request.
    const int delaysMs[] = {30, 120, 400};
    for (int trial = 0; trial < int(std::size(delaysMs)); ++trial) {
        SCOPED_TRACE(trial);
        {
            BackendProcess backend(dataPath);
            const QString address = backend.waitForAddress();
            ASSERT_FALSE(address.isEmpty());
            // The account persists in the data file, so only trial 0 signs up.
            const QByteArray token = signIn(network, address, trial == 0);
            ASSERT_FALSE(token.isEmpty());
            Json rows = Json::array();
            for (int i = 0; i < kRows; ++i) {
                // Every row gets a fresh cloud_id, so merging duplicates can't shrink the batch
                // and a complete write counts exactly 4000.
                rows.push_back(Json{{"cloud_id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                                    {"amount", 1000 + i}, {"date", 1709251200000}, {"memo", toStd(QStringLiteral("trial-%1").arg(trial))}});
            }
            QNetworkRequest request(QUrl(address + QStringLiteral("/rest/v1/sync_incomes")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            request.setRawHeader("apikey", kKey);
            request.setRawHeader("Authorization", "Bearer " + token);
            request.setRawHeader("Prefer", "resolution=merge-duplicates,return=minimal");
            QNetworkReply* reply = network.post(request, dumpJson(rows));
            // The condition never holds, so events run for the full delay, which lets the request
            // go out while the reply is still pending.
            test::processEventsUntil([] { return false; }, delaysMs[trial]);
            backend.kill();
            reply->abort();
            reply->deleteLater();
        }
        BackendProcess restarted(dataPath);
        const QString address = restarted.waitForAddress();
        ASSERT_FALSE(address.isEmpty()) << "the backend did not come back on its file";
        const QByteArray token = signIn(network, address, false);
        const int found = rowsOfTrial(network, address, token, trial);
        // Rows from earlier trials stay in the file, but the memo filter leaves them out. A count
        // of 1500 would mean a partial write, and -1 fails too.
        EXPECT_TRUE(found == 0 || found == kRows) << found << " of " << kRows << " rows";
    }
}

TEST(UpsertCrashTest, TheExecutableEndsWithAReasonOnADamagedDataFile) {
    ASSERT_TRUE(QFile::exists(backendExecutable()));
    test::TempDir dir;
    const QString dataPath = dir.file(QStringLiteral("backend.db"));
    {
        // The inner scope closes the file, flushing the bytes before the backend opens it.
        QFile file(dataPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    BackendProcess backend(dataPath);
    ASSERT_TRUE(backend.process().waitForFinished(15000));
    // A normal exit with code 2 tells a deliberate refusal from a crash.
    EXPECT_EQ(backend.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(backend.process().exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(backend.process().readAllStandardError()).contains(dataPath));
    QFile file(dataPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refusal must also leave the damaged file untouched, byte for byte.
    EXPECT_EQ(file.readAll(), QByteArray(8192, 'x'));
}

}  // namespace
}  // namespace quillet
