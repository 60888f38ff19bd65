/*
 * Builds, caches, rebuilds and disposes provider values across a chain of scopes. A read finds the
 * owning scope, creates the entry there if needed and runs its factory, whose watches link entries
 * in both directions. Invalidation runs the disposers and unlinks the entry from what it watched,
 * then rebuilds at once if something watches it, or leaves that to the next read. Auto-dispose
 * entries are queued and dropped on a later event-loop turn if still unwatched.
 */
#include "platform/state/provider_container.h"

#include "base/log.h"

#include <QTimer>

#include <algorithm>

namespace quillet {

// Destroyed entries can linger in the list as expired pointers and must not count: one live
// dependent, one expired and two listeners give 3.
int ProviderEntry::watcherCount() const {
    int live = 0;
    for (const auto& dependent : dependents) {
        if (!dependent.expired()) ++live;
    }
    return live + listenerCount;
}

void Subscription::cancel() {
    QObject::disconnect(_connection);
    if (_release && *_release) {
        // Copies of a handle share this function, so it is emptied before the call: a second
        // cancel, from a copy or from inside the release, finds nothing to run.
        auto release = std::move(*_release);
        *_release = nullptr;
        release();
    }
}

void Ref::invalidateSelf() {
    if (_entry->provider) _entry->owner->invalidate(*_entry->provider);
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides, ProviderContainer* parent)
    : _parent(parent), _overrides(std::move(overrides)) {}

ProviderContainer::~ProviderContainer() {
    _destroying = true;
    // Newest first, so that a value is disposed before the values it was built from.
    for (auto it = _creationOrder.rbegin(); it != _creationOrder.rend(); ++it) {
        auto found = _entries.find(*it);
        if (found != _entries.end()) disposeValue(*found->second);
    }
    _entries.clear();
}

// An override naming the provider itself wins over one for its family, whatever their order in the
// list; between two of the same kind the earlier wins.
const Override* ProviderContainer::overrideFor(const ProviderBase& provider) const {
    for (const auto& candidate : _overrides) {
        if (candidate.provider == &provider) return &candidate;
    }
    if (provider.family()) {
        for (const auto& candidate : _overrides) {
            if (candidate.family == provider.family()) return &candidate;
        }
    }
    return nullptr;
}

ProviderContainer& ProviderContainer::ownerOf(const ProviderBase& provider) {
    // A scope owns what it overrides and what it already built; everything
    // else lives in the nearest ancestor that does, or at the root.
    for (ProviderContainer* scope = this; scope; scope = scope->_parent) {
        if (scope->overrideFor(provider) || scope->_entries.count(&provider)) return *scope;
    }
    ProviderContainer* root = this;
    while (root->_parent) root = root->_parent;
    return *root;
}

std::shared_ptr<ProviderEntry> ProviderContainer::entryFor(const ProviderBase& provider) {
    ProviderContainer& owner = ownerOf(provider);
    auto& slot = owner._entries[&provider];
    if (!slot) {
        slot = std::make_shared<ProviderEntry>();
        slot->provider = &provider;
        slot->owner = &owner;
        slot->self = slot;
        owner._creationOrder.push_back(&provider);
    }
    auto entry = slot;
    if (!entry->built) owner.buildEntry(entry);
    return entry;
}

void ProviderContainer::buildEntry(const std::shared_ptr<ProviderEntry>& entry) {
    const Override* override = overrideFor(*entry->provider);
    std::shared_ptr<const void> factory;
    if (override) {
        factory = override->provider ? override->factory
                                     : override->family->bindOverride(override->factory.get(), *entry->provider);
    }
    // Bound to the owner, not to the scope that asked: a value living at the root resolves its own
    // reads there and does not see a child's overrides.
    Ref ref(*this, entry);
    // While this is set, an asynchronous result that settles straight away is stored without an
    // announcement; on a rebuild, invalidate() announces it afterwards.
    entry->building = true;
    entry->built = true;  // a read of itself during build sees the previous value, not a loop
    try {
        entry->provider->build(*entry, ref, factory.get());
    } catch (...) {
        entry->building = false;
        entry->built = false;
        throw;
    }
    entry->building = false;
}

void ProviderContainer::disposeValue(ProviderEntry& entry) {
    // Taken out first, so a hook that touches the entry cannot alter the list being walked. Hooks
    // run last registered first, and one that throws does not stop the others.
    auto disposers = std::move(entry.disposers);
    entry.disposers.clear();
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            log::error(QStringLiteral("Provider"), QStringLiteral("onDispose failed for ") + entry.provider->name());
        }
    }
    for (const auto& weakDependency : entry.dependencies) {
        if (auto dependency = weakDependency.lock()) {
            std::erase_if(dependency->dependents, [&](const std::weak_ptr<ProviderEntry>& d) {
                auto live = d.lock();
                return !live || live.get() == &entry;
            });
            // This may have been the dependency's last watcher. The check is deferred, so a
            // rebuild that watches it again in the same turn keeps it.
            if (!_destroying && dependency->provider->isAutoDispose()) dependency->owner->scheduleDisposalCheck(dependency);
        }
    }
    entry.dependencies.clear();
    // For example, a first asynchronous load runs as generation 1; disposal makes it 2 and the
    // reload 3, so the late first result no longer matches.
    ++entry.generation;  // drops results still on their way
}

