#pragma once
// The development backend on a thread of its own, so that the work it does
// for a request (parsing a large body, say) never shows as a stall of the
// bench's own event loop.

#include "dev_backend.h"
#include "platform/backend/backend_config.h"
#include "product_features.h"

#include <QObject>
#include <QThread>
#include <QUrl>

#include <memory>

namespace quillet::bench {

class BackendOnThread {
public:
    BackendOnThread() {
        _thread.start();
        _context.moveToThread(&_thread);
        onBackend([this] {
            _backend = std::make_unique<devbackend::DevBackend>();
            _backend->setConsoleLogging(false);
            devbackend::registerProductFeatures(*_backend);
            _backend->listen(0);
        });
    }
    ~BackendOnThread() {
        onBackend([this] { _backend.reset(); });
        _thread.quit();
        _thread.wait();
    }
    template <typename Body>
    void onBackend(Body body) {
        QMetaObject::invokeMethod(&_context, body, Qt::BlockingQueuedConnection);
    }
    BackendConfig config(int defaultTimeoutMs = 30000) {
        BackendConfig config;
        onBackend([&] {
            config.baseUrl = QUrl(_backend->baseUrl());
            config.publishableKey = _backend->publishableKey();
        });
        config.defaultTimeoutMs = defaultTimeoutMs;
        return config;
    }
    devbackend::DevBackend& backend() { return *_backend; }

private:
    QThread _thread;
    QObject _context;
    std::unique_ptr<devbackend::DevBackend> _backend;
};

}  // namespace quillet::bench
