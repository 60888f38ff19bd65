/*
 * Queues analytics records and posts them as JSON batches. capture and identify build a record and
 * hand it to enqueue, which trims the queue and starts a flush at 20 records; a timer started by
 * init triggers flushes too. flush moves records out of the queue, has sendBatch post them and
 * puts them back on an HTTP status of 400 or more. Preferences must be set before init for a saved
 * queue to be restored.
 */
#include "services/analytics/posthog_client.h"

#include "build_config.h"
#include "base/log.h"
#include "core/time/instant.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace quillet {

namespace {
constexpr QStringView kPostHogTag = u"PostHog";

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

// The Korean text says that the operation failed and is ignored; callers return normally after
// logging it.
void logIgnored(const QString& operation, const QString& error) {
    log::warning(kPostHogTag, operation + QStringLiteral(" 실패(무시): ") + error);
}
}  // namespace

PostHogSettings PostHogSettings::fromBuild() {
    return {QString::fromUtf8(build::kAnalyticsHost), QString::fromUtf8(build::kAnalyticsKey)};
}

PostHogClient::PostHogClient(PostHogSettings settings, QObject* parent)
    : QObject(parent), _settings(std::move(settings)) {}

// Defined here, where the network manager is a complete type; the header only forward-declares it,
// and unique_ptr needs the full type to delete it.
PostHogClient::~PostHogClient() = default;

PostHogClient& PostHogClient::instance() {
    static PostHogClient* client = new PostHogClient();  // lives as long as the process
    return *client;
}

void PostHogClient::init(const QString& distinctId) {
    try {
        _distinctId = distinctId;
        _initialized = true;
        // Restored records bypass enqueue: the observer does not see them and they start no flush,
        // so they wait for the timer or for a later enqueue.
        restoreQueue();
        _flushTimer = Clock::current().createTimer(this);
        connect(_flushTimer.get(), &Timer::timeout, this, [this] { [[maybe_unused]] auto running = flush(); });
        _flushTimer->start(kFlushIntervalMs);
        log::info(kPostHogTag, QStringLiteral("Initialized (distinctId: ") + distinctId + QLatin1Char(')'));
    } catch (const std::exception& error) {
        logIgnored(QStringLiteral("init"), errorText(error));
    }
}

void PostHogClient::setSuperProperties(const Json& properties) {
    try {
        // Rejected before the loop, so properties set earlier stay as they were.
        if (!properties.is_object()) throw std::invalid_argument("super properties must be an object");
        for (const auto& [key, value] : properties.items()) _superProperties[key] = value;
    } catch (const std::exception& error) {
        logIgnored(QStringLiteral("setSuperProperties"), errorText(error));
    }
}

void PostHogClient::identify(const QString& distinctId, const Json& personProperties) {
    try {
        // Before init the call changes nothing, not even the stored id.
        if (!_initialized) return;
        _distinctId = distinctId;
        Json record = Json::object();
        record["event"] = "$identify";
        record["distinct_id"] = distinctId;
        record["properties"] = Json{{"$set", personProperties.is_object() ? personProperties : Json::object()}};
        enqueue(std::move(record));
    } catch (const std::exception& error) {
        logIgnored(QStringLiteral("identify"), errorText(error));
    }
}

void PostHogClient::capture(const QString& event, const Json& properties) {
    try {
        // Later writes win: super properties first, then the event's own. Super properties a=1,
        // b=1 and an event with b=2 give a=1, b=2.
        Json merged = _superProperties;
        if (properties.is_object()) {
            for (const auto& [key, value] : properties.items()) merged[key] = value;
        }
        // Written last, so neither source can replace the library tags.
        merged["$lib"] = kLibTag;
        merged["$lib_version"] = kLibVersion;
        Json record = Json::object();
        record["event"] = event;
        record["distinct_id"] = _distinctId ? Json(*_distinctId) : Json(nullptr);
        // Stamped at capture rather than at sending, so an event that waits in the queue keeps its
        // own time.
        record["timestamp"] =
            Instant::fromMicrosecondsSinceEpoch(Clock::current().nowMicrosecondsSinceEpoch(), true).toIso8601();
        record["properties"] = std::move(merged);
        // Events from before start-up finished have no identity to go with.
        if (!_initialized) return;
        enqueue(std::move(record));
    } catch (const std::exception& error) {
        logIgnored(QStringLiteral("capture"), errorText(error));
    }
}

void PostHogClient::screen(const QString& screenName, const Json& properties) {
    try {
        Json merged = Json::object();
        // Set before the caller's properties, so a $screen_name among them replaces this one.
        merged["$screen_name"] = screenName;
        if (properties.is_object()) {
            for (const auto& [key, value] : properties.items()) merged[key] = value;
        }
        capture(QStringLiteral("$screen"), merged);
    } catch (const std::exception& error) {
        logIgnored(QStringLiteral("screen"), errorText(error));
    }
}

void PostHogClient::enqueue(Json record) {
    // Must run before the push, which moves the record away.
    if (_queueObserver) _queueObserver(record);
    _queue.push_back(std::move(record));
    trim();
    if (static_cast<int>(_queue.size()) >= kBatchSize) {
        [[maybe_unused]] auto running = flush();  // starts eagerly; nobody waits
    }
}

