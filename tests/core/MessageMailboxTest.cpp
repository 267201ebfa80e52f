#include <gtest/gtest.h>

#include "device/core/MessageMailbox.h"
#include "support/MessageLoop.h"

#include <map>
#include <thread>
#include <vector>

using testing_support::pumpFor;
using testing_support::pumpUntil;

namespace
{
struct Numbered : juce::Message
{
    Numbered(int s, int n) : sender(s), number(n) {}
    int sender, number;
};

class Collector : public juce::MessageListener
{
public:
    void handleMessage(const juce::Message& m) override
    {
        ++delivered;
        if (const auto* n = dynamic_cast<const Numbered*>(&m))
            received[n->sender].push_back(n->number);
    }

    static inline int delivered = 0;
    std::map<int, std::vector<int>> received;
};
} // namespace

// Several background threads report to one listener at once, as the online threads and the MIDI
// input thread do; under ThreadSanitizer this also checks that posting shares nothing unguarded.
TEST(MessageMailbox, MessagesFromManyThreadsAllArriveInTheirOrder)
{
    Collector::delivered = 0;
    Collector collector;
    auto mailbox = MessageMailbox::create(collector);
    constexpr int kSenders = 4, kMessages = 200;

    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back(
            [mailbox, s]
            {
                for (int n = 0; n < kMessages; ++n)
                    mailbox->post(new Numbered(s, n));
            });
    for (auto& t : senders)
        t.join();

    ASSERT_TRUE(pumpUntil([] { return Collector::delivered == kSenders * kMessages; }));
    for (int s = 0; s < kSenders; ++s)
    {
        ASSERT_EQ(collector.received[s].size(), (size_t)kMessages);
        for (int n = 0; n < kMessages; ++n)
            EXPECT_EQ(collector.received[s][(size_t)n], n);
    }
}

TEST(MessageMailbox, AClosedMailboxNeverTouchesItsListener)
{
    Collector::delivered = 0;
    auto collector = std::make_unique<Collector>();
    auto mailbox = MessageMailbox::create(*collector);

    // Posted from another thread, still on its way when the listener goes.
    std::thread sender([mailbox] { EXPECT_TRUE(mailbox->post(new Numbered(0, 0))); });
    sender.join();
    mailbox->close();
    collector.reset();

    std::thread late([mailbox] { EXPECT_FALSE(mailbox->post(new Numbered(0, 1))); });
    late.join();
    pumpFor(50);
    EXPECT_EQ(Collector::delivered, 0);
    EXPECT_FALSE(mailbox->isOpen());
}
