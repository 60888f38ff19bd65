#include "widgets/until_destroyed.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

QCoro::Task<void> untilDestroyed(QObject* object) {
    QPointer<QObject> watched(object);
    if (!watched) co_return;
    // The timer outlives the object and carries the news one turn later.
    auto gone = std::make_unique<QTimer>();
    gone->setSingleShot(true);
    QObject::connect(watched.data(), &QObject::destroyed, gone.get(), [timer = gone.get()] { timer->start(0); });
    co_await qCoro(gone.get(), &QTimer::timeout);
}

}  // namespace quillet
