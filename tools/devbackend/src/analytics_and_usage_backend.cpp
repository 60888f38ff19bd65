/*
 * Stores analytics batches and meters AI use for the development backend. Registration comes
 * first, since it creates the three tables that everything else here reads and writes, along with
 * a page that takes batches and two procedures for the allowance. Counters pass through usageRow,
 * which turns the stored row into one valid for today; usageReply then combines it with the
 * settings into the answer. The other public functions let a caller read the batches back, change
 * the settings or record use directly.
 */
#include "analytics_and_usage_backend.h"

#include "dev_backend.h"

#include <QDateTime>

#include <algorithm>

namespace quillet::devbackend {

namespace {
const QString kBatchTable = QStringLiteral("dev_analytics_batches");
const QString kUsageTable = QStringLiteral("dev_ai_usage");
const QString kUsageSettingsTable = QStringLiteral("ai_usage_settings");

// Server-side tables: no client may read or write them over REST.
bool serverOnly(const QString&, const Json&, TableOperation) { return false; }

// Days are cut in UTC, so the daily count starts again at midnight UTC whatever the machine's time
// zone.
QString dayOf(qint64 nowMs) { return QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).date().toString(Qt::ISODate); }
// The first seven characters of the date: "2025-03-10" becomes "2025-03".
QString monthOf(qint64 nowMs) { return dayOf(nowMs).left(7); }

QString requireDeviceId(const Json& args) {
    const QString deviceId = jsonString(args.value("p_device_id", Json()));
    // Trimming serves the test only. An id made of spaces is refused, but one with spaces around
    // it is returned as sent, and usageRow compares it exactly.
    if (deviceId.trimmed().isEmpty()) {
        throw DevError(400, QStringLiteral("22023"), QStringLiteral("p_device_id is required"));
    }
    return deviceId;
}

// The counter row of this user and device, with the day and month rolled over
// to today's.
Json usageRow(DevBackend& backend, const QString& userId, const QString& deviceId) {
    // Read once, so that the day and the month cannot fall on different sides of midnight.
    const qint64 now = backend.nowMs();
    // Starts as a fresh row with zero counters; stored values are copied in only while their
    // period still runs. That is why a device with no row yet needs no special case.
    Json row{{"user_id", userId}, {"device_id", deviceId}, {"day", dayOf(now)}, {"month", monthOf(now)},
             {"daily_count", 0}, {"monthly_count", 0}, {"daily_ad_bonus", 0}, {"monthly_ad_bonus", 0}};
    for (const Json& stored : backend.rows(kUsageTable)) {
        if (jsonString(stored.value("user_id", Json())) != userId || jsonString(stored.value("device_id", Json())) != deviceId) continue;
        // The day is looked at only within the same month. A row stored on 2025-03-09 and read on
        // 2025-03-10 keeps its monthly figures and starts the day at 0; read on 2025-04-01 it
        // starts both at 0. The table itself is not changed here: the new period is saved when a
        // caller writes the row.
        if (jsonString(stored.value("month", Json())) == monthOf(now)) {
            row["monthly_count"] = stored.value("monthly_count", 0);
            row["monthly_ad_bonus"] = stored.value("monthly_ad_bonus", 0);
            if (jsonString(stored.value("day", Json())) == dayOf(now)) {
                row["daily_count"] = stored.value("daily_count", 0);
                row["daily_ad_bonus"] = stored.value("daily_ad_bonus", 0);
            }
        }
    }
    return row;
}

AiUsageSettings usageSettings(const DevBackend& backend) {
    // Begins with the defaults of the struct, which hold until settings are written and also stand
    // in for a column the row lacks.
    AiUsageSettings settings;
    for (const Json& stored : backend.rows(kUsageSettingsTable)) {
        settings.dailyLimit = stored.value("daily_limit", settings.dailyLimit);
        settings.monthlyLimit = stored.value("monthly_limit", settings.monthlyLimit);
        settings.adRewardEnabled = stored.value("ad_reward_enabled", settings.adRewardEnabled);
        settings.bonusPerWatch = stored.value("bonus_per_watch", settings.bonusPerWatch);
    }
    return settings;
}

// The limits are the free allowance; what is left counts the bonuses on top.
Json usageReply(const AiUsageSettings& settings, const Json& row) {
    // Expects a row from usageRow, which fills in all four counters.
    const int dailyBonus = row["daily_ad_bonus"].get<int>();
    const int monthlyBonus = row["monthly_ad_bonus"].get<int>();
    const int dailyCount = row["daily_count"].get<int>();
    const int monthlyCount = row["monthly_count"].get<int>();
    // With a daily limit of 2, a bonus of 3 and 4 uses, 1 is left (2 + 3 - 4). After 6 uses the
    // sum is -1 and the reply says 0, so a client never sees a negative remainder.
    return Json{{"daily_count", dailyCount},
                {"daily_limit", settings.dailyLimit},
                {"daily_remaining", std::max(0, settings.dailyLimit + dailyBonus - dailyCount)},
                {"monthly_count", monthlyCount},
                {"monthly_limit", settings.monthlyLimit},
                {"monthly_remaining", std::max(0, settings.monthlyLimit + monthlyBonus - monthlyCount)},
                {"daily_ad_bonus", dailyBonus},
                {"monthly_ad_bonus", monthlyBonus},
                {"rate_limit_enabled", true},
                {"ad_reward_enabled", settings.adRewardEnabled},
                {"bonus_per_watch", settings.bonusPerWatch}};
}
}  // namespace

