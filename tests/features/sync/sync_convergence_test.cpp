// The phone and this desktop edit the same account in random interleavings,
// with offline spells and failing requests; after the last clean cycle both
// hold the same live rows and no row that nobody deleted is missing.
//
// Each seed is one run. QUILLET_SYNC_SEEDS picks them: a count ("200" runs
// seeds 1 to 200, for a soak) or a list ("7,19,23", to replay a failure).
// Without it the first eight seeds run.
#include "core/database/database.h"
#include "core/time/instant.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/data/sync_service.h"
#include "platform/backend/auth_client.h"
#include "platform/prefs/preferences.h"
#include "support/phone_simulator.h"
#include "support/temp_dir.h"
#include "sync_test_env.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QUuid>

#include <cstdlib>

#include <map>
#include <random>
#include <set>

namespace quillet {
namespace {

using devbackend::FaultKind;
using devbackend::FaultRule;

// The two tables exercised: one keyed by its own id, one by a separate cloud id.
struct Kind {
    QString localTable;
    QString cloudTable;
    const char* labelColumn;  // set at creation, never edited: tells rows apart on both sides
    bool keyedByCloudId;
};
const Kind kKinds[] = {
    {QStringLiteral("incomes"), QStringLiteral("sync_incomes"), "source", false},
    {QStringLiteral("expenses"), QStringLiteral("sync_expenses"), "store", true},
};

std::vector<unsigned> seedsToRun() {
    const QString setting = QString::fromLocal8Bit(std::getenv("QUILLET_SYNC_SEEDS")).trimmed();
    std::vector<unsigned> seeds;
    if (setting.contains(QLatin1Char(','))) {
        for (const QString& part : setting.split(QLatin1Char(','), Qt::SkipEmptyParts)) seeds.push_back(part.trimmed().toUInt());
        return seeds;
    }
    bool isCount = false;
    const unsigned count = setting.toUInt(&isCount);
    for (unsigned seed = 1; seed <= (isCount && count > 0 ? count : 8u); ++seed) seeds.push_back(seed);
    return seeds;
}

// The phone's history before this desktop first signs in: more rows than
// one page of a pull.
constexpr int kPhoneHistoryRows = 1100;

// label -> amount of the live rows of one kind.
using LiveRows = std::map<QString, qint64>;

class SyncConvergenceTest : public test::SyncTestBase, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        SyncTestBase::SetUp();
        writeDesktopSession(24 * 3600);
        preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
        push = std::make_shared<SyncPushService>(SyncPushService::Dependencies{
            .client = client.get(), .deviceId = [] { return kDeviceId; }, .preferences = preferences, .database = [this] { return db; }});
        SyncRepository::Dependencies dependencies{client.get(), [] { return kDeviceId; }, [this] { return db; }, preferences,
                                                  /*settleRetryDelayMs=*/1};
        dependencies.pushService = push.get();
        repository = std::make_shared<SyncRepository>(std::move(dependencies));
        service = std::make_shared<SyncService>(repository, push, nullptr);
        push->setSessionActive(true, userId);
        // What the login that opened this session recorded.
        LocalDataOwner::record(*preferences, db.get(), userId);
        phone = phoneOfTheUser();
        random.seed(GetParam());
    }
    void TearDown() override {
        backend().requestLog().setObserver({});
        service.reset();
        push.reset();
        repository.reset();
        SyncTestBase::TearDown();
    }

    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }
    // Change times step on by a second per edit, so that no two edits tie.
    qint64 tick() { return clockMs += 1000; }
    static QString localText(qint64 ms) { return Instant::fromMillisecondsSinceEpoch(ms).toIso8601(); }

    std::vector<Json> backendLive(const Kind& kind) {
        std::vector<Json> live;
        for (Json& row : backend().rows(kind.cloudTable)) {
            if (row.value("user_id", Json()) == toStd(userId) && row.value("deleted_at", Json()).is_null()) live.push_back(std::move(row));
        }
        return live;
    }
    LiveRows phoneView(const Kind& kind) {
        LiveRows rows;
        for (const Json& row : backendLive(kind)) rows[jsonString(row[kind.labelColumn])] = qint64(row["amount"].get<double>());
        return rows;
    }
    LiveRows desktopView(const Kind& kind) {
        LiveRows rows;
        const QString sql = QStringLiteral("SELECT %1, amount FROM %2 WHERE deleted_at IS NULL").arg(QLatin1String(kind.labelColumn), kind.localTable);
        for (const Row& row : db->query(sql)) {
            rows[row.value(QLatin1String(kind.labelColumn)).toString()] = qint64(row.value(QStringLiteral("amount")).toDouble());
        }
        return rows;
    }

    Json newRowFields(const Kind& kind, const QString& label) {
        Json row{{kind.labelColumn, toStd(label)}, {"amount", double(1000 + pick(9000))}, {"date", 1709251200000}};
        if (kind.keyedByCloudId) row["category_id"] = "food";
        return row;
    }

    // ---- the single budget record: the phone and the desktop both set it
    qint64 desktopBudget() {
        return db->queryValue(QStringLiteral("SELECT monthly_budget FROM budgets WHERE deleted_at IS NULL ORDER BY id DESC LIMIT 1")).toLongLong();
    }
    std::optional<qint64> phoneBudget() {
        for (const Json& row : backend().rows(QStringLiteral("sync_budgets"))) {
            if (row.value("user_id", Json()) == toStd(userId)) return row.value("monthly_budget", Json(0)).get<qint64>();
        }
        return std::nullopt;
    }
    void budgetStep(bool midCycle) {
        ++budgetSteps;
        const qint64 amount = 100'000 * (1 + pick(20));
        if (pick(2) == 0) {
            Json record{{"monthly_budget", amount}, {"start_day", 1}};
            if (midCycle) phone->writeRowNow(backend(), QStringLiteral("sync_budgets"), std::move(record), tick());
            else await(phone->writeRow(QStringLiteral("sync_budgets"), std::move(record), tick()));
            return;
        }
        const QString now = localText(tick());
        if (db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budgets WHERE deleted_at IS NULL")).toInt() == 0) {
            db->insert(QStringLiteral("budgets"), Row{{"monthly_budget", amount}, {"created_at", now}, {"updated_at", now}, {"is_dirty", 1}});
        } else {
            db->execute(QStringLiteral("UPDATE budgets SET monthly_budget = ?, updated_at = ?, is_dirty = 1 WHERE deleted_at IS NULL"), {amount, now});
        }
        // The budget screen pushes its record at once; sometimes that push is lost.
        if (!midCycle && pick(2) == 0) {
            const QList<Row> rows = db->query(QStringLiteral("SELECT * FROM budgets WHERE deleted_at IS NULL ORDER BY id DESC LIMIT 1"));
            withMaybeFailingRequest([&] { await(push->pushSingleton(rows.front())); });
        }
    }

    // Runs one push with, now and then, its request failing.
    template <typename Push>
    void withMaybeFailingRequest(Push&& pushNow) {
        const int fault = pick(3) == 0 ? backend().faults().inject(FaultRule{.kind = FaultKind::serverError, .times = 1}) : -1;
        pushNow();
        if (fault >= 0) backend().faults().remove(fault);
    }

    // The same row changed on both sides at the same instant.
    void tieStep() {
        const Kind& kind = kKinds[pick(2)];
        std::vector<Json> live = backendLive(kind);
        if (live.empty()) return;
        Json row = live[size_t(pick(int(live.size())))];
        const QString cloudId = jsonString(row["cloud_id"]);
        const QString key = kind.keyedByCloudId ? QStringLiteral("cloud_id") : QStringLiteral("id");
        const QString where = QStringLiteral(" WHERE %1 = ? AND deleted_at IS NULL").arg(key);
        if (db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind.localTable) + where, {cloudId}).toInt() == 0) return;
        ++tieSteps;
        const qint64 at = tick();
        db->execute(QStringLiteral("UPDATE %1 SET amount = ?, updated_at = ?, is_dirty = 1").arg(kind.localTable) + where,
                    {double(1000 + pick(9000)), localText(at), cloudId});
        row["amount"] = double(1000 + pick(9000));
        row.erase("sync_version");
        await(phone->writeRow(kind.cloudTable, std::move(row), at));
    }

    void writePhoneHistory() {
        for (int n = 1; n <= kPhoneHistoryRows; ++n) {
            const QString label = QStringLiteral("h%1").arg(n);
            created.insert(label);
            phone->writeRowNow(backend(), kKinds[0].cloudTable, newRowFields(kKinds[0], label), tick());
        }
    }

    // ---- the phone: writes through its own client (or, during a desktop
    // cycle, straight onto the backend between two of the desktop's requests)
    void phoneStep(bool midCycle) {
        if (pick(8) == 0) {
            budgetStep(midCycle);
            return;
        }
        const Kind& kind = kKinds[pick(2)];
        std::vector<Json> live = backendLive(kind);
        const int what = live.empty() ? 0 : pick(4);  // create, edit, edit, delete
        if (what == 0) {
            const QString label = QStringLiteral("p%1").arg(++labels);
            created.insert(label);
            write(kind, newRowFields(kind, label), midCycle);
            return;
        }
        Json row = live[size_t(pick(int(live.size())))];
        if (what < 3) {
            row["amount"] = double(1000 + pick(9000));
            row.erase("sync_version");
            write(kind, std::move(row), midCycle);
            return;
        }
        deleted.insert(jsonString(row[kind.labelColumn]));
        const QString cloudId = jsonString(row["cloud_id"]);
        if (midCycle) {
            row["deleted_at"] = toStd(test::PhoneSimulator::utcText(tick()));
            row.erase("sync_version");
            phone->writeRowNow(backend(), kind.cloudTable, std::move(row), clockMs);
        } else {
            await(phone->softDelete(kind.cloudTable, cloudId, tick()));
        }
    }
    void write(const Kind& kind, Json row, bool midCycle) {
        if (midCycle) phone->writeRowNow(backend(), kind.cloudTable, std::move(row), tick());
        else await(phone->writeRow(kind.cloudTable, std::move(row), tick()));
    }

    // ---- the desktop: local writes as the stores leave them when their own
    // push did not get through (dirty rows, queued deletions)
    void desktopStep() {
        const Kind& kind = kKinds[pick(2)];
        const QList<Row> live = db->query(QStringLiteral("SELECT * FROM %1 WHERE deleted_at IS NULL").arg(kind.localTable));
        const int what = live.empty() ? 0 : pick(4);
        const QString now = localText(tick());
        if (what == 0) {
            const QString label = QStringLiteral("d%1").arg(++labels);
            created.insert(label);
            Row row{{QLatin1String(kind.labelColumn), label}, {"amount", double(1000 + pick(9000))}, {"date", qint64(1709251200000)},
                    {"created_at", now},  {"updated_at", now},  {"is_dirty", 1}};
            if (kind.keyedByCloudId) row.set(QStringLiteral("categoryId"), QStringLiteral("food"));
            else row.set(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
            const qint64 rowid = db->insert(kind.localTable, row);
            if (pick(2) == 0) pushAsTheStoreDoes(kind, kind.keyedByCloudId ? QVariant(rowid) : row.value(QStringLiteral("id")));
            return;
        }
        const Row& row = live[pick(int(live.size()))];
        const QVariant id = row.value(QStringLiteral("id"));
        if (what < 3) {
            db->execute(QStringLiteral("UPDATE %1 SET amount = ?, updated_at = ?, is_dirty = 1 WHERE id = ?").arg(kind.localTable),
                        {double(1000 + pick(9000)), now, id});
            if (pick(2) == 0) pushAsTheStoreDoes(kind, id);
            return;
        }
        deleted.insert(row.value(QLatin1String(kind.labelColumn)).toString());
        db->execute(QStringLiteral("UPDATE %1 SET deleted_at = ?, updated_at = ? WHERE id = ?").arg(kind.localTable), {now, now, id});
        const QString cloudId = kind.keyedByCloudId ? row.value(QStringLiteral("cloud_id")).toString() : id.toString();
        if (!cloudId.isEmpty()) SyncPushService::recordPendingDeleteRow(*db, kind.cloudTable, cloudId);
    }

    // A store's own push of the row it just wrote.
    void pushAsTheStoreDoes(const Kind& kind, const QVariant& id) {
        ++rowPushes;
        const QList<Row> rows = db->query(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(kind.localTable), {id});
        if (rows.isEmpty()) return;
        withMaybeFailingRequest([&] { await(push->pushRowAsync(kind.localTable, rows.front())); });
    }

    // One cycle, perhaps offline, perhaps with one failing request, perhaps
    // with the phone writing in the middle of it.
    void desktopCycle(bool offline) {
        std::vector<int> faults;
        if (offline) {
            faults.push_back(backend().faults().inject(FaultRule{.kind = FaultKind::dropConnection}));
        } else if (pick(3) == 0) {
            static const QString paths[] = {QStringLiteral("/rest/v1/sync_incomes"), QStringLiteral("/rest/v1/sync_expenses"), QStringLiteral("/rest/v1/")};
            static const QByteArray methods[] = {"GET", "POST", "PATCH", ""};
            faults.push_back(backend().faults().inject(FaultRule{.kind = pick(2) ? FaultKind::serverError : FaultKind::dropConnection,
                                                                 .method = methods[pick(4)],
                                                                 .pathPrefix = paths[pick(3)],
                                                                 .nth = 1 + pick(8),
                                                                 .times = 1}));
        }
        int requestsSeen = 0;
        const int editAt = pick(2) ? 1 + pick(40) : -1;
        backend().requestLog().setObserver([&](const devbackend::LoggedRequest&) {
            if (++requestsSeen == editAt) phoneStep(/*midCycle=*/true);
        });
        const bool full = !offline && pick(8) == 0;
        if (full) ++fullPulls;
        const Result<SyncResult> result = await(full ? service->fullPull() : service->syncNow());
        backend().requestLog().setObserver({});
        for (int id : faults) backend().faults().remove(id);
        if (offline) {
            EXPECT_TRUE(result.isFailure() || result.value().hasErrors());
        }
    }

    test::TempDir folder;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SyncRepository> repository;
    std::shared_ptr<SyncPushService> push;
    std::shared_ptr<SyncService> service;
    std::unique_ptr<test::PhoneSimulator> phone;

    std::mt19937 random;
    qint64 clockMs = QDateTime::currentMSecsSinceEpoch() - 86'400'000;
    int labels = 0;
    std::set<QString> created;
    std::set<QString> deleted;
    int budgetSteps = 0;
    int tieSteps = 0;
    int rowPushes = 0;
    int fullPulls = 0;
};

