/*
 * Exercises a container that builds values from provider descriptions on demand, caches them, and
 * rebuilds them when they are invalidated or when something they watch changes. The providers at
 * namespace scope are shared between tests, but each test makes its own container, so cached
 * values do not carry over; the build and disposal counters would, and the fixture resets them.
 * Asynchronous loads wait on delay(), which moves on when a test advances the fixture's FakeClock.
 * Results are checked by direct reads, through listeners or by awaiting future().
 */
#include "platform/state/provider_container.h"

#include "platform/clock/clock.h"
#include "platform/clock/fake_clock.h"

#include <QCoreApplication>

#include <functional>

#include <gtest/gtest.h>

namespace quillet {
namespace {

struct Counter {
    int id;
};

// Raised by the builders and dispose callbacks below and reset in SetUp, so that a test can state
// exact numbers. Counter ids are taken from builds, so an id also tells which build produced the
// object.
int builds = 0;
int disposals = 0;

const Provider<Counter> counterProvider{[](Ref& ref) {
    ref.onDispose([] { ++disposals; });
    return std::make_shared<Counter>(Counter{++builds});
}};

const AutoDisposeProvider<Counter> shortLivedProvider{[](Ref& ref) {
    ref.onDispose([] { ++disposals; });
    return std::make_shared<Counter>(Counter{++builds});
}};

const StateProvider<int> versionProvider{0};

// ref.watch reads the value and also records the dependency, so a change of versionProvider makes
// this provider recompute.
const ValueProvider<int> doubledProvider{[](Ref& ref) { return ref.watch(versionProvider) * 2; }};

// labelFamily(1) names the value for key 1 alone, while labelFamily without a key stands for the
// whole family, as in the invalidation test.
const ValueFamilyProvider<QString, int> labelFamily{[](Ref&, const int& key) {
    ++builds;
    return QStringLiteral("label %1").arg(key);
}};

class ProviderContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        builds = 0;
        disposals = 0;
    }
    // As a fixture member the clock exists before the test body starts any delay() and outlives
    // the containers made there.
    FakeClock clock;
};

TEST_F(ProviderContainerTest, BuildsOnceOnFirstReadAndDisposesWithTheContainer) {
    {
        // The scope destroys the container before the disposal count is read.
        ProviderContainer container;
        EXPECT_FALSE(container.exists(counterProvider));
        auto first = container.read(counterProvider);
        auto second = container.read(counterProvider);
        // Equal pointers show that the second read gave the cached object and not an equal copy.
        EXPECT_EQ(first.get(), second.get());
        EXPECT_EQ(builds, 1);
    }
    EXPECT_EQ(disposals, 1);
}

TEST_F(ProviderContainerTest, FamilyKeysAreSeparateAndInvalidatedTogether) {
    ProviderContainer container;
    EXPECT_EQ(container.read(labelFamily(1)), QStringLiteral("label 1"));
    EXPECT_EQ(container.read(labelFamily(2)), QStringLiteral("label 2"));
    EXPECT_EQ(container.read(labelFamily(1)), QStringLiteral("label 1"));
    // The repeated read of key 1 came from the cache, so three reads made two builds.
    EXPECT_EQ(builds, 2);
    container.invalidate(labelFamily);
    container.read(labelFamily(1));
    container.read(labelFamily(2));
    // Invalidating the family dropped both keys, so each is built once more: 2 + 2 = 4.
    EXPECT_EQ(builds, 4);
}

TEST_F(ProviderContainerTest, AutoDisposeReleasesWhenTheLastListenerGoesAndRebuildsLater) {
    ProviderContainer container;
    QObject screen;
    auto subscription = container.listen(shortLivedProvider, &screen, [](const std::shared_ptr<Counter>&) {});
    // Runs due releases now instead of on a later turn of the event loop. A provider with a
    // listener must survive this.
    container.flushDisposals();
    EXPECT_TRUE(container.exists(shortLivedProvider));
    EXPECT_EQ(disposals, 0);

    subscription.cancel();
    container.flushDisposals();
    EXPECT_FALSE(container.exists(shortLivedProvider));
    EXPECT_EQ(disposals, 1);

    // The first build had id 1, so id 2 shows that the released value was built afresh and not
    // brought back.
    EXPECT_EQ(container.read(shortLivedProvider)->id, 2);
    QCoreApplication::processEvents();  // a bare read is released on the next turn of the event loop
    EXPECT_FALSE(container.exists(shortLivedProvider));
}

