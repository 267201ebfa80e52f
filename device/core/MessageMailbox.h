#pragma once
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Carries messages from any thread to a listener on the message thread, without the sending
// thread ever touching the listener. (MessageListener::postMessage builds a weak reference to the
// listener on the caller's thread; JUCE's weak references are not thread-safe, and a background
// thread cannot know whether the listener still exists.)
//
// The listener's owner makes the mailbox on the message thread and hands shared pointers to the
// threads that report. close(), on the message thread before the listener goes away, makes every
// message still on its way be dropped: a closed mailbox never touches its listener again.
class MessageMailbox : public std::enable_shared_from_this<MessageMailbox>
{
public:
    static std::shared_ptr<MessageMailbox> create(juce::MessageListener& listener)
    {
        return std::shared_ptr<MessageMailbox>(new MessageMailbox(listener));
    }

    // Any thread. Takes ownership of the message; false when it will not be delivered.
    bool post(juce::Message* message)
    {
        const juce::Message::Ptr held(message);
        if (!open.load())
            return false;
        std::weak_ptr<MessageMailbox> self = shared_from_this();
        return juce::MessageManager::callAsync(
            [self, held]
            {
                if (auto box = self.lock(); box != nullptr && box->open.load())
                    box->listener->handleMessage(*held);
            });
    }

    // Message thread only.
    void close() { open.store(false); }
    bool isOpen() const { return open.load(); }

private:
    explicit MessageMailbox(juce::MessageListener& l) : listener(&l) {}

    juce::MessageListener* const listener;
    std::atomic<bool> open{true};
};
