/*
 * Copies of the returned function share one atomic holding the last value. It starts at -1, so a
 * first value of -1 is not sent. An empty callback gives an empty function back.
 */
#include "core/utils/application_thread_progress.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <memory>

namespace quillet {

std::function<void(int)> progressOnApplicationThread(std::function<void(int)> report) {
    if (!report) return {};
    QPointer<QCoreApplication> application = QCoreApplication::instance();
    auto last = std::make_shared<std::atomic<int>>(-1);
    return [application, report = std::move(report), last](int value) {
        if (last->exchange(value) == value || !application) return;
        QMetaObject::invokeMethod(application, [report, value] { report(value); }, Qt::QueuedConnection);
    };
}

}  // namespace quillet
