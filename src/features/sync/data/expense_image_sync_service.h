#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;
class Database;
class Preferences;

// Uploads the receipt images of local expenses and attachments that the
// backend does not hold yet, and marks them uploaded on both sides. Runs
// one pass at a time: a kick while a run is under way asks that run for one
// more pass and waits for it. Nothing is raised to the caller.
class ExpenseImageSyncService : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        BackendClient* client = nullptr;
        std::function<std::shared_ptr<Database>()> database;
        std::shared_ptr<Preferences> preferences;  // `first_login_merge_pending` pauses uploads
    };

    explicit ExpenseImageSyncService(Dependencies dependencies, QObject* parent = nullptr);
    ~ExpenseImageSyncService() override;

    QCoro::Task<void> kick();
    bool isRunning() const { return _running; }
    int passCount() const { return _passes; }

Q_SIGNALS:
    void runFinished();

private:
    struct Pending {
        QString table;
        QVariant localId;
        QString cloudId;
        QString fileName;
    };

    QCoro::Task<void> uploadPass();
    std::shared_ptr<Database> database() const;

    Dependencies _dependencies;
    bool _running = false;
    bool _rerunRequested = false;
    int _passes = 0;
};

}  // namespace quillet
