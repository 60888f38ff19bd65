#pragma once

#include "platform/state/provider.h"

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <memory>
#include <unordered_map>

#include <qcoro/qcorosignal.h>

namespace quillet {

// A listener's handle. Listening with a QObject context ends with the
// context; cancel() ends it earlier. Dropping the handle does not end it.
class Subscription {
public:
    Subscription() = default;
    Subscription(QMetaObject::Connection connection, std::function<void()> release)
        : _connection(std::move(connection)), _release(std::make_shared<std::function<void()>>(std::move(release))) {}
    void cancel();
    bool isActive() const { return _release && *_release; }

private:
    QMetaObject::Connection _connection;
    std::shared_ptr<std::function<void()>> _release;
};

// The container of shared state objects. The root owns one; a page can open
// a child scope with its own overrides (its own view model), which falls back
// to the parent for everything it does not override. Single-threaded: the
// user-interface thread only.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {}, ProviderContainer* parent = nullptr);
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The value, built on first read.
    template <typename P>
    typename P::ReadType read(const P& provider);

    // Calls `onChange` with the new value after every change, while `context`
    // lives (or until cancelled). A listener keeps an auto-dispose value alive.
    template <typename P>
    Subscription listen(const P& provider, QObject* context, std::function<void(const typename P::ReadType&)> onChange,
                        bool fireImmediately = false);

    // Sets the value of a state provider; listeners and dependents see it at once.
    template <typename T>
    void setState(const StateProvider<T>& provider, T value);
    template <typename T, typename F>
    void updateState(const StateProvider<T>& provider, F&& update) {
        setState(provider, update(read(provider)));
    }

    // Awaits the next settled value of an asynchronous provider (throws its error).
    template <typename T>
    QCoro::Task<T> future(const FutureProvider<T>& provider);

    // Why a value is built again. `invalidated`: the value itself was thrown
    // away (a retry); `watchedChange`: something it depends on changed (its
    // dependencies, or an outside change it follows such as the signed-in user).
    enum class Cause { invalidated, watchedChange };

    // Throws the value away; it is built again on the next read, at once when
    // somebody listens.
    void invalidate(const ProviderBase& provider, Cause cause = Cause::invalidated);
    template <typename P, typename K>
    void invalidate(const Family<P, K>& family) {
        family.forEachMember([this](const ProviderBase& member) { invalidate(member); });
    }

    // Whether the provider currently holds a built value here or in a parent scope.
    bool exists(const ProviderBase& provider) const;
    // Runs the pending disposals of auto-dispose values nobody watches (normally
    // done on the next turn of the event loop).
    void flushDisposals();

    ProviderContainer* parent() const { return _parent; }

private:
    friend class Ref;
    template <typename T>
    friend class FutureProvider;

    ProviderContainer& ownerOf(const ProviderBase& provider);
    const Override* overrideFor(const ProviderBase& provider) const;
    std::shared_ptr<ProviderEntry> entryFor(const ProviderBase& provider);  // built
    void buildEntry(const std::shared_ptr<ProviderEntry>& entry);
    void disposeValue(ProviderEntry& entry);
    void removeEntry(const ProviderBase& provider);
    void changed(const std::shared_ptr<ProviderEntry>& entry);
    void scheduleDisposalCheck(const std::shared_ptr<ProviderEntry>& entry);
    void addDependency(const std::shared_ptr<ProviderEntry>& dependent, const std::shared_ptr<ProviderEntry>& dependency);
    void releaseListener(const std::weak_ptr<ProviderEntry>& entry);

    ProviderContainer* _parent;
    std::vector<Override> _overrides;
    std::unordered_map<const ProviderBase*, std::shared_ptr<ProviderEntry>> _entries;
    std::vector<const ProviderBase*> _creationOrder;
    std::vector<std::weak_ptr<ProviderEntry>> _pendingDisposals;
    std::unique_ptr<QObject> _disposalTimerContext = std::make_unique<QObject>();
    bool _disposalScheduled = false;
    bool _destroying = false;
};

// ---- templates --------------------------------------------------------------

