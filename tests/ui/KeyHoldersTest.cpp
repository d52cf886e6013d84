#include "ui/KeyHolders.h"
#include "platform/WindowStack.h"
#include "ui/Panels.h"

#include <gtest/gtest.h>

using namespace brixol;

namespace {

// X's keyboard grab as a record: which window holds it, and every request in order.
struct FakeGrab {
    QWindow* holder = nullptr;
    std::vector<std::pair<QWindow*, bool>> calls;
    QWindow* refuse = nullptr; // another client holds the keyboard while this asks

    KeyHolders::Grab grab()
    {
        return [this](QWindow& w, bool on) {
            calls.push_back({&w, on});
            if (!on) {
                holder = nullptr;
                return true;
            }
            if (&w == refuse)
                return false;
            holder = &w;
            return true;
        };
    }
};

struct KeyHoldersTest : ::testing::Test {
    void SetUp() override { KeyHolders::shared().setGrab(x.grab()); }
    void TearDown() override { KeyHolders::shared().setGrab({}); }

    FakeGrab x;
    std::vector<QWindow*> raised;
    WindowStack stack{[this](QWindow* w) { raised.push_back(w); }};
};

} // namespace

TEST_F(KeyHoldersTest, TheKeyboardGoesBackToTheLastHolderStillOpen)
{
    KeyPanel hub(stack);
    KeyPanel box(stack);
    hub.orderFront();
    ASSERT_TRUE(hub.makeKey());
    box.orderFront();
    ASSERT_TRUE(box.makeKey());
    EXPECT_EQ(x.holder, &box);
    EXPECT_FALSE(hub.isKey());

    box.orderOut();
    EXPECT_EQ(x.holder, &hub) << "closing the box must not leave the hub deaf";
    EXPECT_TRUE(hub.isKey());

    hub.orderOut();
    EXPECT_EQ(x.holder, nullptr);
    EXPECT_EQ(x.calls.back(), (std::pair<QWindow*, bool>{&hub, false}));
    EXPECT_EQ(KeyHolders::shared().current(), nullptr);
}

TEST_F(KeyHoldersTest, ResigningLetsGoAtOnceWhileThePanelStaysOnScreen)
{
    KeyPanel hub(stack);
    hub.orderFront();
    ASSERT_TRUE(hub.makeKey());
    hub.resignKey();
    EXPECT_TRUE(hub.isVisible());
    EXPECT_FALSE(hub.isKey());
    EXPECT_EQ(x.holder, nullptr) << "a synthetic Ctrl+C sent now must reach the other program";
    const std::size_t calls = x.calls.size();
    hub.orderOut();
    EXPECT_EQ(x.calls.size(), calls) << "nothing more to release";
}

TEST_F(KeyHoldersTest, AnOlderHolderLeavingKeepsTheGrabWhereItIs)
{
    KeyPanel hub(stack);
    QWindow overlay;
    overlay.show();
    hub.orderFront();
    ASSERT_TRUE(KeyHolders::shared().take(overlay));
    ASSERT_TRUE(hub.makeKey());
    x.calls.clear();
    KeyHolders::shared().resign(overlay); // drawing mode ends under the open hub
    EXPECT_TRUE(x.calls.empty());
    EXPECT_TRUE(hub.isKey());
    EXPECT_FALSE(KeyHolders::shared().contains(overlay));
    hub.orderOut();
    EXPECT_EQ(x.holder, nullptr) << "the overlay that left is not given the keyboard back";
}

TEST_F(KeyHoldersTest, ARefusedOrHiddenHolderIsPassedOver)
{
    KeyPanel hidden(stack);
    EXPECT_FALSE(hidden.makeKey()) << "a hidden panel cannot take the keyboard";
    EXPECT_TRUE(x.calls.empty());

    KeyPanel first(stack);
    KeyPanel second(stack);
    KeyPanel third(stack);
    for (KeyPanel* p : {&first, &second, &third}) {
        p->orderFront();
        ASSERT_TRUE(p->makeKey());
    }
    x.refuse = &third;
    KeyPanel fourth(stack);
    fourth.orderFront();
    x.refuse = &fourth;
    EXPECT_FALSE(fourth.makeKey());
    EXPECT_TRUE(third.isKey()) << "a refused grab leaves it where it was";
    x.refuse = &second;
    third.orderOut();
    EXPECT_TRUE(first.isKey()) << "the second could not take it back, so the first has it";
    EXPECT_FALSE(KeyHolders::shared().contains(second));
    first.orderOut();
    second.orderOut();
    fourth.orderOut();
    EXPECT_EQ(KeyHolders::shared().current(), nullptr);
}

TEST_F(KeyHoldersTest, ADestroyedHolderIsForgotten)
{
    auto box = std::make_unique<KeyPanel>(stack);
    KeyPanel hub(stack);
    hub.orderFront();
    ASSERT_TRUE(hub.makeKey());
    box->orderFront();
    ASSERT_TRUE(box->makeKey());
    box.reset();
    EXPECT_TRUE(hub.isKey());
    hub.orderOut();
}