TEST_F(ProviderContainerTest, ListenerEndsWithItsContext) {
    ProviderContainer container;
    int seen = 0;
    {
        QObject screen;
        // The returned subscription is not kept, yet the listener still runs, so dropping it does
        // not cancel. What ends the listening is the destruction of screen, its context, at the
        // end of this scope.
        container.listen(versionProvider, &screen, [&](const int& v) { seen = v; });
        container.setState(versionProvider, 1);
        EXPECT_EQ(seen, 1);
    }
    container.setState(versionProvider, 2);
    EXPECT_EQ(seen, 1);
}

TEST_F(ProviderContainerTest, WatchersRecomputeWhenTheirDependencyChanges) {
    ProviderContainer container;
    QObject screen;
    QList<int> seen;
    container.listen(doubledProvider, &screen, [&](const int& v) { seen << v; });
    container.setState(versionProvider, 1);
    container.setState(versionProvider, 5);
    // The initial value 0 is not reported on listening; only the results of the two changes are, 1
    // * 2 and 5 * 2.
    EXPECT_EQ(seen, (QList<int>{2, 10}));
    EXPECT_EQ(container.read(doubledProvider), 10);
}

const DistinctValueProvider<int> parityProvider{[](Ref& ref) { return ref.watch(versionProvider) % 2; }};

const ValueProvider<QString> parityTextProvider{[](Ref& ref) {
    ++builds;
    return QStringLiteral("parity %1").arg(ref.watch(parityProvider));
}};

// A distinct value that rebuilds to an equal value leaves its dependents
// and listeners alone; another value reaches both, and its next rebuilds
// compare with it.
TEST_F(ProviderContainerTest, ADistinctValueTellsItsWatchersOnlyOfAnotherValue) {
    ProviderContainer container;
    QObject screen;
    QList<int> parities;
    QStringList texts;
    container.listen(parityProvider, &screen, [&](const int& v) { parities << v; });
    container.listen(parityTextProvider, &screen, [&](const QString& v) { texts << v; });
    // Listening has already built the text once, for version 0 and parity 0.
    EXPECT_EQ(builds, 1);
    // The parities come out as 0, 0, 1, 1, 0. Starting from 0, only versions 5 and 8 change the
    // value, so the listeners hear of two changes and the text is built 1 + 2 = 3 times.
    for (const int version : {2, 4, 5, 7, 8}) container.setState(versionProvider, version);
    EXPECT_EQ(parities, (QList<int>{1, 0}));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("parity 1"), QStringLiteral("parity 0")}));
    EXPECT_EQ(builds, 3);
    EXPECT_EQ(container.read(parityTextProvider), QStringLiteral("parity 0"));
}

TEST_F(ProviderContainerTest, InvalidateRebuildsAndAsyncValueKeepsThePreviousValueWhileLoading) {
    // Static, so the builder can use it without a capture. It is cleared by hand because a static
    // keeps its value when the test is repeated in one process.
    static int load = 0;
    load = 0;
    const FutureProvider<int> slowProvider{[](Ref&) -> QCoro::Task<int> {
        const int mine = ++load;
        co_await delay(100);
        co_return mine * 10;
    }};
    ProviderContainer container;
    EXPECT_TRUE(container.read(slowProvider).isFirstLoad());
    clock.advance(100);
    EXPECT_EQ(*container.read(slowProvider), 10);

    container.invalidate(slowProvider);
    // While load 2 waits, the result of load 1 stays readable beside the loading flag.
    const auto reloading = container.read(slowProvider);
    EXPECT_TRUE(reloading.isLoading);
    EXPECT_EQ(reloading.value, 10);
    clock.advance(100);
    EXPECT_EQ(*container.read(slowProvider), 20);
    EXPECT_FALSE(container.read(slowProvider).isLoading);
}

