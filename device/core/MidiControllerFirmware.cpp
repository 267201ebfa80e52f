#include "device/core/MidiController.h"

int MidiController::getRowFromFw(uint32_t address, uint32_t* words) const
{
    if (address < fwAppStart || address >= fwAppEnd ||
        (int64_t)fwAddress - (int64_t)fwAppStart >= (int64_t)fwSize)
        return 0;
    const int64_t o = (int64_t)address - (int64_t)fwAppStart;
    for (int i = 0; i < 64; ++i)
    {
        const int64_t at = o + 4 * i;
        if (at < fwAppSize && at + 3 < (int64_t)fwImage.size())
            words[i] = (uint32_t)fwImage[(size_t)at] | ((uint32_t)fwImage[(size_t)at + 1] << 8) |
                       ((uint32_t)fwImage[(size_t)at + 2] << 16) | ((uint32_t)fwImage[(size_t)at + 3] << 24);
        else
            words[i] = 0xFFFFFFFF;
    }
    return 64;
}

bool MidiController::increaseFwAddress()
{
    fwAddress += 256;
    return (int64_t)fwAddress - (int64_t)fwAppStart >= (int64_t)fwSize;
}

void MidiController::startContinueFwUpgrade()
{
    switch (fwUpgradeState)
    {
    case 0:
        postMessageExternal(Status, "Starting Fw upgrade (SYSX_CMD_ICSP_START)");
        if (prepareMidiSysexWithCommandId(Firmware, FirmwareKind::Start) == Result::Ok)
            sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
        break;
    case 1:
        postMessageExternal(Status, "Erasing device... Please wait");
        if (prepareMidiSysexWithCommandId(Firmware, FirmwareKind::Erase) == Result::Ok)
            sendMidiDataWithTimeOutAsync(12.0f);
        break;
    case 2:
    {
        const uint32_t address = fwAddress;
        if (prepareMidiSysexWithCommandId(Firmware, FirmwareKind::SetAddress, &address, 1) == Result::Ok)
            sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
        break;
    }
    case 3:
    {
        uint32_t row[64];
        if (getRowFromFw(fwAddress, row) == 64)
        {
            const int64_t percent =
                fwSize > 0 ? ((int64_t)fwAddress - (int64_t)fwAppStart) * 100 / fwSize : 0;
            postMessageExternal(Status, "Programming Flash at address " +
                                            juce::String::toHexString((juce::int64)fwAddress) + " (" +
                                            juce::String(percent) + " %)");
            if (prepareMidiSysexWithCommandId(Firmware, FirmwareKind::ProgramRow, row, 64) == Result::Ok)
                sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
        }
        else
        {
            postMessageExternal(Status, "Finishing upgrade (SYSX_CMD_ICSP_FINISH_SUCCESS)");
            if (prepareMidiSysexWithCommandId(Firmware, FirmwareKind::Finish) == Result::Ok)
                sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
        }
        break;
    }
    default:
        break;
    }
}

void MidiController::restartMidiDeviceInBootloaderMode()
{
    bootloaderRestartPending = true;
    postMessageExternal(Status, "Restarting in Bootloader mode...");
    if (prepareMidiSysexWithCommandId(System, SystemKind::RestartBootloader) != Result::Ok)
        return;
    sendMidiDataWithTimeOutAsync(0.0f);
    callAfterDelay(2000,
                   [this]
                   {
                       if (mainComponent != nullptr)
                           mainComponent->restartScanningDevices();
                   });
}
