/*
 * Checks that the hosted PostgreSQL schema behaves like the development backend, using a real
 * server started once per program and shared by the tests. HostedCluster starts that server and
 * loads the schema; the fixtures build on it, seed their world in SetUp and send SQL scripts
 * through psql. A caller is imitated by setting the request's claims and the database role inside
 * a transaction. The table-driven tests build one long script that records each case's outcome in
 * a temporary table, then read the outcomes back and compare them with the case tables. Because
 * the cluster outlives a test, the tests clear or avoid rows that earlier ones may have left.
 */
#include "announcement_access_cases.h"
#include "dev_backend.h"
#include "product_features.h"
#include "shared_ledger_groups.h"
#include "shared_ledger_access_cases.h"
#include "feedback_access_cases.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <set>

namespace quillet {
namespace {

using namespace shared_access;

const char kNoPostgres[] = "PostgreSQL 15 not found: install postgresql-15 (scripts/setup does)";
// The server tools of this package sit outside the usual PATH, so they are called by full path.
const QString kPostgresBin = QStringLiteral("/usr/lib/postgresql/15/bin");

// Makes a SQL string literal by doubling the quotes inside, so O'Brien becomes 'O''Brien'.
// Backslashes pass through untouched, which PostgreSQL's standard strings read literally; the JSON
// claims rely on that.
QString sqlText(const QString& text) { return QStringLiteral("'") + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// A throw-away PostgreSQL cluster in a temporary folder, on a socket there
// (no TCP), with the platform's bootstrap and the migrations applied; one for
// the whole program. PostgreSQL refuses root, so as root it runs as the
// package's `postgres` account.
class HostedCluster {
public:
    // The static is initialised once, by the first test that asks. If the start fails it stays
    // null and is not tried again, so each later test fails quickly in its SetUp. On success the
    // cluster lives until the program's statics are destroyed, which is when the server is
    // stopped.
    static HostedCluster* shared() {
        static std::unique_ptr<HostedCluster> cluster = [] {
            auto started = std::make_unique<HostedCluster>();
            return started->start() ? std::move(started) : nullptr;
        }();
        return cluster.get();
    }
    // Looks for initdb as the sign that the server package is installed. SetUp asks this first, so
    // a machine without PostgreSQL skips the tests, while one that has it but cannot start it
    // fails them.
    static bool available() { return QFileInfo::exists(kPostgresBin + QStringLiteral("/initdb")); }

    ~HostedCluster() {
        // The body of the destructor runs before _dir is destroyed, so the server is down before
        // its folder is removed. Immediate mode skips the orderly shutdown, which costs nothing
        // because the data is thrown away.
        if (_running) runServerTool({kPostgresBin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    }

    struct Answer {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs a psql script as the database's superuser.
    Answer psql(const QString& script, const QStringList& extra = {}) const {
        // Each call is a new session: psql variables, temporary tables and roles do not carry over
        // to the next call, so whatever belongs together has to be in one script. -X ignores a
        // personal psqlrc, and -q with -At leaves bare rows with | between columns. ON_ERROR_STOP
        // ends the script at its first error with a non-zero exit code; without it psql would
        // carry on and exit with 0.
        QProcess process;
        process.start(kPostgresBin + QStringLiteral("/psql"), QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-h"), _dir.path(),
                                                         QStringLiteral("-p"), QString::number(_port), QStringLiteral("-U"), QStringLiteral("postgres"),
                                                         QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("postgres")} + extra);
        process.write(script.toUtf8());
        // psql reads its script from standard input and only finishes at end of input, so the
        // channel has to be closed before waiting.
        process.closeWriteChannel();
        process.waitForFinished(120000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
    QString connectionHost() const { return _dir.path(); }
    int port() const { return _port; }

private:
    QString dataDir() const { return _dir.path() + QStringLiteral("/data"); }

    // Used for initdb and pg_ctl, which have to run as the account that owns the data directory.
    // psql needs no such switch, since it is only a client. Returns true only if the tool finished
    // within 60 seconds with exit code 0; otherwise its merged output is logged.
    bool runServerTool(QStringList command) const {
        // The double dash ends runuser's own options, so that -D and the rest reach the server
        // tool.
        if (geteuid() == 0) command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // start takes the list by reference, so it sees the list after takeFirst has removed the
        // program name, whichever argument is evaluated first.
        process.start(command.takeFirst(), command);
        const bool ok = process.waitForFinished(60000) && process.exitCode() == 0;
        if (!ok) qWarning().noquote() << "[HostedCluster]" << process.readAll();
        return ok;
    }

    // Brings the cluster up in a fixed order: folder, port, initdb, server, bootstrap, migrations.
    // Each step needs the one before, and the first failure returns false; shared() then drops the
    // object, whose destructor stops the server if it was already running.
    bool start() {
        if (!_dir.isValid()) return false;
        // QTemporaryDir creates a folder for its owner only. When the tests run as root the server
        // runs as postgres, and that account has to create the data directory, the socket and the
        // log in here.
        QFile::setPermissions(_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
        // Listening on port 0 makes the system pick a free port, which is read and released again.
        // The server opens no TCP port; PostgreSQL uses the number to name its socket, and clients
        // must pass the same one to find it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        _port = probe.serverPort();
        probe.close();
        // Trust authentication lets psql connect as postgres without a password, whichever system
        // account runs the tests. --no-sync saves time on data that need not survive a crash.
        if (!runServerTool({kPostgresBin + QStringLiteral("/initdb"), QStringLiteral("-D"), dataDir(), QStringLiteral("-A"), QStringLiteral("trust"),
                            QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--no-sync"), QStringLiteral("--locale=C"),
                            QStringLiteral("--encoding=UTF8")}))
            return false;
        // An empty listen_addresses turns TCP off, and -k puts the socket in the temporary folder,
        // the same path psql is given as its host. pg_ctl receives all of this as a single -o
        // argument and hands it to the server.
        const QString options = QStringLiteral("-k %1 -p %2 -c listen_addresses= -c fsync=off").arg(_dir.path()).arg(_port);
        // -w makes pg_ctl return only once the server accepts connections, so the bootstrap script
        // can connect at once.
        if (!runServerTool({kPostgresBin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataDir(), QStringLiteral("-o"), options, QStringLiteral("-l"),
                            _dir.path() + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("start")}))
            return false;
        // Set before the bootstrap and the migrations, so that a failure in either still leads the
        // destructor to stop the server.
        _running = true;
        const QString root = QStringLiteral(QUILLET_TEST_SOURCE_DIR "/..");
        // The bootstrap goes in before the migrations and supplies the platform they are applied
        // on.
        QFile bootstrap(root + QStringLiteral("/backend/bootstrap_test_platform.sql"));
        if (!bootstrap.open(QIODevice::ReadOnly)) return false;
        if (const Answer answer = psql(QString::fromUtf8(bootstrap.readAll())); answer.exitCode != 0) {
            qWarning().noquote() << "[HostedCluster] bootstrap:" << answer.err;
            return false;
        }
        // The migrations go in as deployment applies them.
        QProcess migrate;
        migrate.setProcessChannelMode(QProcess::MergedChannels);
        migrate.start(QStringLiteral("bash"), {root + QStringLiteral("/scripts/migrate-hosted"), QStringLiteral("-h"), _dir.path(), QStringLiteral("-p"),
                                              QString::number(_port), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("postgres")});
        if (!migrate.waitForFinished(60000) || migrate.exitCode() != 0) {
            qWarning().noquote() << "[HostedCluster] migrate:" << migrate.readAll();
            return false;
        }
        return true;
    }

    QTemporaryDir _dir{QDir::tempPath() + QStringLiteral("/quillet-hosted-XXXXXX")};
    int _port = 0;
    bool _running = false;
};

class HostedSchemaTest : public ::testing::Test {
protected:
    // GTEST_SKIP and a failed ASSERT only return from this function. A derived SetUp runs on after
    // calling this one and has to check for both before it uses cluster.
    void SetUp() override {
        if (!HostedCluster::available()) GTEST_SKIP() << kNoPostgres;
        cluster = HostedCluster::shared();
        ASSERT_NE(cluster, nullptr) << "the throw-away PostgreSQL cluster did not start";
    }
    // For scripts that are expected to succeed, run as the superuser unless the script switches
    // role. A failure is recorded without ending the test, and whatever was printed before the
    // error is still returned. Statements that should be refused go through cluster->psql instead,
    // where the caller looks at the error itself.
    QString query(const QString& sql) {
        const HostedCluster::Answer answer = cluster->psql(sql);
        EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
        return answer.out.trimmed();
    }

    HostedCluster* cluster = nullptr;
};

// The hosted names of tables whose development stand-in is named for the
// development backend.
QString hostedNameOf(const QString& devTable) {
    if (devTable == QLatin1String("dev_ai_usage")) return QStringLiteral("ai_usage");
    return devTable;
}

TEST_F(HostedSchemaTest, EveryTableHasTheDevelopmentBackendsColumns) {
    // The development side comes from the registered features rather than a list kept here, so a
    // table added to a feature is compared without a change to this test.
    devbackend::DevBackend backend;
    devbackend::registerProductFeatures(backend);
    // Maps each public hosted table to its column names, filled from lines such as
    // app_feedback|message. schema_migrations is left out by the query, or the reverse check at
    // the end would ask for its twin.
    std::map<QString, std::set<std::string>> hosted;
    for (const QString& line : query(QStringLiteral("SELECT table_name || '|' || column_name FROM information_schema.columns "
                                                    "WHERE table_schema = 'public' AND table_name <> 'schema_migrations'"))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        hosted[line.section(QLatin1Char('|'), 0, 0)].insert(line.section(QLatin1Char('|'), 1, 1).toStdString());
    }
    std::set<QString> checked;
    for (const QString& name : backend.tableNames()) {
        if (name == QLatin1String("dev_analytics_batches")) continue;  // the analytics service's, not the backend's
        const devbackend::DevTable* definition = backend.table(name);
        std::set<std::string> devColumns;
        for (const devbackend::DevColumn& column : definition->columns) devColumns.insert(column.name.toStdString());
        const QString hostedName = hostedNameOf(name);
        // Asserted before the comparison because operator[] would add an empty entry for a missing
        // table. Comparing whole sets then reports a column that is absent on either side; types
        // and column order are not compared.
        ASSERT_TRUE(hosted.contains(hostedName)) << "missing hosted table " << hostedName.toStdString();
        EXPECT_EQ(hosted[hostedName], devColumns) << hostedName.toStdString();
        checked.insert(hostedName);
    }
    // The opposite direction: the loop above starts from the development tables, so only this one
    // notices a hosted table that has no counterpart.
    for (const auto& [name, columns] : hosted) EXPECT_TRUE(checked.contains(name)) << "hosted table without a development twin: " << name.toStdString();
}

// The usage procedures answer the free allowance as the limit and count the
// bonus on top in what is left, as the development backend does; the
// operator's settings row changes both and turns the ad reward on.
TEST_F(HostedSchemaTest, UsageAnswersTheFreeAllowanceWithTheBonusOnTop) {
    // The claims and the role are both local to the transaction and end at COMMIT. Sending the
    // set_config result to /dev/null keeps it out of the output, so a query's answer is just the
    // value of its statement.
    const auto asSignedOut = [](const QString& statement) {
        return QStringLiteral("BEGIN;\nSELECT set_config('request.jwt.claims', '{\"role\":\"anon\"}', true) \\g /dev/null\n"
                              "SET LOCAL ROLE anon;\n%1\nCOMMIT;\n").arg(statement);
    };
    const auto field = [&](const char* key) {
        return query(asSignedOut(QStringLiteral("SELECT get_current_usage('usage-device') ->> '%1';").arg(QLatin1String(key))));
    };
    // The cluster is shared, so both the device's usage and the settings are cleared first: the
    // first half of the test needs the values that apply without a settings row.
    query(QStringLiteral("DELETE FROM ai_usage WHERE device_id = 'usage-device'; DELETE FROM ai_usage_settings;"));
    query(asSignedOut(QStringLiteral("SELECT grant_ad_bonus('usage-device') \\g /dev/null")));
    EXPECT_EQ(field("daily_limit"), "2");
    EXPECT_EQ(field("daily_ad_bonus"), "3");
    // A limit of 2 plus the granted bonus of 3 leaves 5 for the day. The monthly 33 contains the
    // same bonus of 3.
    EXPECT_EQ(field("daily_remaining"), "5");
    EXPECT_EQ(field("monthly_remaining"), "33");
    EXPECT_EQ(field("ad_reward_enabled"), "false");
    // Written as the superuser, as an operator would. The bonus granted earlier stays at 3: the
    // new limit of 5 plus 3 gives the 8 expected below, and the new 4 per watch does not change a
    // bonus already granted.
    query(QStringLiteral("INSERT INTO ai_usage_settings (daily_limit, monthly_limit, ad_reward_enabled, bonus_per_watch) VALUES (5, 50, true, 4);"));
    // No client reads the settings (refused, or no row through the row rules).
    const HostedCluster::Answer read = cluster->psql(asSignedOut(QStringLiteral("SELECT daily_limit FROM ai_usage_settings;")));
    EXPECT_TRUE(read.err.contains(QStringLiteral("permission denied")) || read.out.trimmed().isEmpty()) << read.out.toStdString();
    EXPECT_EQ(field("daily_limit"), "5");
    EXPECT_EQ(field("daily_remaining"), "8");
    EXPECT_EQ(field("ad_reward_enabled"), "true");
    EXPECT_EQ(field("bonus_per_watch"), "4");
    // Removes the settings again so that later tests on this cluster do not inherit them.
    query(QStringLiteral("DELETE FROM ai_usage_settings;"));
}

// The update configuration is read by everyone, signed in or not, and
// written by no client, as in the development backend.
TEST_F(HostedSchemaTest, TheUpdateConfigurationIsReadOnlyForEveryClient) {
    // Leaves exactly one known row, so that the read below has a single value to find for windows.
    query(QStringLiteral("DELETE FROM app_update_config; INSERT INTO app_update_config (platform, latest_version) VALUES ('windows', '2.0.0');"));
    for (const char* claims : {"{\"role\":\"anon\"}", "{\"sub\":\"00000000-0000-4000-8000-000000000001\",\"role\":\"authenticated\"}"}) {
        // The database role has to match the role named in the claims, so it is derived from the
        // same text.
        const QString role = QString::fromLatin1(claims).contains(QStringLiteral("authenticated")) ? QStringLiteral("authenticated") : QStringLiteral("anon");
        const auto as = [&](const QString& statement) {
            return QStringLiteral("BEGIN;\nSELECT set_config('request.jwt.claims', '%1', true) \\g /dev/null\nSET LOCAL ROLE %2;\n%3\nCOMMIT;\n")
                .arg(QString::fromLatin1(claims), role, statement);
        };
        EXPECT_EQ(query(as(QStringLiteral("SELECT latest_version FROM app_update_config WHERE platform = 'windows';"))), "2.0.0") << claims;
        const HostedCluster::Answer write = cluster->psql(as(QStringLiteral("INSERT INTO app_update_config (platform) VALUES ('all');")));
        // PostgreSQL can refuse this in two ways, through a missing table privilege or through a
        // row-level security policy; either one keeps the client from writing.
        EXPECT_TRUE(write.err.contains(QStringLiteral("permission denied")) || write.err.contains(QStringLiteral("row-level security")))
            << claims << write.err.toStdString();
    }
    query(QStringLiteral("DELETE FROM app_update_config;"));
}

// The world of the development backend's access test, built through the
// same procedures under each caller's claims.
const std::map<Who, QString> kUserIds = {
    {Who::owner, QStringLiteral("00000000-0000-4000-8000-000000000001")},
    {Who::admin, QStringLiteral("00000000-0000-4000-8000-000000000002")},
    {Who::member, QStringLiteral("00000000-0000-4000-8000-000000000003")},
    {Who::outsider, QStringLiteral("00000000-0000-4000-8000-000000000004")},
    {Who::removed, QStringLiteral("00000000-0000-4000-8000-000000000005")},
};

// The request's claims and role of a caller, as SQL literals.
QString claimsOf(Who who) {
    // A signed-out caller has no sub claim and no entry in kUserIds, where at() would throw, so
    // this case is answered first.
    if (who == Who::signedOut) return sqlText(QStringLiteral("{\"role\":\"anon\"}"));
    return sqlText(QStringLiteral("{\"sub\":\"%1\",\"role\":\"authenticated\"}").arg(kUserIds.at(who)));
}
QString roleOf(Who who) { return who == Who::signedOut ? QStringLiteral("anon") : QStringLiteral("authenticated"); }

// One statement as the caller, in one transaction of its own.
QString asCaller(Who who, const QString& statement) {
    // The third argument true of set_config and SET LOCAL both limit the identity to this
    // transaction, so after COMMIT the session is the superuser again and the next call can be
    // another caller. The three texts are filled in by one arg call, which does not look for
    // placeholders inside the inserted statement. Variables set with \gset in the statement belong
    // to psql, not to the transaction, and stay available afterwards.
    return QStringLiteral("BEGIN;\nSELECT set_config('request.jwt.claims', %1, true) \\g /dev/null\nSET LOCAL ROLE %2;\n%3\nCOMMIT;\n")
        .arg(claimsOf(who), roleOf(who), statement);
}

// Builds a household group for each test: an owner, an admin, a member, a person who joined and
// was removed, and an outsider who owns another group. Rows called owner-row and second-row are
// seeded for the access cases to aim at.
class HostedAccessTest : public HostedSchemaTest {
protected:
    void SetUp() override {
        HostedSchemaTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        static int worlds = 0;
        suffix = QString::number(++worlds);
        // The group of the previous test is still in the cluster. CASCADE also empties the tables
        // that refer to shared_groups by foreign key. The users are kept, hence the ON CONFLICT on
        // their inserts.
        QString script = QStringLiteral("TRUNCATE public.shared_groups CASCADE;\n");
        for (const auto& [who, id] : kUserIds)
            script += QStringLiteral("INSERT INTO auth.users (id, email) VALUES ('%1', '%2@example.com') ON CONFLICT DO NOTHING;\n").arg(id, QLatin1String(nameOf(who)));
        // \gset stores the returned column in the psql variable g, which later statements of this
        // script read as the quoted literal :'g'.
        script += asCaller(Who::owner, QStringLiteral("SELECT group_id AS g FROM create_shared_ledger_group_v2('Household') \\gset"));
        script += asCaller(Who::outsider, QStringLiteral("SELECT group_id AS other FROM create_shared_ledger_group_v2('Elsewhere') \\gset"));
        // Each joiner gets an invite of their own, and the variable code is overwritten on every
        // round. The person to be removed has to join here too, since only a member can be removed
        // later.
        for (Who joiner : {Who::admin, Who::member, Who::removed}) {
            script += asCaller(Who::owner, QStringLiteral("SELECT invite_code AS code FROM create_shared_ledger_invite_v1(:'g', 168) \\gset"));
            script += asCaller(joiner, QStringLiteral("SELECT 1 FROM accept_shared_ledger_invite_v1(:'code') \\g /dev/null"));
        }
        // Joining comes first and the admin role is given afterwards, because the role is changed
        // on an existing membership.
        script += asCaller(Who::owner, QStringLiteral("SELECT update_shared_ledger_member_role_v1(:'g', '%1', 'admin') \\g /dev/null").arg(kUserIds.at(Who::admin)));
        for (const SharedTable& table : kTables) {
            const QString name = QLatin1String(table.name);
            // Budgets are keyed by the group alone, so there can be no separate owner and second
            // row to seed.
            if (name == QLatin1String("sync_shared_budgets")) continue;
            // The second row is written under the row rules like any other, so its author has to
            // be someone who may write the table: the admin where managers write, the plain member
            // elsewhere.
            const Who second = table.writers == Writers::managers ? Who::admin : Who::member;
            script += asCaller(Who::owner, insertOf(table, Who::owner, QStringLiteral("owner-row")) + QStringLiteral(";"));
            script += asCaller(second, insertOf(table, second, QStringLiteral("second-row")) + QStringLiteral(";"));
        }
        script += asCaller(Who::owner, QStringLiteral("SELECT remove_shared_ledger_member_v1(:'g', '%1') \\g /dev/null").arg(kUserIds.at(Who::removed)));
        // The only statement that prints anything, since the results before it went to \gset or
        // /dev/null. The output is therefore one line of the form group|other, which is split
        // below.
        script += QStringLiteral("SELECT :'g' || '|' || :'other';\n");
        const QString ids = query(script);
        group = ids.section(QLatin1Char('|'), 0, 0);
        otherGroup = ids.section(QLatin1Char('|'), 1, 1);
        ASSERT_FALSE(group.isEmpty());
    }

    // An insert of the table's sample row in `creator`'s name (the group comes from :'g').
    static QString insertOf(const SharedTable& table, Who creator, const QString& key, bool upsert = false) {
        // The statement is plain text with :'g' left in it. In a psql script the variable fills
        // that in; inside a DO block the caller has to replace it first. Tables differ in key and
        // creator column, so activity and budgets are handled before the general shape.
        const QString name = QLatin1String(table.name);
        const QString creatorId = creator == Who::signedOut ? QString() : kUserIds.at(creator);
        if (name == QLatin1String("sync_shared_activity")) {
            // Activity rows are keyed by id alone, not by group and id, so the group is appended
            // to keep the same key usable in more than one group. keyFilter builds the id the same
            // way.
            QString sql = QStringLiteral("INSERT INTO %1 (id, group_id, actor_user_id, action, target_kind, summary_amount, summary_date) "
                                         "VALUES (%2 || :'g', :'g', %3, 'added', 'expense', 1200, '1765800000000')")
                              .arg(name, sqlText(key), sqlText(creatorId));
            if (upsert) sql += QStringLiteral(" ON CONFLICT (id) DO UPDATE SET summary_store = 'probe'");
            return sql;
        }
        if (name == QLatin1String("sync_shared_budgets")) {
            // The group is the key, so this is an upsert whether or not upsert was asked for, and
            // the key argument plays no part.
            return QStringLiteral("INSERT INTO %1 (group_id, monthly_budget) VALUES (:'g', '500000') "
                                  "ON CONFLICT (group_id) DO UPDATE SET monthly_budget = EXCLUDED.monthly_budget").arg(name);
        }
        // Only tables written by creators get created_by_user_id. For the managers' tables the row
        // does not name its author, so inserting as oneself and inserting for the owner produce
        // the same kind of statement.
        QString sql = table.writers == Writers::creators
                          ? QStringLiteral("INSERT INTO %1 (group_id, cloud_id, source_device, created_by_user_id) VALUES (:'g', %2, 'mobile', %3)")
                                .arg(name, sqlText(key), sqlText(creatorId))
                          : QStringLiteral("INSERT INTO %1 (group_id, cloud_id, source_device) VALUES (:'g', %2, 'mobile')").arg(name, sqlText(key));
        // The conflict turns the insert into an update that marks the row deleted, the same change
        // the patch cases make.
        if (upsert) sql += QStringLiteral(" ON CONFLICT (group_id, cloud_id) DO UPDATE SET deleted_at = now(), source_device = 'mobile'");
        return sql;
    }

    // Finds the row that insertOf wrote under the same key, so the two have to change together.
    // For budgets the key is ignored and the group's one row matches.
    static QString keyFilter(const SharedTable& table, const QString& key) {
        const QString name = QLatin1String(table.name);
        if (name == QLatin1String("sync_shared_activity")) return QStringLiteral("id = %1 || :'g'").arg(sqlText(key));
        if (name == QLatin1String("sync_shared_budgets")) return QStringLiteral("group_id = :'g'");
        return QStringLiteral("group_id = :'g' AND cloud_id = %1").arg(sqlText(key));
    }

    // The statement of one case; it leaves the rows it answered or touched in `n`.
    static QString statementOf(Op op, Who who, const SharedTable& table, int serial) {
        // Each result is PL/pgSQL, not plain SQL: SELECT ... INTO n assigns the variable n that
        // the surrounding DO block declares.
        const QString name = QLatin1String(table.name);
        const QString patch = table.writers == Writers::actors ? QStringLiteral("summary_store = 'probe'")
                                                               : QStringLiteral("deleted_at = now(), source_device = 'mobile'");
        // Counts the rows a write really touched. An UPDATE or DELETE whose rows are hidden by the
        // row rules raises no error and just touches nothing, so it shows as n = 0 with no code,
        // distinct from a refusal with a code.
        const auto counted = [](const QString& write) { return QStringLiteral("WITH w AS (%1 RETURNING 1) SELECT count(*) INTO n FROM w").arg(write); };
        // Writes that succeed stay in place for the following cases, so each insert takes its
        // serial as part of the key; probe-12 cannot collide with an earlier case.
        const QString fresh = QStringLiteral("probe-%1").arg(serial);
        switch (op) {
        case Op::read: return QStringLiteral("SELECT count(*) INTO n FROM %1 WHERE group_id = :'g'").arg(name);
        case Op::insertOwn: return counted(insertOf(table, who, fresh));
        case Op::insertForOwner: return counted(insertOf(table, Who::owner, fresh));
        case Op::patchOwnerRow: return counted(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(name, patch, keyFilter(table, QStringLiteral("owner-row"))));
        case Op::patchSecondRow: return counted(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(name, patch, keyFilter(table, QStringLiteral("second-row"))));
        case Op::upsertOwnerRow: return counted(insertOf(table, Who::owner, QStringLiteral("owner-row"), true));
        case Op::hardDelete: return counted(QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, keyFilter(table, QStringLiteral("owner-row"))));
        }
        return {};
    }

    QString suffix;
    QString group;
    QString otherGroup;
};

TEST_F(HostedAccessTest, EveryCallerReachesWhatTheAccessTableSaysAsInTheDevelopmentBackend) {
    // Each case is one transaction under the caller's claims and role; its
    // outcome (rows, or the refusal's code) goes to a table of the session.
    QString script = QStringLiteral("\\set g '%1'\nCREATE TEMP TABLE case_outcomes (serial int, n bigint, code text);\n"
                                    "GRANT ALL ON case_outcomes TO anon, authenticated;\n").arg(group);
    struct Expected {
        QString label;
        AccessOutcome outcome;
    };
    // The index in this vector is the case's serial in the script. Skipped combinations add
    // nothing, so the serials run without gaps and an outcome line can be looked up directly.
    std::vector<Expected> expected;
    for (const AccessCase& access : kAccessCases) {
        for (const SharedTable& table : kTables) {
            AccessOutcome outcome = table.writers == Writers::creators ? access.creators
                                    : table.writers == Writers::managers ? access.managers
                                                                         : access.actors;
            const bool budgets = QLatin1String(table.name) == QLatin1String("sync_shared_budgets");
            // kAllSeeded stands for however many rows SetUp's world holds: owner-row and
            // second-row make 2, while budgets have one row per group and make 1.
            if (outcome.rows == kAllSeeded) outcome.rows = budgets ? 1 : 2;
            // The budgets filter ignores the key, so this case would only repeat the patch of the
            // owner's row.
            if (access.op == Op::patchSecondRow && budgets) continue;
            const int serial = int(expected.size());
            // The inner block catches a refusal and turns it into its SQLSTATE, so one refused
            // case does not stop the script. PL/pgSQL variables keep their values through an
            // exception, hence the explicit n := 0. After a success the caller's role is still in
            // force, so RESET ROLE comes before the outcome is stored. psql does not fill in
            // variables inside the $case$ quotes, which is why :'g' is replaced here with the real
            // id.
            script += QStringLiteral(
                          "DO $case$\nDECLARE n bigint := 0; code text := '';\nBEGIN\n  BEGIN\n"
                          "    PERFORM set_config('request.jwt.claims', %1, true);\n    SET LOCAL ROLE %2;\n    %3;\n"
                          "  EXCEPTION WHEN OTHERS THEN code := SQLSTATE; n := 0;\n  END;\n  RESET ROLE;\n"
                          "  INSERT INTO case_outcomes VALUES (%4, n, code);\nEND\n$case$;\n")
                          .arg(claimsOf(access.who), roleOf(access.who),
                               statementOf(access.op, access.who, table, serial).replace(QStringLiteral(":'g'"), sqlText(group)))
                          .arg(serial);
            expected.push_back({QStringLiteral("%1, case %2, %3").arg(QLatin1String(table.name)).arg(int(&access - kAccessCases)).arg(QLatin1String(nameOf(access.who))),
                                outcome});
        }
    }
    script += QStringLiteral("SELECT serial || '|' || n || '|' || code FROM case_outcomes ORDER BY serial;\n");
    const QStringList lines = query(script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Fatal on purpose: fewer lines mean the script stopped early, and the lookups below rely on
    // every serial being present.
    ASSERT_EQ(lines.size(), qsizetype(expected.size()));
    for (const QString& line : lines) {
        const int serial = line.section(QLatin1Char('|'), 0, 0).toInt();
        const AccessOutcome actual{line.section(QLatin1Char('|'), 1, 1).toInt(), line.section(QLatin1Char('|'), 2, 2)};
        EXPECT_EQ(actual, expected.at(serial).outcome) << expected.at(serial).label.toStdString();
    }
}

// Stored feedback is the function's alone: REST callers see and write none,
// and the table itself keeps an address only with the consent.
TEST_F(HostedSchemaTest, FeedbackCallersReachWhatTheFeedbackAccessTableSaysAsInTheDevelopmentBackend) {
    using namespace feedback_access;
    const QString user = QStringLiteral("00000000-0000-4000-8000-0000000000fb");
    // The seeded row is written by the superuser, so a read that counts 0 shows that rows are
    // hidden from the caller. The temporary table exists only in this session, so cases and final
    // SELECT have to be one script.
    QString script = QStringLiteral("INSERT INTO auth.users (id) VALUES ('%1') ON CONFLICT DO NOTHING;\n"
                                    "INSERT INTO public.app_feedback (type, message, device_id) VALUES ('bug', 'seeded', 'd');\n"
                                    "CREATE TEMP TABLE feedback_outcomes (serial int, n bigint, code text);\n"
                                    "GRANT ALL ON feedback_outcomes TO anon, authenticated;\n").arg(user);
    // No case is skipped here, so the serial is also the index into kFeedbackAccessCases, and the
    // loop over the output uses it that way.
    int serial = 0;
    for (const FeedbackAccessCase& access : kFeedbackAccessCases) {
        const bool signedIn = access.caller == FeedbackCaller::user;
        const QString claims = signedIn ? sqlText(QStringLiteral("{\"sub\":\"%1\",\"role\":\"authenticated\"}").arg(user))
                                        : sqlText(QStringLiteral("{\"role\":\"anon\"}"));
        const QString statement =
            access.op == FeedbackOp::read
                ? QStringLiteral("SELECT count(*) INTO n FROM public.app_feedback")
                : QStringLiteral("WITH w AS (INSERT INTO public.app_feedback (type, message, device_id) VALUES ('bug', 'm', 'd') "
                                 "RETURNING 1) SELECT count(*) INTO n FROM w");
        script += QStringLiteral("DO $case$\nDECLARE n bigint := 0; code text := '';\nBEGIN\n  BEGIN\n"
                                 "    PERFORM set_config('request.jwt.claims', %1, true);\n    SET LOCAL ROLE %2;\n    %3;\n"
                                 "  EXCEPTION WHEN OTHERS THEN code := SQLSTATE; n := 0;\n  END;\n  RESET ROLE;\n"
                                 "  INSERT INTO feedback_outcomes VALUES (%4, n, code);\nEND\n$case$;\n")
                      .arg(claims, signedIn ? QStringLiteral("authenticated") : QStringLiteral("anon"), statement)
                      .arg(serial++);
    }
    script += QStringLiteral("SELECT serial || '|' || n || '|' || code FROM feedback_outcomes ORDER BY serial;\n");
    const QStringList lines = query(script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(std::size(kFeedbackAccessCases)));
    for (const QString& line : lines) {
        const FeedbackAccessCase& expected = kFeedbackAccessCases[line.section(QLatin1Char('|'), 0, 0).toInt()];
        EXPECT_EQ(line.section(QLatin1Char('|'), 1, 1).toInt(), expected.rows) << line.toStdString();
        EXPECT_EQ(line.section(QLatin1Char('|'), 2, 2), QString::fromLatin1(expected.code)) << line.toStdString();
    }

    // Sent as the superuser, who passes the row rules but not a check constraint. The refusal
    // therefore comes from the table itself and holds for every writer, including the function.
    // The address is given without any consent, and the blank message below consists of three
    // spaces.
    const HostedCluster::Answer noConsent = cluster->psql(QStringLiteral(
        "INSERT INTO public.app_feedback (type, message, device_id, contact_email) VALUES ('bug', 'm', 'd', 'a@example.com');"));
    EXPECT_NE(noConsent.exitCode, 0);
    EXPECT_TRUE(noConsent.err.contains(QStringLiteral("check constraint"))) << noConsent.err.toStdString();
    const HostedCluster::Answer blank = cluster->psql(
        QStringLiteral("INSERT INTO public.app_feedback (type, message, device_id) VALUES ('bug', '   ', 'd');"));
    EXPECT_NE(blank.exitCode, 0);
}

// A writer that took a version and has not committed yet holds back the
// owner's later writers: a pull never sees a version above a row still to come.
TEST_F(HostedSchemaTest, ARowCommittedLaterNeverCarriesALowerVersionThanOneAPullSaw) {
    const QString owner = QStringLiteral("00000000-0000-4000-8000-0000000000aa");
    query(QStringLiteral("INSERT INTO auth.users (id) VALUES ('%1') ON CONFLICT DO NOTHING;").arg(owner));
    // Has to follow a BEGIN, because both settings last only for the current transaction. Both
    // writers and the pull use it, so all three act as the same owner.
    const QString as = QStringLiteral("SELECT set_config('request.jwt.claims', %1, true) \\g /dev/null\nSET LOCAL ROLE authenticated;\n")
                           .arg(sqlText(QStringLiteral("{\"sub\":\"%1\",\"role\":\"authenticated\"}").arg(owner)));
    // cluster->psql waits until its session ends and so cannot hold a transaction open. These
    // sessions run side by side and are fed by hand; a session stays open as long as its input
    // channel does.
    const auto psqlProcess = [this](QProcess& process) {
        process.start(kPostgresBin + QStringLiteral("/psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-h"), cluster->connectionHost(),
                                               QStringLiteral("-p"), QString::number(cluster->port()), QStringLiteral("-U"), QStringLiteral("postgres"),
                                               QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("postgres")});
        process.waitForStarted();
    };
    // The first writer takes its version and keeps its transaction open.
    QProcess first;
    psqlProcess(first);
    // The final SELECT is a signal. Once its text arrives the insert has been carried out, so the
    // first writer holds its version before the second one starts.
    first.write((QStringLiteral("BEGIN;\n") + as + QStringLiteral("INSERT INTO sync_expenses (cloud_id) VALUES ('slow');\nSELECT 'inserted';\n")).toUtf8());
    ASSERT_TRUE(first.waitForReadyRead(10000));
    EXPECT_EQ(QString::fromUtf8(first.readAll()).trimmed(), "inserted");
    // A second writer of the same owner commits meanwhile (or tries to).
    QProcess second;
    psqlProcess(second);
    // The whole transaction including COMMIT is sent at once, so nothing but a lock held by the
    // first writer can keep this row from being committed.
    second.write((QStringLiteral("BEGIN;\n") + as + QStringLiteral("INSERT INTO sync_expenses (cloud_id) VALUES ('fast');\nCOMMIT;\n")).toUtf8());
    second.closeWriteChannel();
    // Gives the second writer time to reach its insert. If nothing held it back, its row would be
    // committed by now and the count below would be 1 instead of 0.
    QThread::msleep(300);
    // A pull now sees neither row: the second waits for the first.
    EXPECT_EQ(query(QStringLiteral("BEGIN;\n") + as + QStringLiteral("SELECT count(*) FROM sync_expenses WHERE cloud_id IN ('slow', 'fast');\nCOMMIT;")), "0");
    // Ending the first transaction releases the second writer, so the first is waited for before
    // the second.
    first.write("COMMIT;\n");
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(10000));
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // Descending order puts slow before fast, so versions[0] belongs to the writer that started
    // first and has to be the lower of the two.
    const QStringList versions = query(QStringLiteral("SELECT sync_version FROM sync_expenses WHERE cloud_id IN ('slow', 'fast') ORDER BY cloud_id DESC;"))
                                     .split(QLatin1Char('\n'));
    ASSERT_EQ(versions.size(), 2);
    EXPECT_LT(versions[0].toLongLong(), versions[1].toLongLong()) << "slow " << versions[0].toStdString() << ", fast " << versions[1].toStdString();
}

QString sqlValue(const Json& value, const QString& group) {
    // Turns one JSON argument into SQL. The placeholder group becomes the PL/pGSQL variable gid,
    // because the real id does not exist yet while the script is being built. Numbers and booleans
    // are written as JSON prints them, which is valid SQL too: 168 stays 168 and true stays true.
    // Arrays and objects have no such form, so arguments need to be plain values.
    if (value.is_null()) return QStringLiteral("NULL");
    if (value.is_string()) {
        const QString text = jsonString(value);
        return text == group ? QStringLiteral("gid") : sqlText(text);
    }
    return QString::fromStdString(value.dump());
}

// The procedure table of the development backend's test, each case on a
// fresh household group, under the caller's claims in one transaction.
TEST_F(HostedAccessTest, EveryCallerGetsWhatTheProcedureTableSaysAsInTheDevelopmentBackend) {
    // Stands for the group's id in the arguments until sqlValue swaps it for gid. It must differ
    // from any other text a case passes, or that text would be swapped as well.
    const QString placeholder = QStringLiteral("00000000-group-placeholder");
    QString script = QStringLiteral("CREATE TEMP TABLE case_groups (serial int, g text);\nCREATE TEMP TABLE case_outcomes (serial int, code text, message text);\n"
                                    "GRANT ALL ON case_groups, case_outcomes TO anon, authenticated;\n");
    int serial = 0;
    for (const ProcedureCase& procedure : kProcedureCases) {
        // The procedures change members, roles and rows, so each case gets its own group; g is
        // overwritten every time.
        script += asCaller(Who::owner, QStringLiteral("SELECT group_id AS g FROM create_shared_ledger_group_v2('Household') \\gset"));
        for (Who joiner : {Who::admin, Who::member, Who::removed}) {
            script += asCaller(Who::owner, QStringLiteral("SELECT invite_code AS code FROM create_shared_ledger_invite_v1(:'g', 168) \\gset"));
            script += asCaller(joiner, QStringLiteral("SELECT 1 FROM accept_shared_ledger_invite_v1(:'code') \\g /dev/null"));
        }
        // All of this is one transaction of the owner. It leaves two categories and one expense,
        // e-1, which is filed under cat-a in the member's name, then removes the third joiner. The
        // admin and the member stay active.
        script += asCaller(Who::owner, QStringLiteral("SELECT update_shared_ledger_member_role_v1(:'g', '%1', 'admin') \\g /dev/null\n"
                                                      "INSERT INTO sync_shared_categories (group_id, cloud_id, name) VALUES (:'g', 'cat-a', 'Food'), (:'g', 'cat-b', 'Cafe');\n"
                                                      "INSERT INTO sync_shared_expenses (group_id, cloud_id, shared_category_id, created_by_user_id) "
                                                      "VALUES (:'g', 'e-1', 'cat-a', '%2');\n"
                                                      "SELECT remove_shared_ledger_member_v1(:'g', '%3') \\g /dev/null")
                                           .arg(kUserIds.at(Who::admin), kUserIds.at(Who::member), kUserIds.at(Who::removed)));
        // before names the last manager who has left when the procedure runs. With owner only the
        // owner leaves; with admin the owner leaves first and then the admin, so both steps run.
        if (procedure.before == Who::owner || procedure.before == Who::admin)
            script += asCaller(Who::owner, QStringLiteral("SELECT leave_shared_ledger_group_v1(:'g') \\g /dev/null"));
        if (procedure.before == Who::admin) script += asCaller(Who::admin, QStringLiteral("SELECT leave_shared_ledger_group_v1(:'g') \\g /dev/null"));
        // The DO block cannot read psql variables, so the group's id is passed to it through this
        // table under the case's serial.
        script += QStringLiteral("INSERT INTO case_groups VALUES (%1, :'g');\n").arg(serial);

        const Json args = procedure.args(placeholder, kUserIds);
        // Arguments are passed by name, as in p => value, so the order of the JSON keys does not
        // matter but the names have to match the procedure's parameters.
        QStringList named;
        for (auto it = args.begin(); it != args.end(); ++it)
            named.append(QString::fromStdString(it.key()) + QStringLiteral(" => ") + sqlValue(it.value(), placeholder));
        // PERFORM * FROM runs the procedure and drops its rows, whatever columns it returns. The
        // first arg call fills both places of %1 with the serial, and the second fills the other
        // four together. Unlike the access cases this keeps the message as well, since most
        // refusals are told apart by their text.
        script += QStringLiteral(
                      "DO $case$\nDECLARE gid text; code text := ''; message text := '';\nBEGIN\n"
                      "  SELECT g INTO gid FROM case_groups WHERE serial = %1;\n  BEGIN\n"
                      "    PERFORM set_config('request.jwt.claims', %2, true);\n    SET LOCAL ROLE %3;\n    PERFORM * FROM public.%4(%5);\n"
                      "  EXCEPTION WHEN OTHERS THEN code := SQLSTATE; message := SQLERRM;\n  END;\n  RESET ROLE;\n"
                      "  INSERT INTO case_outcomes VALUES (%1, code, message);\nEND\n$case$;\n")
                      .arg(serial)
                      .arg(claimsOf(procedure.who), roleOf(procedure.who), QLatin1String(procedure.procedure),
                           named.join(QStringLiteral(", ")));
        ++serial;
    }
    // The output is split into lines afterwards, so a line break inside a message would be taken
    // for another case.
    script += QStringLiteral("SELECT serial || '|' || code || '|' || replace(message, E'\\n', ' ') FROM case_outcomes ORDER BY serial;\n");
    const QStringList lines = query(script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(std::size(kProcedureCases)));
    for (const QString& line : lines) {
        const ProcedureCase& procedure = kProcedureCases[line.section(QLatin1Char('|'), 0, 0).toInt()];
        const QString code = line.section(QLatin1Char('|'), 1, 1);
        // Takes everything from the third field to the end, so a message that itself contains |
        // stays whole.
        const QString message = line.section(QLatin1Char('|'), 2);
        const QString expected = QLatin1String(procedure.refusal);
        const std::string label = std::string(procedure.procedure) + " by " + nameOf(procedure.who);
        // Three kinds of expectation: an empty refusal means success, a bare 42501 compares only
        // the code because the wording is the database's own, and anything else is the procedure's
        // message. For kNo the message has to match and the code has to be 42501 too.
        if (expected.isEmpty()) {
            EXPECT_TRUE(code.isEmpty()) << label << ": " << code.toStdString() << " " << message.toStdString();
        } else if (expected == QLatin1String("42501")) {
            EXPECT_EQ(code, expected) << label;
        } else {
            EXPECT_EQ(message, expected) << label << " (" << code.toStdString() << ")";
            if (expected == QLatin1String(kNo)) EXPECT_EQ(code, "42501") << label;
        }
    }
}

TEST_F(HostedAccessTest, InvitesExpireOnTheServersClockAndAGroupHasALimit) {
    // The outsider accepts; the answer is psql's error output (empty: joined).
    const auto acceptAnswer = [&](const QString& code) {
        // Uses cluster->psql because several of these calls are meant to fail, which query would
        // report. The streamed acceptAnswer calls further down run only when an expectation has
        // already failed.
        return cluster->psql(asCaller(Who::outsider, QStringLiteral("SELECT group_id FROM accept_shared_ledger_invite_v1(%1) \\g /dev/null").arg(sqlText(code)))).err;
    };
    // Every call is a new session, so g has to be set again each time before :'g' can be used.
    const auto invite = [&] {
        return query(QStringLiteral("\\set g '%1'\n").arg(group) +
                     asCaller(Who::owner, QStringLiteral("SELECT invite_code FROM create_shared_ledger_invite_v1(:'g', 168);")));
    };
    // Made just over 168 hours ago.
    const QString stale = invite();
    // Moving the expiry a minute into the past, as the superuser, stands in for waiting: the
    // server compares with its own now().
    query(QStringLiteral("UPDATE shared_group_invites SET expires_at = now() - interval '1 minute' WHERE invite_code = %1;").arg(sqlText(stale)));
    EXPECT_TRUE(acceptAnswer(stale).contains(QStringLiteral("invite_not_active"))) << acceptAnswer(stale).toStdString();
    // Three active members (one was removed); seven more fill the group.
    for (int i = 0; i < devbackend::SharedLedgerGroups::kMaxActiveMembers - 3; ++i) {
        // Written straight into the table, since only the number of active members matters. The
        // fillers need no accounts and no invites.
        query(QStringLiteral("INSERT INTO shared_group_members (group_id, user_id, role, status) VALUES (%1, 'filler-%2', 'member', 'active');")
                  .arg(sqlText(group)).arg(i));
    }
    // An invite can still be made for a full group; it is accepting it that is refused.
    const QString last = invite();
    EXPECT_TRUE(acceptAnswer(last).contains(QStringLiteral("group_full"))) << acceptAnswer(last).toStdString();
    // Frees one seat. The same code then works, which shows that the refused attempt did not use
    // the invite up, and the outsider's joining fills the group again.
    query(QStringLiteral("DELETE FROM shared_group_members WHERE user_id = 'filler-0';"));
    // Looks for ERROR rather than for empty output, because psql writes notices to the same
    // channel.
    EXPECT_FALSE(acceptAnswer(last).contains(QStringLiteral("ERROR"))) << acceptAnswer(last).toStdString();
    // A member following a new link stays as they are, even in a full group.
    EXPECT_FALSE(acceptAnswer(invite()).contains(QStringLiteral("ERROR")));
}

// The keys of each procedure's rows as the desktop reads them, the same as
// the development backend's (shared_ledger_access_test checks those).
TEST_F(HostedAccessTest, ProceduresAnswerWithTheKeysTheDesktopReads) {
    // Turns the first returned row into JSON and lists its keys sorted and joined by commas, so
    // the order of the columns does not matter. A call that returns no row gives an empty text and
    // fails the comparison. The call is committed, so its effects remain for the lines that
    // follow.
    const auto keysOf = [&](Who who, const QString& call) {
        return query(QStringLiteral("\\set g '%1'\n").arg(group) +
                     asCaller(who, QStringLiteral("SELECT string_agg(key, ',' ORDER BY key) FROM (SELECT row_to_json(t) AS r FROM (SELECT * FROM %1) t LIMIT 1) x, "
                                                  "json_object_keys(x.r) key;").arg(call)));
    };
    EXPECT_EQ(keysOf(Who::owner, QStringLiteral("create_shared_ledger_group_v2('Trip')")), "group_id,group_name");
    EXPECT_EQ(keysOf(Who::owner, QStringLiteral("create_shared_ledger_invite_v1(:'g', 168)")), "expires_at,group_id,group_name,invite_code");
    // keysOf shows only names, so a second invite is made here to obtain a code the outsider can
    // use.
    const QString code = query(QStringLiteral("\\set g '%1'\n").arg(group) +
                               asCaller(Who::owner, QStringLiteral("SELECT invite_code FROM create_shared_ledger_invite_v1(:'g', 1);")));
    EXPECT_EQ(keysOf(Who::outsider, QStringLiteral("accept_shared_ledger_invite_v1(%1)").arg(sqlText(code))), "group_id,group_name,owner_user_id");
    EXPECT_EQ(keysOf(Who::member, QStringLiteral("list_shared_ledger_members_v1(:'g')")),
              "display_name,email,is_current_user,joined_at,role,status,user_id");
    // The order from here on is part of the test: the owner leaves, the admin then claims the
    // ownership, and as the new owner deletes the group, which gives the last call a deleted group
    // to list.
    query(QStringLiteral("\\set g '%1'\n").arg(group) + asCaller(Who::owner, QStringLiteral("SELECT leave_shared_ledger_group_v1(:'g') \\g /dev/null")));
    EXPECT_EQ(keysOf(Who::admin, QStringLiteral("claim_shared_ledger_ownership_v1(:'g')")), "previous_owner_user_id");
    query(QStringLiteral("\\set g '%1'\n").arg(group) + asCaller(Who::admin, QStringLiteral("SELECT delete_shared_ledger_group_v1(:'g') \\g /dev/null")));
    EXPECT_EQ(keysOf(Who::admin, QStringLiteral("list_deleted_shared_ledger_groups_v1()")),
              "deleted_at,deleted_by_user_id,group_id,group_name,member_role,member_status,owner_user_id,purge_after_at");
}


// The announcement posts of the development backend's test, seeded as the
// backend's editors write them.
class HostedAnnouncementTest : public HostedSchemaTest {
protected:
    void SetUp() override {
        HostedSchemaTest::SetUp();
        // The base SetUp may have skipped or failed, in which case there is no cluster to seed.
        if (IsSkipped() || HasFatalFailure()) return;
        QString script = QStringLiteral("TRUNCATE public.app_content_posts;\n");
        int serial = 0;
        for (const announcement_access::SeededPost& post : announcement_access::seededPosts()) {
            // Times are offsets in hours from the server's now(): a positive publishedInHours lies
            // in the future and a negative one in the past. The first arg call fills %1 to %4, and
            // each further call takes the lowest numbers still open, so the calls have to stay in
            // this order.
            script += QStringLiteral("INSERT INTO app_content_posts (id, slug, kind, texts, published_at, archive_at, surfaces, popup, pinned, priority, created_at) "
                                     "VALUES (%1, %2, %3, %4::jsonb, now() + interval '%5 hours', %6, %7, %8, %9, %10, now() - interval '%11 hours');\n")
                          .arg(sqlText(QLatin1String(post.id)), sqlText(QLatin1String(post.slug)), sqlText(QLatin1String(post.kind)),
                               sqlText(QString::fromStdString(post.texts.dump())))
                          .arg(post.publishedInHours)
                          .arg(post.archivedInHours ? QStringLiteral("now() + interval '%1 hours'").arg(*post.archivedInHours) : QStringLiteral("NULL"),
                               jsonbOf(post.surfaces), jsonbOf(post.popup), post.pinned ? QStringLiteral("true") : QStringLiteral("false"))
                          .arg(post.priority)
                          .arg(100 - serial++);
        }
        query(script);
    }
    static QString jsonbOf(const Json& value) {
        // A JSON null becomes SQL NULL, not the jsonb value null, which PostgreSQL treats as a
        // present value and IS NULL would not match.
        return value.is_null() ? QStringLiteral("NULL") : sqlText(QString::fromStdString(value.dump())) + QStringLiteral("::jsonb");
    }
    static QString capabilitiesSql(bool withSurfaces = true) {
        // Builds a typed text array, so that the server can match the call to the function's
        // parameter types. Without the surfaces the caller looks like a client that does not
        // announce the surface capabilities.
        QStringList texts;
        for (const Json& text : announcement_access::capabilitiesJson(withSurfaces)) texts.append(sqlText(jsonString(text)));
        return QStringLiteral("ARRAY[%1]::text[]").arg(texts.join(QStringLiteral(", ")));
    }
    static QString contentCall(const char* surface, const char* locale, bool withSurfaces = true) {
        // The arguments are given by position: surface, locale, platform, version, capabilities, a
        // limit of 50 and no cursor.
        return QStringLiteral("get_app_content_v1('%1', '%2', 'windows', '1.0.0', %3, 50, NULL)").arg(QLatin1String(surface), QLatin1String(locale),
                                                                                                        capabilitiesSql(withSurfaces));
    }
    // One statement as the caller; its output.
    QString asReader(announcement_access::Caller who, const QString& statement) {
        // The signed-in reader's id is fixed and is only put into the claims; no account is
        // created for it here.
        const QString claims = who == announcement_access::Caller::signedOut
                                   ? sqlText(QStringLiteral("{\"role\":\"anon\"}"))
                                   : sqlText(QStringLiteral("{\"sub\":\"00000000-0000-4000-8000-0000000000c1\",\"role\":\"authenticated\"}"));
        const QString role = who == announcement_access::Caller::signedOut ? QStringLiteral("anon") : QStringLiteral("authenticated");
        return query(QStringLiteral("BEGIN;\nSELECT set_config('request.jwt.claims', %1, true) \\g /dev/null\nSET LOCAL ROLE %2;\n%3\nCOMMIT;\n")
                         .arg(claims, role, statement));
    }
};

TEST_F(HostedAnnouncementTest, EveryCallerReachesWhatTheAccessTableSaysAsInTheDevelopmentBackend) {
    using namespace announcement_access;
    // The access cases of this test all work on the six posts seeded by SetUp, and the outcomes
    // are kept in the session until the final SELECT.
    QString script = QStringLiteral("CREATE TEMP TABLE case_outcomes (serial int, n bigint, code text);\nGRANT ALL ON case_outcomes TO anon, authenticated;\n");
    const auto counted = [](const QString& write) { return QStringLiteral("WITH w AS (%1 RETURNING 1) SELECT count(*) INTO n FROM w").arg(write); };
    int serial = 0;
    for (const PostAccessCase& access : kPostAccessCases) {
        // Each statement has to leave its result in n. The writes count the rows they touched,
        // listBoard counts the items in the answer, and detail gives 1 when an item came back and
        // 0 when it is null.
        QString statement;
        switch (access.op) {
        case PostOp::read: statement = QStringLiteral("SELECT count(*) INTO n FROM app_content_posts"); break;
        case PostOp::insert: statement = counted(QStringLiteral("INSERT INTO app_content_posts (id, slug) VALUES ('mine-%1', 'mine-%1')").arg(serial)); break;
        // No seeded post is called none, so the condition matches them all and the count shows how
        // many the caller may reach; the delete below does the same.
        case PostOp::update: statement = counted(QStringLiteral("UPDATE app_content_posts SET kind = 'legal' WHERE id <> 'none'")); break;
        case PostOp::remove: statement = counted(QStringLiteral("DELETE FROM app_content_posts WHERE id <> 'none'")); break;
        case PostOp::listBoard: statement = QStringLiteral("SELECT jsonb_array_length(%1 -> 'items') INTO n").arg(contentCall("board", "ko-KR")); break;
        case PostOp::detail:
            statement = QStringLiteral("SELECT CASE WHEN jsonb_typeof(get_app_content_detail_v1('spring', 'en-US', 'windows', '1.0.0', %1) -> 'item') = 'object' "
                                       "THEN 1 ELSE 0 END INTO n").arg(capabilitiesSql());
            break;
        // PERFORM assigns nothing, so n stays 0 even when the call succeeds. The effect is checked
        // through view_count at the end of the test.
        case PostOp::countView: statement = QStringLiteral("PERFORM increment_app_content_view_v1('post-1')"); break;
        }
        const QString claims = access.who == Caller::signedOut ? sqlText(QStringLiteral("{\"role\":\"anon\"}"))
                                                               : sqlText(QStringLiteral("{\"sub\":\"00000000-0000-4000-8000-0000000000c1\",\"role\":\"authenticated\"}"));
        // A refused case is caught inside the block and stored as its SQLSTATE, so the remaining
        // cases still run. Every case gets a serial, which makes the serial the index into
        // kPostAccessCases.
        script += QStringLiteral("DO $case$\nDECLARE n bigint := 0; code text := '';\nBEGIN\n  BEGIN\n"
                                 "    PERFORM set_config('request.jwt.claims', %1, true);\n    SET LOCAL ROLE %2;\n    %3;\n"
                                 "  EXCEPTION WHEN OTHERS THEN code := SQLSTATE; n := 0;\n  END;\n  RESET ROLE;\n"
                                 "  INSERT INTO case_outcomes VALUES (%4, n, code);\nEND\n$case$;\n")
                      .arg(claims, access.who == Caller::signedOut ? QStringLiteral("anon") : QStringLiteral("authenticated"), statement)
                      .arg(serial++);
    }
    script += QStringLiteral("SELECT serial || '|' || n || '|' || code FROM case_outcomes ORDER BY serial;\n");
    const QStringList lines = query(script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(std::size(kPostAccessCases)));
    for (const QString& line : lines) {
        const int index = line.section(QLatin1Char('|'), 0, 0).toInt();
        const AccessOutcome actual{line.section(QLatin1Char('|'), 1, 1).toInt(), line.section(QLatin1Char('|'), 2, 2)};
        EXPECT_EQ(actual, kPostAccessCases[index].outcome) << "case " << index << ", " << nameOf(kPostAccessCases[index].who);
    }
    // Lists the whole table as the superuser after all the cases. It shows that the view calls
    // added up to 2 on post-1 and on no other post, and that no insert or delete got through,
    // since exactly the six seeded ids remain.
    EXPECT_EQ(query(QStringLiteral("SELECT string_agg(id || '=' || view_count, ',' ORDER BY id) FROM app_content_posts;")),
              "post-1=2,post-2=0,post-3=0,post-4=0,post-5=0,post-6=0");
}

TEST_F(HostedAnnouncementTest, ProceduresAnswerTheShapesAndOrderOfTheDevelopmentBackend) {
    using announcement_access::Caller;
    // WITH ORDINALITY numbers the items as they stand in the answer, and sorting by that number
    // keeps the backend's order in the joined text. An empty list becomes an empty text rather
    // than NULL.
    const auto slugs = [&](const char* surface, const char* locale, bool withSurfaces = true) {
        return asReader(Caller::signedOut, QStringLiteral("SELECT coalesce(string_agg(i ->> 'slug', ',' ORDER BY o), '') FROM "
                                                          "jsonb_array_elements(%1 -> 'items') WITH ORDINALITY AS t(i, o);")
                                               .arg(contentCall(surface, locale, withSurfaces)));
    };
    EXPECT_EQ(slugs("board", "en-US"), "event,spring");
    EXPECT_EQ(slugs("dashboard_banner", "ko-KR"), "event,off-board");
    EXPECT_EQ(slugs("startup_popup", "ko-KR"), "event");
    EXPECT_EQ(slugs("board", "ko-KR", false), "");
    // JSON arrays count from 0, so index 1 is the second item, which is spring on the en-US board
    // as checked above.
    const auto second = [&](const char* locale, const char* field) {
        return asReader(Caller::signedIn, QStringLiteral("SELECT (%1 -> 'items' -> 1) ->> '%2';").arg(contentCall("board", locale), QLatin1String(field)));
    };
    EXPECT_EQ(second("en-US", "title"), "Spring notice");
    EXPECT_EQ(second("en-US", "resolved_locale"), "en");
    // The posts' texts are not offered in Japanese here, so the answer falls back and names ko as
    // the locale it used.
    EXPECT_EQ(second("ja-JP", "resolved_locale"), "ko");
    // The doubled backslash in this literal is one backslash followed by n: the summary carries
    // those two characters, not a line break.
    EXPECT_EQ(second("ko-KR", "summary"), "첫 줄\\n둘째 줄");
    EXPECT_EQ(asReader(Caller::signedIn, QStringLiteral("SELECT string_agg(k, ',' ORDER BY k) FROM jsonb_object_keys(%1 -> 'items' -> 0) k;")
                                             .arg(contentCall("board", "en-US"))),
              "action,archive_at,banner_ends_at,banner_starts_at,banner_visibility_policy,body,cta_label,display_revision,ends_at,id,"
              "image_url,kind,payload,pinned,popup,popup_ends_at,popup_starts_at,priority,published_at,resolved_locale,slug,starts_at,"
              "summary,surfaces,title");
    // A post that cannot be shown is no error: the answer is still an object, with a null item.
    // The space after the colon is how PostgreSQL prints jsonb.
    EXPECT_EQ(asReader(Caller::signedOut, QStringLiteral("SELECT get_app_content_detail_v1('later', 'ko-KR', 'windows', '1.0.0', %1)::text;").arg(capabilitiesSql())),
              "{\"item\": null}");
    // Sent through cluster->psql because it has to fail, and without claims or a role, since the
    // surface's name is what is being refused.
    const HostedCluster::Answer refused = cluster->psql(QStringLiteral("SELECT %1;").arg(contentCall("sidebar", "ko-KR")));
    EXPECT_TRUE(refused.err.contains(QStringLiteral("invalid_surface"))) << refused.err.toStdString();
}

}  // namespace
}  // namespace quillet
