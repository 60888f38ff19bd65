#pragma once

#include "models/category.h"
#include "platform/state/async_value.h"
#include "platform/state/provider.h"

#include <QList>
#include <QObject>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The personal categories as one application-wide value that screens
// watch: loading at first, then the list or the error of the last load.
// Every list it takes becomes the category cache as well.
class CategoriesNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const AsyncValue<QList<Category>>& state() const { return _state; }
    // Reads the table again (after a synchronisation brought data). A
    // failure keeps the cache as it was; a notifier destroyed meanwhile
    // changes nothing.
    QCoro::Task<void> refresh();
    // The list a category store wrote.
    void updateCategories(const QList<Category>& categories);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(AsyncValue<QList<Category>> state);

    AsyncValue<QList<Category>> _state;
};

// Makes the notifier and starts its first load at once.
extern const Provider<CategoriesNotifier> categoriesProvider;

}  // namespace quillet
