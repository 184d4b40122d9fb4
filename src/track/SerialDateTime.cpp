// Placeholder until the implementation lands.
#include "track/SerialDateTime.h"
