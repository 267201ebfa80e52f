#include "device/MidiController.h"
