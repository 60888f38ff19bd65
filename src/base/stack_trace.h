#pragma once

#include <QString>
#include <QStringList>

#if __has_include(<execinfo.h>)
#include <execinfo.h>

#include <cstdlib>
#endif

namespace quillet {

// The frames of the calling thread, one per line (empty where the platform
// offers no backtrace). Header-only, so that the foundations of the platform
// layer can report where an escaping error was caught.
inline QString currentStackTrace() {
#if __has_include(<execinfo.h>)
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; symbols && i < count; ++i) lines.append(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#else
    return {};
#endif
}

}  // namespace quillet
