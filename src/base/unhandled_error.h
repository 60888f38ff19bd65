#pragma once

#include "base/log.h"
#include "base/result.h"
#include "base/stack_trace.h"

#include <QString>

#include <exception>

namespace quillet {

// The one report of an error that nothing handled: a task started without
// waiting, an event handler, the start-up sequence outside its protected
// steps. It is logged with the stack where it was caught, and nothing else
// happens, so the window keeps running.
//
// `origin` names who started the failed work (a task's tag); it heads the
// stack part so the line still says where the error came from.
inline void logUnhandledError(const QString& error, const QString& origin = {}) {
    QString stack = currentStackTrace();
    if (!origin.isEmpty()) stack = QStringLiteral("(from ") + origin + QStringLiteral(")\n") + stack;
    log::error(u"Desktop", QStringLiteral("Unhandled async error: ") + error + QLatin1Char('\n') + stack);
}

}  // namespace quillet
