#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace quillet::test {

// Keeps every thread of the global pool busy until release(), so that work
// handed to it waits in its queue: a test can then cancel that work before
// it starts, whatever the machine's speed.
class HeldThreadPool {
public:
    HeldThreadPool() {
        QThreadPool* pool = QThreadPool::globalInstance();
        _held = pool->maxThreadCount();
        for (int i = 0; i < _held; ++i) {
            pool->start([this] {
                _started.release();
                _gate.acquire();
                _left.release();
            });
        }
        _started.acquire(_held);
    }
    ~HeldThreadPool() { release(); }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

    // Lets the held threads go and waits until none of them touches this
    // object any more.
    void release() {
        _gate.release(_held);
        _left.acquire(_held);
        _held = 0;
    }

private:
    int _held = 0;
    QSemaphore _started;
    QSemaphore _gate;
    QSemaphore _left;
};

}  // namespace quillet::test
