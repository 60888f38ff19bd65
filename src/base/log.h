#pragma once

#include <QString>
#include <QStringView>
#include <QDebug>
#include <QUrl>

namespace quillet::log {

// One line per event, "[Tag] message", through Qt's message handler, so that a
// test can capture it and a release build can route it. Never pass a token,
// a password, a key, a full callback address or a receipt's text.

namespace detail {
inline QString line(QStringView tag, const QString& message) {
    return QLatin1Char('[') + tag.toString() + QStringLiteral("] ") + message;
}
}  // namespace detail

// Step-by-step traces of a rule (matching, duplicate checks), at Qt's debug level.
inline void debug(QStringView tag, const QString& message) { qDebug().noquote() << detail::line(tag, message); }
inline void info(QStringView tag, const QString& message) { qInfo().noquote() << detail::line(tag, message); }
inline void warning(QStringView tag, const QString& message) { qWarning().noquote() << detail::line(tag, message); }
inline void error(QStringView tag, const QString& message) { qCritical().noquote() << detail::line(tag, message); }

inline QString redactedUrl(const QString& url) {
    QUrl parsed(url);
    if (!parsed.isValid()) return QStringLiteral("<invalid address>");
    return parsed.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

}  // namespace quillet::log
