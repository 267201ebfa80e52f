#include "device/SysexEncoding.h"
