#pragma once

class QObject;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Completes once the object is gone, however it went (its own close, or its
// window closing under it). Awaiting QObject::destroyed itself never
// resumes: the queued resumption dies with the object.
QCoro::Task<void> untilDestroyed(QObject* object);

}  // namespace quillet
