/*
 * Captures form a stack through one static pointer: each remembers the handler and capture it
 * replaced and puts them back when destroyed. They must therefore end in reverse order of
 * creation, and only the innermost records.
 */
#include "support/log_capture.h"

namespace quillet::test {

namespace {
LogCapture* active = nullptr;
}

LogCapture::LogCapture(bool echo) : _echo(echo), _outer(active) {
    active = this;
    _previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(_previous);
    active = _outer;
}

bool LogCapture::contains(const QString& fragment) const { return count(fragment) > 0; }

int LogCapture::count(const QString& fragment) const {
    int found = 0;
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    for (const auto& line : _lines) found += line.contains(fragment) ? 1 : 0;
    return found;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!active) return;
    active->_lines << message;
    if (active->_echo && active->_previous) active->_previous(type, context, message);
}

}  // namespace quillet::test
