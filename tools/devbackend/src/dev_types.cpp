/*
 * Implements header lookup on requests and the builders for common replies, including the JSON
 * form of a DevError.
 */
#include "dev_types.h"

namespace quillet::devbackend {

// The first match wins when a header is repeated; a missing header and an empty one both give an
// empty value.
QByteArray DevRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

DevReply DevReply::json(int status, const Json& body) {
    DevReply reply;
    reply.status = status;
    reply.body = dumpJson(body);
    return reply;
}

DevReply DevReply::html(int status, const QString& page) {
    DevReply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = page.toUtf8();
    return reply;
}

DevReply DevReply::redirect(const QString& location) {
    DevReply reply;
    reply.status = 302;
    reply.contentType = "text/plain";
    reply.headers.append({QByteArray("Location"), location.toUtf8()});
    return reply;
}

// The content type stays at the default application/json although there is no body.
DevReply DevReply::empty(int status) {
    DevReply reply;
    reply.status = status;
    return reply;
}

// The keys "details" and "hint" are present even when unset, then holding a default Json value.
DevReply DevError::reply() const {
    Json body = {{"code", toStd(code)}, {"message", toStd(message)}};
    body["details"] = details.isEmpty() ? Json() : Json(toStd(details));
    body["hint"] = hint.isEmpty() ? Json() : Json(toStd(hint));
    return DevReply::json(status, body);
}

}  // namespace quillet::devbackend
