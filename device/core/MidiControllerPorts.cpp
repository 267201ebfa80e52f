#include "device/core/MidiController.h"

int MidiController::OpenMidiIn(int /*index*/, const juce::String& identifier)
{
    // The new input starts before the old one stops: JUCE's ALSA input thread ends when its last
    // input stops and is not started again for an input opened straight after, so a re-open (the
    // start of a firmware upgrade, Connect) would receive nothing. Nothing is taken meanwhile.
    {
        const juce::ScopedLock sl(rxLock);
        acceptedInputIdentifier = {};
    }
    auto port = portBackend->openInput(identifier, this);
    if (port != nullptr)
        port->start();
    CloseMidiIn();
    if (port == nullptr)
        return -1;
    midiIn = std::move(port);
    {
        const juce::ScopedLock sl(rxLock);
        acceptedInputIdentifier = identifier;
    }
    return 1;
}

int MidiController::OpenMidiOut(int /*index*/, const juce::String& identifier)
{
    CloseMidiOut();
    midiOut = portBackend->openOutput(identifier);
    return midiOut != nullptr ? 1 : -1;
}

void MidiController::CloseMidiIn()
{
    if (midiIn == nullptr)
        return;
    midiIn->stop();
    {
        const juce::ScopedLock sl(rxLock);
        acceptedInputIdentifier = {};
    }
    midiIn.reset();
}

void MidiController::CloseMidiOut()
{
    if (midiOut == nullptr)
        return;
    midiOut->clearAllPendingMessages();
    midiOut.reset();
}

void MidiController::sendMessageNow(const juce::MidiMessage& message)
{
    if (midiOut != nullptr)
        midiOut->sendMessageNow(message);
}
