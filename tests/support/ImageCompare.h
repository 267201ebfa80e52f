/*
 * Tells whether two settings images hold the same values. Plain members are compared as raw bytes,
 * and the reservation entries are compared field by field so their padding never counts.
 */
#pragma once
#include "device/core/SnvSettings.h"

#include <cstring>

namespace testing_support
{
// Member by member: the reservation entries have padding that a byte comparison would see.
inline bool sameImage(const SnvSettings& a, const SnvSettings& b)
{
#define QZ_SAME(member) (std::memcmp(&a.member, &b.member, sizeof(a.member)) == 0)
    // A member left out of this chain is not compared at all, so a field added to the image must
    // be added here too.
    bool same = QZ_SAME(presetSetting) && QZ_SAME(userCurves) && QZ_SAME(powerDown) && QZ_SAME(trsType) &&
                QZ_SAME(sync24) && QZ_SAME(router) && QZ_SAME(filterChannels) && QZ_SAME(filterStatus) &&
                QZ_SAME(mapper) && QZ_SAME(presetNames) && QZ_SAME(usbDevPorts) && QZ_SAME(usbProductName);
#undef QZ_SAME
    // Only the word and value of each reservation entry decide equality.
    for (int i = 0; i < SnvCapacity::kUsbReservations; ++i)
        same = same && a.usbPortReservation[i].word == b.usbPortReservation[i].word &&
               a.usbPortReservation[i].value == b.usbPortReservation[i].value;
    return same;
}

} // namespace testing_support
