/*
 * Event delivery is wrapped in a catch-all handler, so even a thrown value not derived from
 * std::exception becomes a log entry.
 */
#include "app/desktop_application.h"

#include "base/result.h"
#include "base/unhandled_error.h"

namespace quillet {

DesktopApplication::DesktopApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DesktopApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        logUnhandledError(describeException(std::current_exception()));
        return false;
    }
}

}  // namespace quillet
