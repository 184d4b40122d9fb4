// Placeholder until the implementation lands.
#include "track/TimeZones.h"