// A reader tells its own invalidation (a retry: keep showing the value) from
// a change of something it watches (the value may be another account's).
TEST_F(ProviderContainerTest, AReloadSaysWhetherItsOwnInvalidationOrAWatchedChangeCausedIt) {
    static const StateProvider<int> accountProvider{0};
    const FutureProvider<int> provider{[](Ref& ref) -> QCoro::Task<int> {
        const int account = ref.watch(accountProvider);
        co_await delay(100);
        co_return account;
    }};
    ProviderContainer container;
    QObject screen;
    container.listen(provider, &screen, [](const AsyncValue<int>&) {});
    clock.advance(100);
    ASSERT_EQ(*container.read(provider), 0);

    // Each case starts from a settled value, causes a reload and lets it settle again, so the
    // cases can share one container and run in sequence.
    struct Case {
        const char* what;
        std::function<void()> cause;
        bool isReloading;
    };
    // In the last case the plain invalidation comes second, but it must not hide the watched
    // change before it: the value still shown may belong to the previous account.
    const Case cases[] = {
        {"invalidated", [&] { container.invalidate(provider); }, false},
        {"a watched value changed", [&] { container.updateState(accountProvider, [](int a) { return a + 1; }); }, true},
        {"an outside change it follows", [&] { container.invalidate(provider, ProviderContainer::Cause::watchedChange); }, true},
        {"a watched change, then invalidated before it settled",
         [&] {
             container.updateState(accountProvider, [](int a) { return a + 1; });
             container.invalidate(provider);
         },
         true},
    };
    for (const Case& c : cases) {
        c.cause();
        const AsyncValue<int> reloading = container.read(provider);
        EXPECT_TRUE(reloading.isLoading) << c.what;
        EXPECT_TRUE(reloading.hasValue()) << c.what;
        EXPECT_EQ(reloading.isReloading, c.isReloading) << c.what;
        // With a value present, the two flags divide a reload between them: isRefreshing() for the
        // provider's own invalidation, isReloading for a watched change.
        EXPECT_EQ(reloading.isRefreshing(), !c.isReloading) << c.what;
        clock.advance(100);
        EXPECT_FALSE(container.read(provider).isReloading) << c.what;
        EXPECT_FALSE(container.read(provider).isLoading) << c.what;
    }
}

TEST_F(ProviderContainerTest, ASupersededResultIsDroppedAndAnErrorKeepsTheLastValue) {
    static int load = 0;
    load = 0;
    const FutureProvider<int> provider{[](Ref&) -> QCoro::Task<int> {
        // The number is taken before the wait, so each load keeps its own even when a later load
        // starts in the meantime.
        const int mine = ++load;
        co_await delay(mine == 2 ? 300 : 100);  // the second load is slower than the third
        if (mine == 4) throw std::runtime_error("offline");
        co_return mine;
    }};
    ProviderContainer container;
    QObject screen;
    QList<int> seen;
    container.listen(provider, &screen, [&](const AsyncValue<int>& v) {
        // Loading states carry the previous value as well; without this filter that value would be
        // recorded again.
        if (!v.isLoading && v.hasValue()) seen << *v;
    });
    clock.advance(100);
    container.invalidate(provider);  // load 2, slow
    clock.advance(10);
    container.invalidate(provider);  // load 3 supersedes it
    // Load 2 needs 300 from its start and load 3 only 100, so both would have ended within this
    // step. If the late result were not dropped, seen would end as 1, 3, 2.
    clock.advance(400);
    EXPECT_EQ(seen, (QList<int>{1, 3}));

    container.invalidate(provider);  // load 4 fails
    clock.advance(100);
    const auto failed = container.read(provider);
    EXPECT_TRUE(failed.hasError());
    // The error stands beside the value of load 3 instead of replacing it.
    EXPECT_EQ(failed.value, 3);
}

