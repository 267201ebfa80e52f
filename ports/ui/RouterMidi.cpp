/*
 * Sets up the MIDI router tab on a MIDI routing list and resets it to defaults: routing, USB
 * device port records, port reservations, then one optional write of whole blocks.
 */
#include "ports/ui/RouterMidi.h"

#include "ports/ui/UsbPortsReservation.h"

RouterMidi::RouterMidi(PageHost* pageHost)
    : RouterCommon(pageHost, std::make_unique<RouterListMidi>(pageHost))
{
    setName("RouterMidi");
    setComponentID("RouterMidi");
}

void RouterMidi::initDefault(bool writeToDevice, bool allPresets)
{
    // False is passed here and to the reservation panel below, so nothing is sent piecemeal; the
    // single write at the end, if asked for, carries every reset category.
    list->initDefault(false, allPresets);
    link().resetCategoryToDefaults(SettingCategory::UsbDevPorts, allPresets);
    link().resetCategoryToDefaults(SettingCategory::UsbPortReservation, allPresets);
    list->getUsbPortsReservationClass()->initDefault(false);
    if (writeToDevice)
        writeWholeBlocks();
}
