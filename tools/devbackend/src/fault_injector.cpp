/*
 * Keeps a list of fault rules and matches requests against them: delayFor handles the delay rules,
 * faultFor the other kinds. Both go through fires, which updates a rule's counters, so asking
 * twice about one request counts it twice.
 */
#include "fault_injector.h"

#include <algorithm>

namespace quillet::devbackend {

int FaultInjector::inject(FaultRule rule) {
    _rules.push_back({_nextId, std::move(rule)});
    return _nextId++;
}

void FaultInjector::remove(int id) {
    _rules.erase(std::remove_if(_rules.begin(), _rules.end(), [id](const Entry& entry) { return entry.id == id; }), _rules.end());
}

// Counts matching requests in `seen` and uses up `times`, where a negative value never runs out.
// With nth 2 and times 1, the first match only counts, the second fires and later ones do not.
bool FaultInjector::fires(Entry& entry, const DevRequest& request) {
    const FaultRule& rule = entry.rule;
    if (!rule.method.isEmpty() && rule.method != request.method) return false;
    if (!rule.pathPrefix.isEmpty() && !request.path.startsWith(rule.pathPrefix)) return false;
    ++entry.seen;
    if (rule.nth > 0 && entry.seen != rule.nth) return false;
    if (entry.rule.times == 0) return false;
    if (entry.rule.times > 0) --entry.rule.times;
    return true;
}

// Delays add up: rules of 100 and 250 ms that both fire give 350.
int FaultInjector::delayFor(const DevRequest& request) {
    int delayMs = 0;
    for (Entry& entry : _rules)
        if (entry.rule.kind == FaultKind::delay && fires(entry, request)) delayMs += entry.rule.delayMs;
    return delayMs;
}

// The first rule that fires supplies the reply, and rules after it do not count this request.
std::optional<DevReply> FaultInjector::faultFor(const DevRequest& request) {
    for (Entry& entry : _rules) {
        const FaultRule& rule = entry.rule;
        if (rule.kind == FaultKind::delay || !fires(entry, request)) continue;
        DevReply reply;
        switch (rule.kind) {
        case FaultKind::timeout: reply.hold = true; break;
        case FaultKind::dropConnection: reply.drop = true; break;
        case FaultKind::serverError:
            reply = DevReply::json(rule.status, Json{{"message", toStd(rule.message)}});
            break;
        case FaultKind::errorCode:
            reply = DevError(rule.status, rule.code, rule.message).reply();
            break;
        case FaultKind::rawBody:
            reply.status = rule.status;
            reply.body = rule.body;
            break;
        case FaultKind::delay: break;
        }
        return reply;
    }
    return std::nullopt;
}

}  // namespace quillet::devbackend
