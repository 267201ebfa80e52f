/*
 * Codes and a text-carrying juce::Message that the device link posts so it is handled in
 * handleMessage on the message thread.
 */
#pragma once
#include <juce_events/juce_events.h>

// Messages to the device link (MidiController::handleMessage).
enum AsyncMessageCode
{
    AlertInfo = 0,
    SysexReceived = 1,
    Status = 2,
    DeviceInfo = 3,
    AlertWarningOnce = 5,
};

class AsyncMessage : public juce::Message
{
public:
    AsyncMessage(int c, const juce::String& t) : text(t), code(c) {}
    juce::String text;
    int code;
};