void registerAnalyticsAndUsage(DevBackend& backend) {
    backend.registerTable({.name = kBatchTable,
                           .ownerColumn = QString(),
                           .columns = columnsOf("id:text! sequence received_at body"),
                           .accessRule = serverOnly});
    // User and device together identify a counter row, the same pair that usageRow searches for.
    backend.registerTable({.name = kUsageTable,
                           .primaryKey = {QStringLiteral("user_id"), QStringLiteral("device_id")},
                           .ownerColumn = QString(),
                           .columns = columnsOf("user_id:text device_id:text! day:text month:text daily_count monthly_count "
                                                "daily_ad_bonus monthly_ad_bonus"),
                           .accessRule = serverOnly});
    backend.registerTable({.name = kUsageSettingsTable,
                           .ownerColumn = QString(),
                           .columns = columnsOf("id daily_limit monthly_limit ad_reward_enabled bonus_per_watch"),
                           .accessRule = serverOnly});

    // The ingestion endpoint accepts a batch whose body names a project key
    // and holds a list of events, as the hosted service does; a body without
    // a key (none, blank, not a text; a key in a header does not count) is
    // refused and nothing is kept.
    backend.registerPage({QStringLiteral("/batch/"), [&backend](const DevRequest& request) {
                              if (request.method != "POST") return DevReply::json(405, Json{{"error", "method not allowed"}});
                              const Json body = request.jsonBody();
                              // The key is checked before the events, so a body that lacks both
                              // gets 401 and not 400. A key made of spaces counts as missing.
                              if (!body.is_object() || jsonString(body.value("api_key", Json())).trimmed().isEmpty()) {
                                  return DevReply::json(401, Json{{"type", "authentication_error"}, {"code", "invalid_api_key"},
                                                                  {"detail", "Project API key invalid. You can find your project API key in your settings."}});
                              }
                              // An empty list is still a list and is accepted.
                              if (!body.value("batch", Json()).is_array()) return DevReply::json(400, Json{{"error", "invalid batch"}});
                              // The number of stored batches plus one: 1 for the first, 2 for the
                              // next. The arrival time alone could not order two batches received
                              // in the same millisecond.
                              const auto sequence = static_cast<qint64>(backend.rows(kBatchTable).size()) + 1;
                              // The whole body is kept, not just its events, so the other fields
                              // sent with them can be looked at too.
                              backend.writeRow(kBatchTable, Json{{"sequence", sequence}, {"received_at", backend.nowMs()}, {"body", body}});
                              return DevReply::json(200, Json{{"status", 1}});
                          }});

    // Usage is metered per device; a signed-in user's devices count apart
    // from anonymous use of the same device.
    backend.registerProcedure({.name = QStringLiteral("get_current_usage"),
                               .handler = [](const ProcedureCall& call) {
                                   const QString deviceId = requireDeviceId(call.args);
                                   // Only reads: asking for the usage on a new day shows fresh
                                   // counters but saves nothing.
                                   return usageReply(usageSettings(call.backend), usageRow(call.backend, call.userId, deviceId));
                               },
                               .requiresUser = false});
    backend.registerProcedure({.name = QStringLiteral("grant_ad_bonus"),
                               .handler = [](const ProcedureCall& call) {
                                   const QString deviceId = requireDeviceId(call.args);
                                   const AiUsageSettings settings = usageSettings(call.backend);
                                   Json row = usageRow(call.backend, call.userId, deviceId);
                                   // One grant raises the day and the month alike. With limits of
                                   // 2 and 30 and a bonus of 3, an unused device then has 5 uses
                                   // left today and 33 this month. The bonus lapses with its
                                   // period, since usageRow drops it together with the counts.
                                   row["daily_ad_bonus"] = row["daily_ad_bonus"].get<int>() + settings.bonusPerWatch;
                                   row["monthly_ad_bonus"] = row["monthly_ad_bonus"].get<int>() + settings.bonusPerWatch;
                                   call.backend.writeRow(kUsageTable, row);
                                   // Built from the row just written, so the remaining figures
                                   // already include the new bonus.
                                   Json reply = usageReply(settings, row);
                                   // The answer has the shape of get_current_usage without this
                                   // field and with two more that tell what was granted.
                                   reply.erase("rate_limit_enabled");
                                   reply["success"] = true;
                                   reply["bonus_granted"] = settings.bonusPerWatch;
                                   return reply;
                               },
                               .requiresUser = false});
}

std::vector<Json> receivedAnalyticsBatches(const DevBackend& backend) {
    std::vector<Json> batches;
    std::vector<Json> rows = backend.rows(kBatchTable);
    // Puts the batches in order of arrival instead of relying on the order in which the table
    // returns its rows. A row without a sequence counts as 0 and comes first.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        return a.value("sequence", 0LL) < b.value("sequence", 0LL);
    });
    for (const Json& row : rows) batches.push_back(row.value("body", Json()));
    return batches;
}

void setAiUsageSettings(DevBackend& backend, const AiUsageSettings& settings) {
    // A fixed id, so that later settings go to the same row and usageSettings finds a single set.
    backend.writeRow(kUsageSettingsTable, Json{{"id", 1},
                                               {"daily_limit", settings.dailyLimit},
                                               {"monthly_limit", settings.monthlyLimit},
                                               {"ad_reward_enabled", settings.adRewardEnabled},
                                               {"bonus_per_watch", settings.bonusPerWatch}});
}

void recordAiUsage(DevBackend& backend, const QString& userId, const QString& deviceId, int count) {
    // Starts from the rolled-over row, so the first use of a new day is added to 0 and not to
    // yesterday's count. No limit is applied here: the counters may pass it, and usageReply then
    // reports 0 left.
    Json row = usageRow(backend, userId, deviceId);
    row["daily_count"] = row["daily_count"].get<int>() + count;
    row["monthly_count"] = row["monthly_count"].get<int>() + count;
    backend.writeRow(kUsageTable, row);
}

}  // namespace quillet::devbackend