namespace detail {

// Waits for the next change of an entry. Queued, so the waiter never resumes
// inside the emission; and once only: Qt still delivers a queued call that
// was posted before the disconnect, so two changes in one turn would resume
// the waiter twice, the second time into a frame that has moved on.
class NextChange {
public:
    explicit NextChange(ProviderNotifier* notifier) : _notifier(notifier) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        auto fired = std::make_shared<bool>(false);
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(
            _notifier, &ProviderNotifier::changed, _notifier,
            [waiter, fired, connection] {
                if (*fired) return;
                *fired = true;
                QObject::disconnect(*connection);
                waiter.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    ProviderNotifier* _notifier;
};

}  // namespace detail

template <typename P>
typename P::ReadType ProviderContainer::read(const P& provider) {
    auto entry = entryFor(provider);
    typename P::ReadType value = P::get(*entry);
    if (provider.isAutoDispose()) entry->owner->scheduleDisposalCheck(entry);
    return value;
}

template <typename P>
Subscription ProviderContainer::listen(const P& provider, QObject* context,
                                       std::function<void(const typename P::ReadType&)> onChange, bool fireImmediately) {
    auto entry = entryFor(provider);
    ++entry->listenerCount;
    std::weak_ptr<ProviderEntry> weak = entry;
    ProviderContainer* owner = entry->owner;
    auto connection = QObject::connect(entry->notifier.get(), &ProviderNotifier::changed,
                                       context ? context : entry->notifier.get(), [weak, onChange] {
                                           if (auto live = weak.lock(); live && live->built) onChange(P::get(*live));
                                       });
    auto released = std::make_shared<bool>(false);
    auto release = [owner, weak, released] {
        if (*released) return;
        *released = true;
        owner->releaseListener(weak);
    };
    if (context) {
        QObject::connect(context, &QObject::destroyed, entry->notifier.get(), release);
    }
    if (fireImmediately) onChange(P::get(*entry));
    return Subscription(connection, release);
}

template <typename T>
void ProviderContainer::setState(const StateProvider<T>& provider, T value) {
    auto entry = entryFor(provider);
    entry->value = std::move(value);
    entry->owner->changed(entry);
}

template <typename T>
QCoro::Task<T> ProviderContainer::future(const FutureProvider<T>& provider) {
    auto entry = entryFor(provider);
    std::weak_ptr<ProviderEntry> weak = entry;
    // Wait on the notifier itself, held here so it outlives the wait.
    while (FutureProvider<T>::get(*entry).isLoading) {
        co_await detail::NextChange(entry->notifier.get());
    }
    const auto& state = FutureProvider<T>::get(*entry);
    if (state.hasError()) std::rethrow_exception(state.error);
    co_return *state.value;
}

template <typename P>
auto Ref::watch(const P& provider) -> typename P::ReadType {
    auto value = _container.read(provider);
    auto dependency = _container.ownerOf(provider)._entries.at(&provider);
    _container.addDependency(_entry, dependency);
    return value;
}

template <typename P>
auto Ref::read(const P& provider) -> typename P::ReadType {
    return _container.read(provider);
}

template <typename T>
void FutureProvider<T>::build(ProviderEntry& entry, Ref& ref, const void* overrideFactory) const {
    const Factory& factory = overrideFactory ? *static_cast<const Factory*>(overrideFactory) : _factory;
    AsyncValue<T> next;
    if (entry.value.has_value()) {
        next = get(entry);  // keep the previous value (and error) while reloading
        // A reload that began with a watched change stays one when the value
        // is also invalidated before it settles (selecting a group does both).
        next.isReloading = entry.rebuildForWatchedChange || (next.isLoading && next.isReloading);
        next.isLoading = true;
    }
    entry.rebuildForWatchedChange = false;
    entry.value = next;
    const quint64 generation = ++entry.generation;
    ProviderContainer* owner = entry.owner;
    std::weak_ptr<ProviderEntry> weak = entry.self;

    auto settle = [owner, weak, generation](std::optional<T> value, std::exception_ptr error) {
        auto live = weak.lock();
        if (!live || live->generation != generation) return;  // superseded or disposed
        AsyncValue<T> state = get(*live);
        state.isLoading = false;
        state.isReloading = false;
        if (value) {
            state.value = std::move(value);
            state.error = nullptr;
        } else {
            state.error = error;
        }
        live->value = std::move(state);
        if (!live->building) owner->changed(live);
    };

    std::optional<QCoro::Task<T>> task;
    try {
        task.emplace(factory(ref));
    } catch (...) {
        settle(std::nullopt, std::current_exception());
        return;
    }
    fireAndForget(
        [](QCoro::Task<T> running, decltype(settle) settle) -> QCoro::Task<> {
            try {
                T value = co_await std::move(running);
                settle(std::move(value), nullptr);
            } catch (...) {
                settle(std::nullopt, std::current_exception());
            }
        }(std::move(*task), settle),
        QStringLiteral("Provider"));
}

}  // namespace quillet
