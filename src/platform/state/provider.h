#pragma once

#include "base/fire_and_forget.h"
#include "platform/state/async_value.h"

#include <QObject>
#include <QString>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quillet {

class ProviderContainer;
class Ref;
struct ProviderEntry;

// The identity of one family, so that all its members can be invalidated or
// overridden together.
class FamilyBase {
public:
    explicit FamilyBase(QString name) : _name(std::move(name)) {}
    virtual ~FamilyBase() = default;
    FamilyBase(const FamilyBase&) = delete;
    FamilyBase& operator=(const FamilyBase&) = delete;
    const QString& name() const { return _name; }

    // Turns a family-wide override factory into the factory of one member.
    virtual std::shared_ptr<const void> bindOverride(const void* familyFactory, const class ProviderBase& member) const = 0;

private:
    QString _name;
};

// A provider says how to build one shared value; the container builds it on
// first read and hands out the same value until it is invalidated or, for an
// auto-dispose provider, until nobody watches it any more. Providers are
// constants: they hold no state of their own.
class ProviderBase {
public:
    ProviderBase(QString name, bool autoDispose) : _name(std::move(name)), _autoDispose(autoDispose) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return _name; }
    bool isAutoDispose() const { return _autoDispose; }
    const FamilyBase* family() const { return _family; }

protected:
    friend class ProviderContainer;
    // Builds the entry's value, with the override's factory when there is one.
    virtual void build(ProviderEntry& entry, Ref& ref, const void* overrideFactory) const = 0;
    // Whether a rebuild that gives an equal value leaves dependents and
    // listeners alone (sameValue compares).
    virtual bool keepsEqualRebuilds() const { return false; }
    virtual bool sameValue(const std::any&, const std::any&) const { return false; }

    const FamilyBase* _family = nullptr;
    template <typename P, typename K>
    friend class Family;

private:
    QString _name;
    bool _autoDispose;
};

// Replaces how one provider (or every member of one family) is built, at the
// root or in a child scope.
struct Override {
    const ProviderBase* provider = nullptr;
    const FamilyBase* family = nullptr;
    std::shared_ptr<const void> factory;
};

// Emits when the value of its entry changed; listeners and awaiting
// coroutines connect to it.
class ProviderNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

// The container's record of one built provider.
struct ProviderEntry {
    const ProviderBase* provider = nullptr;
    ProviderContainer* owner = nullptr;
    std::weak_ptr<ProviderEntry> self;
    std::any value;
    bool built = false;
    bool building = false;
    bool keepAlive = false;
    // The next build follows a change of something this entry watches, not
    // its own invalidation (asynchronous values tell readers which).
    bool rebuildForWatchedChange = false;
    int listenerCount = 0;
    quint64 generation = 0;
    std::vector<std::weak_ptr<ProviderEntry>> dependencies;  // entries this one watches
    std::vector<std::weak_ptr<ProviderEntry>> dependents;    // entries that watch this one
    std::vector<std::function<void()>> disposers;
    std::unique_ptr<ProviderNotifier> notifier = std::make_unique<ProviderNotifier>();

    int watcherCount() const;
};

// What a provider's factory receives: reads and watches of other providers,
// and hooks on its own life.
class Ref {
public:
    Ref(ProviderContainer& container, std::shared_ptr<ProviderEntry> entry)
        : _container(container), _entry(std::move(entry)) {}

    // Reads another provider and rebuilds this one whenever it changes.
    template <typename P>
    auto watch(const P& provider) -> typename P::ReadType;
    // Reads without depending on it.
    template <typename P>
    auto read(const P& provider) -> typename P::ReadType;

    void onDispose(std::function<void()> action) { _entry->disposers.push_back(std::move(action)); }
    // An auto-dispose value that should outlive its last watcher.
    void keepAlive() { _entry->keepAlive = true; }
    void invalidateSelf();
    ProviderContainer& container() { return _container; }

private:
    ProviderContainer& _container;
    std::shared_ptr<ProviderEntry> _entry;
};

// Builds a shared object: `Provider<ExpenseRepository>` hands out a
// shared_ptr<ExpenseRepository>.
template <typename T>
class Provider : public ProviderBase {
public:
    using ReadType = std::shared_ptr<T>;
    using Factory = std::function<std::shared_ptr<T>(Ref&)>;

    explicit Provider(Factory factory, QString name = {}, bool autoDispose = false)
        : ProviderBase(std::move(name), autoDispose), _factory(std::move(factory)) {}

    Override overrideWith(Factory factory) const { return {this, nullptr, std::make_shared<Factory>(std::move(factory))}; }
    Override overrideWithValue(std::shared_ptr<T> value) const {
        return overrideWith([value](Ref&) { return value; });
    }
    static const ReadType& get(const ProviderEntry& entry) { return *std::any_cast<ReadType>(&entry.value); }

protected:
    void build(ProviderEntry& entry, Ref& ref, const void* overrideFactory) const override {
        const Factory& factory = overrideFactory ? *static_cast<const Factory*>(overrideFactory) : _factory;
        entry.value = ReadType(factory(ref));
    }

private:
    Factory _factory;
};

template <typename T>
class AutoDisposeProvider : public Provider<T> {
public:
    explicit AutoDisposeProvider(typename Provider<T>::Factory factory, QString name = {})
        : Provider<T>(std::move(factory), std::move(name), true) {}
};