// Drops from the front, where the oldest records are: 1003 queued records lose the first three.
void PostHogClient::trim() {
    while (static_cast<int>(_queue.size()) > kMaxQueueSize) _queue.pop_front();
}

QCoro::Task<void> PostHogClient::flush() {
    // The flag stays set across the co_await, so timer ticks and enqueue calls in the meantime
    // return here and their records wait for a later flush.
    if (_queue.empty() || _flushing) co_return;
    _flushing = true;
    std::vector<Json> taken;
    try {
        // Takes one batch at most: of 45 records, 20 leave and 25 stay.
        while (static_cast<int>(taken.size()) < kBatchSize && !_queue.empty()) {
            taken.push_back(std::move(_queue.front()));
            _queue.pop_front();
        }
        if (!_settings.canSend()) {
            // A build without a project key never sends anything anywhere.
            if (!_reportedNoKey) {
                log::info(kPostHogTag, QStringLiteral("No analytics key set; queued events are dropped, not sent"));
                _reportedNoKey = true;
            }
        } else {
            Json batch = Json::array();
            // Copied, not moved, because the records in taken must stay whole for re-queueing.
            for (const Json& record : taken) batch.push_back(record);
            const int status = co_await sendBatch(batch);
            if (status >= 400) {
                log::warning(kPostHogTag, QStringLiteral("Batch failed (%1), re-queueing %2 events").arg(status).arg(taken.size()));
                // Going backwards restores the order: 1, 2, 3 are pushed to the front as 3, 2, 1.
                // They are the oldest again, so trim drops them first: 990 waiting plus 20
                // returned loses ten of the returned ones.
                for (auto record = taken.rbegin(); record != taken.rend(); ++record) _queue.push_front(std::move(*record));
                trim();
            }
        }
    } catch (const std::exception& error) {
        log::warning(kPostHogTag, QStringLiteral("Flush error: ") + errorText(error));
    } catch (...) {
        log::warning(kPostHogTag, QStringLiteral("Flush error: unknown"));
    }
    // Reached after the handlers too, so an exception cannot leave the flag set and block later
    // flushes.
    _flushing = false;
}

QCoro::Task<int> PostHogClient::sendBatch(const Json& batch) {
    // Created on the first send, so a client without a host or key does not create one.
    if (!_network) _network = std::make_unique<QNetworkAccessManager>();
    Json body = Json::object();
    body["api_key"] = _settings.apiKey;
    body["batch"] = batch;
    // Throws on text that is not valid UTF-8 rather than sending it mangled.
    const QByteArray payload = QByteArray::fromStdString(body.dump());

    QString host = _settings.host;
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    QNetworkRequest request(QUrl(host + QStringLiteral("/batch/")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = _network->post(request, payload);

    // The limit covers the whole request and runs on the product clock.
    bool timedOut = false;
    auto timer = Clock::current().createTimer();
    timer->setSingleShot(true);
    // The flag lives in the coroutine frame, which lasts through the wait. Aborting finishes the
    // reply, and that resumes the co_await below.
    connect(timer.get(), &Timer::timeout, reply, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    timer->start(kRequestTimeoutMs);
    co_await qCoro(reply).waitForFinished();
    timer->stop();
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    if (timedOut) throw std::runtime_error("batch request timed out after 10 s");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer, such as a failed host lookup. An answer like 500 has a
    // status and is returned for flush to judge.
    if (!status.isValid()) throw std::runtime_error(reply->errorString().toStdString());
    co_return status.toInt();
}

void PostHogClient::persistQueue() {
    try {
        if (_queue.empty() || !_preferences) return;
        QStringList stored;
        // One JSON text per record, oldest first, which is the form restoreQueue parses.
        for (const Json& record : _queue) stored.append(QString::fromStdString(record.dump()));
        if (!_preferences->setStringList(kQueueKey, stored)) throw std::runtime_error("the preferences file could not be written");
        log::info(kPostHogTag, QStringLiteral("Persisted %1 events").arg(stored.size()));
    } catch (const std::exception& error) {
        log::warning(kPostHogTag, QStringLiteral("Failed to persist queue: ") + errorText(error));
    }
}

void PostHogClient::restoreQueue() {
    if (!_preferences) return;
    try {
        const std::optional<QStringList> stored = _preferences->getStringList(kQueueKey);
        if (!stored || stored->isEmpty()) return;
        for (const QString& text : *stored) {
            Json record = parseJson(text.toUtf8());
            if (!record.is_object()) throw std::runtime_error("a stored event is not a JSON object");
            _queue.push_back(std::move(record));
        }
        // Removed only once all texts have been parsed and queued, so the next start does not
        // restore the same events again.
        _preferences->remove(kQueueKey);
        log::info(kPostHogTag, QStringLiteral("Restored %1 events from previous session").arg(stored->size()));
        trim();
    } catch (const std::exception& error) {
        log::warning(kPostHogTag, QStringLiteral("Failed to restore queue: ") + errorText(error));
    }
}

}  // namespace quillet
