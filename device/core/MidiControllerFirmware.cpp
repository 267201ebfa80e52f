/*
 * Runs a firmware upgrade as a state machine in fwUpgradeState: 0 start, 1 erase, 2 set address, 3
 * program a row or finish. startContinueFwUpgrade sends the command for the current state. Each
 * answer, handled in parseFirmwareAnswer, moves the state on and calls it again, so only one
 * command is outstanding at a time. fwAddress walks from fwAppStart in row steps until fwSize
 * bytes are covered. endFwUpgradeWithError stops the timer and the pause and returns the machine
 * to state 0.
 */
#include "device/core/MidiController.h"
#include "firmware/core/FirmwareUpgradeSteps.h"

int MidiController::getRowFromFw(uint32_t address, uint32_t* words) const
{
    return FirmwareUpgradeSteps::rowWords(firmware, fwAddress, address, words);
}

bool MidiController::increaseFwAddress()
{
    fwAddress += FirmwareUpgradeSteps::kRowBytes;
    // Returns true once every row is sent. For example, with start 0x1000, size 0x400 and rows of
    // 0x100 bytes, the fourth row leaves fwAddress at 0x1400, and 0x400 >= 0x400 ends it.
    return (int64_t)fwAddress - (int64_t)fwAppStart >= (int64_t)fwSize;
}

void MidiController::startContinueFwUpgrade()
{
    using namespace FirmwareUpgradeSteps;
    switch (fwUpgradeState)
    {
    case 0:
        postMessageExternal(Status, "Starting Fw upgrade (SYSX_CMD_ICSP_START)");
        if (mainComponent != nullptr)
            mainComponent->fwUpgradeProgress(0, rowCount(fwSize));
        // The delayed send checks the state again, so a pause that outlives an ended or advanced
        // upgrade sends nothing.
        fwPause.schedule(fwStartPauseMs,
                         [this]
                         {
                             if (fwUpgradeState == 0 &&
                                 prepareMidiSysexWithCommandId(Firmware, FirmwareKind::Start) == Result::Ok)
                                 sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
                         });
        break;
    case 1:
        postMessageExternal(Status, "Erasing device... Please wait");
        fwPause.schedule(fwErasePauseMs,
                         [this]
                         {
                             if (fwUpgradeState == 1 &&
                                 prepareMidiSysexWithCommandId(Firmware, FirmwareKind::Erase) == Result::Ok)
                                 sendMidiDataWithTimeOutAsync(kEraseTimeoutSeconds);
                         });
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
        uint32_t row[kRowWords];
        // A full row means there is more to program. A shorter read means the image is exhausted,
        // so the finish command goes out instead.
        if (getRowFromFw(fwAddress, row) == kRowWords)
        {
            postMessageExternal(Status, programmingText(fwAddress, percentAt(fwAddress, fwAppStart, fwSize)));
            if (mainComponent != nullptr)
                mainComponent->fwUpgradeProgress(rowsBefore(fwAddress, fwAppStart), rowCount(fwSize));
            if (prepareMidiSysexWithCommandId(Firmware, FirmwareKind::ProgramRow, row, kRowWords) ==
                Result::Ok)
                sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
        }
        else
        {
            postMessageExternal(Status, "Finishing upgrade (SYSX_CMD_ICSP_FINISH_SUCCESS)");
            if (mainComponent != nullptr)
                mainComponent->fwUpgradeProgress(rowCount(fwSize), rowCount(fwSize));
            if (prepareMidiSysexWithCommandId(Firmware, FirmwareKind::Finish) == Result::Ok)
                sendMidiDataWithTimeOutAsync(defaultTimeoutSeconds);
        }
        break;
    }
    default:
        break;
    }
}

void MidiController::endFwUpgradeWithError(int code)
{
    // The awaited answer, timer and pause are cleared first, so a late answer or a scheduled pause
    // cannot start a step again.
    waitingAnswer = 0;
    stopTimer();
    fwPause.cancel();
    resetListOfSettingsAndInputsToReadWrite();
    fwUpgradeState = 0;
    if (mainComponent != nullptr)
        mainComponent->finishFwUpgrade(code);
}

void MidiController::restartMidiDeviceInBootloaderMode()
{
    bootloaderRestartPending = true;
    postMessageExternal(Status, "Restarting in Bootloader mode...");
    if (prepareMidiSysexWithCommandId(System, SystemKind::RestartBootloader) != Result::Ok)
        return;
    // The command is sent with a zero time-out. The device rescan is started by
    // bootloaderRestartWaitMs, not by an answer.
    sendMidiDataWithTimeOutAsync(0.0f);
    callAfterDelay(bootloaderRestartWaitMs,
                   [this]
                   {
                       if (mainComponent != nullptr)
                           mainComponent->restartScanningDevices();
                   });
}
