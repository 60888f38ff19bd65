#pragma once

#include "features/shared_ledger/domain/shared_activity_entry.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quillet {

class ProviderContainer;

// The latest entries of a group's activity log, one sentence each, newest
// first. Loaded when the screen opens and again by the refresh button, F5 or
// Retry; it does not follow data changes.
class SharedLedgerActivityScreen : public QWidget {
    Q_OBJECT
public:
    enum class Body { loading, empty, entries, error };

    // What one load found; `error` only when the log itself failed.
    struct ActivityView {
        QList<SharedActivityEntry> entries;
        QHash<QString, QString> names;  // user id to display name
        std::optional<QString> error;
    };

    SharedLedgerActivityScreen(ProviderContainer& container, QString groupId, QWidget* parent = nullptr);

    Body body() const { return _body; }
    // Loads again, showing progress until the new view is in.
    QCoro::Task<> refresh();

signals:
    void bodyShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<ActivityView> load();
    void showBody(Body body, QWidget* content);
    void render(const std::optional<ActivityView>& view);
    QWidget* entriesView(const ActivityView& view);
    QWidget* emptyView();
    QWidget* errorView();

    ProviderContainer& _container;
    QString _groupId;
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
    Body _body = Body::loading;
    int _generation = 0;
};

}  // namespace quillet