void ProviderContainer::invalidate(const ProviderBase& provider, Cause cause) {
    ProviderContainer& owner = ownerOf(provider);
    auto found = owner._entries.find(&provider);
    if (found == owner._entries.end()) return;
    auto entry = found->second;
    if (!entry->built) return;
    // Set before the rebuild, because an asynchronous build reads and clears it to set
    // isReloading.
    entry->rebuildForWatchedChange = cause == Cause::watchedChange;
    // An asynchronous value keeps what it had while it reloads, so only the
    // hooks and dependencies go; the value itself is replaced by the rebuild.
    const bool keepsEqual = entry->provider->keepsEqualRebuilds();
    std::any before = keepsEqual ? entry->value : std::any();
    owner.disposeValue(*entry);
    entry->built = false;
    if (entry->watcherCount() > 0) {
        owner.buildEntry(entry);
        // An equal result stops here: a distinct value going from 5 to 5 leaves its dependents
        // built and its listeners uncalled.
        if (keepsEqual && entry->provider->sameValue(before, entry->value)) return;
        owner.changed(entry);
    } else {
        // Nobody watches: rebuild lazily on the next read, but let dependents know.
        for (const auto& weakDependent : std::vector(entry->dependents)) {
            if (auto dependent = weakDependent.lock(); dependent && dependent->provider)
                dependent->owner->invalidate(*dependent->provider, Cause::watchedChange);
        }
    }
}

// Walks a copy of the list, because an invalidated dependent unlinks itself from the original and
// may link again while rebuilding.
void ProviderContainer::changed(const std::shared_ptr<ProviderEntry>& entry) {
    // Dependents first, so that a listener of one of them sees consistent values.
    for (const auto& weakDependent : std::vector(entry->dependents)) {
        if (auto dependent = weakDependent.lock(); dependent && dependent->built && dependent->provider)
            dependent->owner->invalidate(*dependent->provider, Cause::watchedChange);
    }
    Q_EMIT entry->notifier->changed();
}

void ProviderContainer::addDependency(const std::shared_ptr<ProviderEntry>& dependent,
                                      const std::shared_ptr<ProviderEntry>& dependency) {
    auto has = [](const std::vector<std::weak_ptr<ProviderEntry>>& list, const ProviderEntry* target) {
        return std::any_of(list.begin(), list.end(), [&](const auto& w) { return w.lock().get() == target; });
    };
    if (!has(dependency->dependents, dependent.get())) dependency->dependents.push_back(dependent);
    if (!has(dependent->dependencies, dependency.get())) dependent->dependencies.push_back(dependency);
}

void ProviderContainer::releaseListener(const std::weak_ptr<ProviderEntry>& weak) {
    auto entry = weak.lock();
    if (!entry) return;
    entry->listenerCount = std::max(0, entry->listenerCount - 1);
    if (entry->provider->isAutoDispose()) entry->owner->scheduleDisposalCheck(entry);
}

void ProviderContainer::scheduleDisposalCheck(const std::shared_ptr<ProviderEntry>& entry) {
    if (_destroying || entry->keepAlive) return;
    _pendingDisposals.push_back(entry);
    if (_disposalScheduled) return;
    _disposalScheduled = true;
    // The context object belongs to the container, so destroying the container also cancels the
    // pending shot that captured it.
    QTimer::singleShot(0, _disposalTimerContext.get(), [this] { flushDisposals(); });
}

void ProviderContainer::flushDisposals() {
    // Reset before the loop so that disposals inside it can schedule another pass: dropping an
    // entry may release one it watched, so a chain of three can take three turns.
    _disposalScheduled = false;
    auto pending = std::move(_pendingDisposals);
    _pendingDisposals.clear();
    for (const auto& weak : pending) {
        auto entry = weak.lock();
        if (!entry || entry->keepAlive || entry->watcherCount() > 0) continue;
        if (_entries.count(entry->provider) == 0) continue;
        disposeValue(*entry);
        removeEntry(*entry->provider);
    }
}

void ProviderContainer::removeEntry(const ProviderBase& provider) {
    _entries.erase(&provider);
    std::erase(_creationOrder, &provider);
}

// An entry that was invalidated and not yet rebuilt does not count, and asking builds nothing.
bool ProviderContainer::exists(const ProviderBase& provider) const {
    for (const ProviderContainer* scope = this; scope; scope = scope->_parent) {
        auto found = scope->_entries.find(&provider);
        if (found != scope->_entries.end() && found->second->built) return true;
    }
    return false;
}

}  // namespace quillet