TEST_F(ProviderContainerTest, FutureAwaitsTheSettledValue) {
    const FutureProvider<int> provider{[](Ref&) -> QCoro::Task<int> {
        co_await delay(50);
        co_return 42;
    }};
    ProviderContainer container;
    std::optional<int> got;
    // The locals are passed as parameters because a coroutine keeps its parameters in its frame,
    // while captures live in the lambda object, a temporary that is gone after this statement. The
    // references stay valid because the locals live until the end of the test.
    fireAndForget([](ProviderContainer& c, const FutureProvider<int>& p, std::optional<int>& out) -> QCoro::Task<> {
        out = co_await c.future(p);
    }(container, provider, got));
    EXPECT_FALSE(got);
    clock.advance(50);
    EXPECT_EQ(got, 42);
}

// Two changes in one turn post two resumptions, and Qt delivers the second
// even after the first disconnected: the waiter must still resume once.
TEST_F(ProviderContainerTest, AFutureResumesOnceWhenTwoChangesComeInOneTurn) {
    static int load = 0;
    load = 0;
    const FutureProvider<int> provider{[](Ref&) -> QCoro::Task<int> {
        const int mine = ++load;
        // Only the first load suspends. The second finishes as soon as it is started, which lets
        // both changes come before the event loop turns.
        if (mine == 1) co_await delay(50);
        co_return mine;
    }};
    ProviderContainer container;
    QObject screen;
    container.listen(provider, &screen, [](const AsyncValue<int>&) {});
    std::optional<int> got;
    int resumed = 0;
    fireAndForget([](ProviderContainer& c, const FutureProvider<int>& p, std::optional<int>& out, int& count) -> QCoro::Task<> {
        out = co_await c.future(p);
        ++count;
    }(container, provider, got, resumed));
    clock.advance(50);               // the first load settles
    container.invalidate(provider);  // and the second at once, before the waiter ran
    // Several turns give a second posted resumption time to arrive; it would raise the count to 2.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(resumed, 1);
    // Which of the two values the waiter gets is left open; the rule under test is that it resumes
    // once.
    EXPECT_TRUE(got == 1 || got == 2);
}

TEST_F(ProviderContainerTest, AFutureOverriddenWithAValueGivesItOnEveryLoad) {
    const FutureProvider<QString> provider{[](Ref&) -> QCoro::Task<QString> { co_return QString(); }};
    ProviderContainer container({provider.overrideWithValue(QStringLiteral("salary"))});
    // The overriding value is there on the first read, with no step of the clock.
    EXPECT_EQ(container.read(provider).valueOr(QString()), QStringLiteral("salary"));
    // The load after an invalidation must use the override again and not the provider's own
    // coroutine.
    container.invalidate(provider);
    EXPECT_EQ(container.read(provider).valueOr(QString()), QStringLiteral("salary"));
}

TEST_F(ProviderContainerTest, RootAndChildScopeOverrides) {
    ProviderContainer root({counterProvider.overrideWithValue(std::make_shared<Counter>(Counter{100}))});
    EXPECT_EQ(root.read(counterProvider)->id, 100);

    ProviderContainer page({shortLivedProvider.overrideWith([](Ref&) { return std::make_shared<Counter>(Counter{7}); })},
                           &root);
    EXPECT_EQ(page.read(shortLivedProvider)->id, 7);
    EXPECT_EQ(page.read(counterProvider)->id, 100);  // falls back to the root
    // The object built for the page belongs to the page; reading it there must not create one in
    // the root.
    EXPECT_FALSE(root.exists(shortLivedProvider));

    ProviderContainer otherPage({labelFamily.overrideWith([](Ref&, const int& key) { return QString::number(-key); })},
                                &root);
    // An override of the family covers its keys and receives the key, so 3 gives -3 here while the
    // root keeps using the original builder.
    EXPECT_EQ(otherPage.read(labelFamily(3)), QStringLiteral("-3"));
    EXPECT_EQ(root.read(labelFamily(3)), QStringLiteral("label 3"));
}

}  // namespace
}  // namespace quillet
