#include "core/Observe.h"
#include "platform/fake/Fakes.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace brixol;

TEST(Published, AnnouncesEveryAssignmentBeforeStoringIt)
{
    Published<int> p(1);
    std::vector<std::pair<int, int>> seen; // (announced, held while announced)
    auto sub = p.subscribe([&](const int& v) { seen.emplace_back(v, p.value()); });
    p.assign(2);
    p.assign(2);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));
    sub.reset();
    p.assign(3);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(p.value(), 3);
}

TEST(Published, ASubscriptionOutlivingItsSourceCancelsSafely)
{
    Subscription sub;
    {
        Published<int> p;
        sub = p.subscribe([](const int&) {});
    }
    sub.reset();
}

struct ObserveFixture : ::testing::Test {
    FakeClock clock;
    FakeScheduler scheduler{clock};
    QObject owner;
    Published<bool> source{false};
    std::vector<bool> delivered;
    auto react()
    {
        return [this](bool v) { delivered.push_back(v); };
    }
};

TEST_F(ObserveFixture, LaterWritesSkipTheCurrentValueButNotAFirstWriteEqualToIt)
{
    auto sub = observe(source, Delivery::LaterWrites, scheduler, &owner, react());
    scheduler.runPending();
    EXPECT_TRUE(delivered.empty());

    source.assign(false); // the launch value, written again: reaches the reaction once
    EXPECT_TRUE(delivered.empty()) << "deliveries wait for a later turn";
    scheduler.runPending();
    EXPECT_EQ(delivered, std::vector<bool>{false});

    source.assign(false); // a repeat of the last delivered value
    source.assign(true);
    source.assign(true);
    source.assign(false);
    scheduler.runPending();
    EXPECT_EQ(delivered, (std::vector<bool>{false, true, false}));
}

TEST_F(ObserveFixture, CurrentAndLaterDeliversTheCurrentValueFirst)
{
    source.setSilently(true);
    auto sub = observe(source, Delivery::CurrentAndLater, scheduler, &owner, react());
    source.assign(true); // equal to the delivered current value: dropped
    source.assign(false);
    scheduler.runPending();
    EXPECT_EQ(delivered, (std::vector<bool>{true, false}));
}

TEST_F(ObserveFixture, TheReactionSeesTheStoredValueAndDiesWithItsOwner)
{
    auto owner2 = std::make_unique<QObject>();
    bool heldWhenRun = false;
    auto sub =
        observe(source, Delivery::LaterWrites, scheduler, owner2.get(), [&](bool) { heldWhenRun = source.value(); });
    source.assign(true);
    scheduler.runPending();
    EXPECT_TRUE(heldWhenRun);

    heldWhenRun = false;
    source.assign(false);
    source.assign(true);
    owner2.reset();
    scheduler.runPending();
    EXPECT_FALSE(heldWhenRun) << "a reaction must not run once its owner is gone";
}
