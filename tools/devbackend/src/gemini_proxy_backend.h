#pragma once

#include "dev_types.h"

#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <vector>

namespace quillet::devbackend {

class DevBackend;

// A reply that the proxy gives instead of asking the model.
struct GeminiProxyReply {
    int status = 200;
    Json body;
    bool hold = false;  // never answer: the caller's time-out decides
};

// The edge function "gemini-proxy" of the development backend. Instead of a
// model it answers from rules, so the same request always gets the same
// answer:
// - a model rule (`addModelRule`) whose needle occurs in the request's text
//   (or an item's text) gives the model text it holds, as written;
// - otherwise a text reads as "<store> <amount>" (the first run of digits,
//   commas allowed, is the amount; a category name it contains is the
//   category, else "기타"), an image as one payment at "Dev Mart" whose
//   amount follows from the image's size, a recipe as the sample shows it (`importRecipeFromSample`), and a
//   report as a narrative in the request's locale whose placeholders name
//   only paths the sent payload holds (budget figures when there is a
//   budget, the first category, the remaining days) plus a tip.
// Tests queue error replies (each code, a 503, a held reply) that are played
// before the rules, one per request.
class GeminiProxyBackend : public QObject {
    Q_OBJECT
public:
    explicit GeminiProxyBackend(DevBackend& backend);

    // The proxy registered with this backend (every backend has one).
    static GeminiProxyBackend& of(DevBackend& backend);

    void addModelRule(const QString& needle, const QString& modelText);
    void queueReply(GeminiProxyReply reply);
    // An error body in the proxy's form: "error", "code", then `extra`'s members.
    void queueError(int status, const QString& code, const QString& message = {}, const Json& extra = Json::object());
    void queueHeldReply() { queueReply({.hold = true}); }
    void clear();

    // The bodies received, in order (queued replies included).
    const std::vector<Json>& requests() const { return _requests; }

    // The answer format of the model: {"candidates":[{"content":{"parts":[{"text": ...}]}}]}.
    static Json modelEnvelope(const QString& text);

    DevReply handle(const FunctionRequest& request);

private:
    QString modelTextFor(const QString& type, const QString& text, const Json& categories, qsizetype imageBytes,
                         const QString& locale = {}) const;

    DevBackend& _backend;
    std::vector<std::pair<QString, QString>> _modelRules;
    std::deque<GeminiProxyReply> _queued;
    std::vector<Json> _requests;
    std::map<QString, int> _usageByDevice;  // processed texts and images per device
};

// Registers "gemini-proxy" (signed-in users only) with its rule table.
void registerGeminiProxy(DevBackend& backend);

}  // namespace quillet::devbackend
