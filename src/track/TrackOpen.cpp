// Placeholder until the implementation lands.
#include "track/TrackOpen.h"
