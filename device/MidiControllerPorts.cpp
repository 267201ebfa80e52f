/*
 * Opens, closes and writes to the controller's MIDI input and output ports through portBackend.
 * Opening either port closes the previous one first, and both open calls return 1 on success and
 * -1 when the backend gives no port. The input's acceptedInputIdentifier is set under rxLock
 * before the port starts and cleared under the same lock after it stops.
 */
#include "device/MidiController.h"

int MidiController::OpenMidiIn(int /*index*/, const juce::String& identifier)
{
    CloseMidiIn();
    auto port = portBackend->openInput(identifier, this);
    if (port == nullptr)
        return -1;
    {
        const juce::ScopedLock sl(rxLock);
        // Set before start(), so the identifier is already in place when the port begins
        // delivering messages.
        acceptedInputIdentifier = identifier;
    }
    midiIn = std::move(port);
    midiIn->start();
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
    // Stopped before the identifier is cleared and the port freed, so no delivery runs on a
    // destroyed port.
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
