#pragma once

#include "base/json.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class Preferences;
class Timer;

// Where the batches go. Both come from the build; with no key the client
// still queues (so nothing upstream behaves differently) but drops every
// batch at flush instead of sending it.
struct PostHogSettings {
    QString host;    // "https://eu.i.posthog.com"; the batch goes to <host>/batch/
    QString apiKey;  // the project key

    static PostHogSettings fromBuild();
    bool canSend() const { return !host.isEmpty() && !apiKey.isEmpty(); }
};

// The only client of the product-analytics service. It stamps events, keeps
// them in a bounded queue, sends them in batches of at most 20 (one request
// at a time) and keeps what is unsent in the preferences when the window goes
// away. No operation ever throws or waits for the network on the caller's
// behalf: capture and identify return as soon as the record is queued.
class PostHogClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 20;
    static constexpr int kMaxQueueSize = 1000;
    static constexpr int kFlushIntervalMs = 30'000;
    static constexpr int kRequestTimeoutMs = 10'000;
    static inline const QString kQueueKey = QStringLiteral("posthog_queue");
    static inline const QString kLibTag = QStringLiteral("tallibo_qt");
    static inline const QString kLibVersion = QStringLiteral("1.0.0");

    explicit PostHogClient(PostHogSettings settings = PostHogSettings::fromBuild(), QObject* parent = nullptr);
    ~PostHogClient() override;

    // The process-wide client, created on first use.
    static PostHogClient& instance();

    // The store that keeps the queue between runs; without one, persist and
    // restore do nothing.
    void setPreferences(std::shared_ptr<Preferences> preferences) { _preferences = std::move(preferences); }

    void init(const QString& distinctId);
    void setSuperProperties(const Json& properties);
    void identify(const QString& distinctId, const Json& personProperties);
    void capture(const QString& event, const Json& properties = Json::object());
    void screen(const QString& screenName, const Json& properties = Json::object());
    // Sends at most one batch; returns at once when the queue is empty or a
    // flush is already under way.
    QCoro::Task<void> flush();
    // Writes the whole queue to the preferences (synchronously); the queue in
    // memory stays as it is.
    void persistQueue();

    // Sees every record as it joins the queue (the debug view, tests).
    void setQueueObserver(std::function<void(const Json&)> observer) { _queueObserver = std::move(observer); }

    bool isInitialized() const { return _initialized; }
    bool isFlushing() const { return _flushing; }
    const std::optional<QString>& distinctId() const { return _distinctId; }
    const Json& superProperties() const { return _superProperties; }
    const std::deque<Json>& queue() const { return _queue; }
    const PostHogSettings& settings() const { return _settings; }

private:
    void enqueue(Json record);
    void trim();
    void restoreQueue();
    // The status of the batch request; throws when no answer came in time.
    QCoro::Task<int> sendBatch(const Json& batch);

    PostHogSettings _settings;
    std::shared_ptr<Preferences> _preferences;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::unique_ptr<Timer> _flushTimer;
    std::optional<QString> _distinctId;
    Json _superProperties = Json::object();
    std::deque<Json> _queue;
    bool _initialized = false;
    bool _flushing = false;
    bool _reportedNoKey = false;
    std::function<void(const Json&)> _queueObserver;
};

}  // namespace quillet
