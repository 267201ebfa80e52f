#include <gtest/gtest.h>

#include "device/core/DelayedCalls.h"
#include "support/MessageLoop.h"

using namespace testing_support;

TEST(DelayedCalls, CallsRunOnceAndThoseOfAnOwnerGoneNeverRun)
{
    std::vector<int> ran;
    auto calls = std::make_unique<DelayedCalls>();
    calls->call(1, [&] { ran.push_back(1); });
    // A call may ask for another one, and may destroy its owner (the list it sits in) as it runs.
    calls->call(1,
                [&]
                {
                    ran.push_back(2);
                    calls->call(1,
                                [&]
                                {
                                    ran.push_back(3);
                                    calls.reset();
                                });
                });
    ASSERT_TRUE(pumpUntil([&] { return calls == nullptr; }));
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3}));

    // Pending calls are cancelled and freed with their owner.
    bool late = false;
    {
        DelayedCalls owner;
        owner.call(1, [&] { late = true; });
        owner.call(60000, [&] { late = true; });
        EXPECT_EQ(owner.getNumPending(), 2);
    }
    pumpFor(50);
    EXPECT_FALSE(late);
}
