#include "widgets/until_destroyed.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<void> untilDestroyed(QObject* object) {
    QPointer<QObject> watched(object);
    if (!watched) co_return;
    // A timer of its own outlives the object and carries the news one turn
    // later. The resumption runs inside one of the timer's events, so the
    // timer goes from an event of the application object, never from its own.
    auto* gone = new QTimer;
    gone->setSingleShot(true);
    QObject::connect(watched.data(), &QObject::destroyed, gone, [gone] { gone->start(0); });
    co_await qCoro(gone, &QTimer::timeout);
    QTimer::singleShot(0, QCoreApplication::instance(), [gone] { delete gone; });
}

}  // namespace quillet