TEST_P(SyncConvergenceTest, PhoneAndDesktopEndWithTheSameLiveRows) {
    SCOPED_TRACE(QStringLiteral("seed %1 (replay with QUILLET_SYNC_SEEDS=%1,)").arg(GetParam()).toStdString());
    writePhoneHistory();
    // The first sign-in: a full pull that pages through the history.
    const Result<SyncResult> first = await(service->smartPull());
    ASSERT_TRUE(first.isSuccess()) << first.message().toStdString();
    ASSERT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE deleted_at IS NULL")).toInt(), kPhoneHistoryRows);

    int offlineCycles = 0;
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        const int what = pick(20);
        if (what < 7) phoneStep(/*midCycle=*/false);
        else if (what < 14) desktopStep();
        else if (what == 14) budgetStep(/*midCycle=*/false);
        else if (what == 15) tieStep();
        else {
            if (offlineCycles == 0 && pick(6) == 0) offlineCycles = 1 + pick(3);
            desktopCycle(offlineCycles > 0);
            if (offlineCycles > 0) --offlineCycles;
        }
    }

    // Back online for good: cycles until one ends clean, then one more so
    // that what the last one pushed has come back.
    bool clean = false;
    for (int attempt = 0; attempt < 4 && !clean; ++attempt) {
        const Result<SyncResult> result = await(service->syncNow());
        clean = result.isSuccess() && !result.value().hasErrors();
    }
    ASSERT_TRUE(clean);
    ASSERT_TRUE(await(service->syncNow()).isSuccess());

    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.localTable.toStdString());
        const LiveRows desktop = desktopView(kind);
        const LiveRows phoneRows = phoneView(kind);
        EXPECT_EQ(desktop, phoneRows);
        EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE is_dirty = 1 AND deleted_at IS NULL").arg(kind.localTable)).toInt(), 0);
        for (const auto& [label, amount] : desktop) EXPECT_TRUE(created.count(label)) << label.toStdString();
    }
    // Nothing lost: every row that nobody deleted is live on both sides.
    std::set<QString> live;
    for (const Kind& kind : kKinds) {
        for (const auto& entry : desktopView(kind)) live.insert(entry.first);
    }
    for (const QString& label : created) {
        if (!deleted.count(label)) EXPECT_TRUE(live.count(label)) << label.toStdString();
    }
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM pending_deletes")).toInt(), 0);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budgets WHERE is_dirty = 1")).toInt(), 0);
    if (budgetSteps > 0) {
        ASSERT_TRUE(phoneBudget().has_value());
        EXPECT_EQ(desktopBudget(), *phoneBudget());
    }

    // Floors that every seed must reach, or the run proved little.
    EXPECT_GT(live.size(), size_t(kPhoneHistoryRows) / 2);
    EXPECT_GE(created.size() - size_t(kPhoneHistoryRows), 20u);
    EXPECT_GE(deleted.size(), 5u);
    EXPECT_GE(rowPushes, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SyncConvergenceTest, ::testing::ValuesIn(seedsToRun()),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return "seed" + std::to_string(info.param); });

}  // namespace
}  // namespace quillet