// Builds a plain value (a bool, a number, a small struct).
template <typename T>
class ValueProvider : public ProviderBase {
public:
    using ReadType = T;
    using Factory = std::function<T(Ref&)>;

    explicit ValueProvider(Factory factory, QString name = {}, bool autoDispose = false)
        : ProviderBase(std::move(name), autoDispose), _factory(std::move(factory)) {}

    Override overrideWith(Factory factory) const { return {this, nullptr, std::make_shared<Factory>(std::move(factory))}; }
    Override overrideWithValue(T value) const {
        return overrideWith([value](Ref&) { return value; });
    }
    static const ReadType& get(const ProviderEntry& entry) { return *std::any_cast<ReadType>(&entry.value); }

protected:
    void build(ProviderEntry& entry, Ref& ref, const void* overrideFactory) const override {
        const Factory& factory = overrideFactory ? *static_cast<const Factory*>(overrideFactory) : _factory;
        entry.value = factory(ref);
    }

private:
    Factory _factory;
};

// A plain value whose rebuild tells its dependents and listeners only when
// the value differs: a cheap key, watched in place of what it stands for,
// spares the costly reads of its dependents when it comes out the same.
template <typename T>
class DistinctValueProvider : public ValueProvider<T> {
public:
    using ValueProvider<T>::ValueProvider;

protected:
    bool keepsEqualRebuilds() const override { return true; }
    bool sameValue(const std::any& before, const std::any& after) const override {
        const T* old = std::any_cast<T>(&before);
        const T* now = std::any_cast<T>(&after);
        return old && now && *old == *now;
    }
};

// A value that callers set (`container.setState`); its initial value comes
// from the factory.
template <typename T>
class StateProvider : public ValueProvider<T> {
public:
    using ValueProvider<T>::ValueProvider;
    explicit StateProvider(T initial, QString name = {})
        : ValueProvider<T>([initial](Ref&) { return initial; }, std::move(name)) {}
};

// An asynchronous value: the factory is a task; readers see an AsyncValue
// that keeps the previous value while it reloads and after an error. A result
// that arrives after a newer load started is dropped.
template <typename T>
class FutureProvider : public ProviderBase {
public:
    using ReadType = AsyncValue<T>;
    using Factory = std::function<QCoro::Task<T>(Ref&)>;

    explicit FutureProvider(Factory factory, QString name = {}, bool autoDispose = false)
        : ProviderBase(std::move(name), autoDispose), _factory(std::move(factory)) {}

    Override overrideWith(Factory factory) const { return {this, nullptr, std::make_shared<Factory>(std::move(factory))}; }
    Override overrideWithValue(T value) const {
        return overrideWith([value](Ref&) -> QCoro::Task<T> {
            // A copy: g++ 12 moves a captured value named alone in co_return,
            // which would leave later reads of the override empty.
            T copy = value;
            co_return copy;
        });
    }
    static const ReadType& get(const ProviderEntry& entry) { return *std::any_cast<ReadType>(&entry.value); }

protected:
    void build(ProviderEntry& entry, Ref& ref, const void* overrideFactory) const override;

private:
    Factory _factory;
};

// A provider per key: `family(key)` is the provider of that key, built the
// first time it is read. The keys need an ordering (operator<).
template <typename P, typename Key>
class Family : public FamilyBase {
public:
    using ReadType = typename P::ReadType;
    using Member = P;
    using Factory = std::function<decltype(std::declval<typename P::Factory>()(std::declval<Ref&>()))(Ref&, const Key&)>;

    explicit Family(Factory factory, QString name = {}, bool autoDispose = false)
        : FamilyBase(std::move(name)), _factory(std::move(factory)), _autoDispose(autoDispose) {}

    const P& operator()(const Key& key) const {
        auto it = _members.find(key);
        if (it == _members.end()) {
            auto factory = _factory;
            auto member = std::make_unique<P>([factory, key](Ref& ref) { return factory(ref, key); }, name(),
                                              _autoDispose);
            member->_family = this;
            _keys.emplace(member.get(), key);
            it = _members.emplace(key, std::move(member)).first;
        }
        return *it->second;
    }

    Override overrideWith(Factory factory) const { return {nullptr, this, std::make_shared<Factory>(std::move(factory))}; }

    template <typename Visit>
    void forEachMember(Visit&& visit) const {
        for (const auto& [key, member] : _members) visit(*member);
    }

    std::shared_ptr<const void> bindOverride(const void* familyFactory, const ProviderBase& member) const override {
        const Factory factory = *static_cast<const Factory*>(familyFactory);
        const Key key = _keys.at(&member);
        return std::make_shared<typename P::Factory>([factory, key](Ref& ref) { return factory(ref, key); });
    }

private:
    Factory _factory;
    bool _autoDispose;
    mutable std::map<Key, std::unique_ptr<P>> _members;
    mutable std::map<const ProviderBase*, Key> _keys;
};

}  // namespace quillet

namespace quillet {
template <typename T, typename Key>
using FamilyProvider = Family<Provider<T>, Key>;
template <typename T, typename Key>
using FutureFamilyProvider = Family<FutureProvider<T>, Key>;
template <typename T, typename Key>
using ValueFamilyProvider = Family<ValueProvider<T>, Key>;
}  // namespace quillet
