#pragma once

#include "base/json.h"
#include "services/analytics/posthog_client.h"

#include <QString>

#include <vector>

namespace quillet::test {

// The analytics events the application queues while it lives, as the
// batching client receives them (the client is started once per process).
class RecordedAnalytics {
public:
    RecordedAnalytics() {
        PostHogClient& client = PostHogClient::instance();
        static const bool started = [&client] {
            client.init(QStringLiteral("test-device"));
            return true;
        }();
        (void)started;
        client.setQueueObserver([this](const Json& record) { _events.push_back(record); });
    }
    ~RecordedAnalytics() { PostHogClient::instance().setQueueObserver({}); }

    std::vector<Json> named(const QString& event) const {
        std::vector<Json> found;
        for (const Json& record : _events)
            if (jsonString(record["event"]) == event) found.push_back(record["properties"]);
        return found;
    }
    int count(const QString& event) const { return int(named(event).size()); }

private:
    std::vector<Json> _events;
};

}  // namespace quillet::test
