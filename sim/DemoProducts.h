#pragma once
#include "sim/SimulatedProduct.h"

// The products the demo runs against (and that screenshots are taken of): a ZarnMIDI Pro with a
// keyboard, a pad controller behind an external hub and a desk synth, and a TavoMIDI Pro with
// the keyboard.
SimProductConfig demoZarnConfig();
SimProductConfig demoTavoConfig();
