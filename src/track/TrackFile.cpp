// Placeholder until the implementation lands.
#include "track/TrackFile.h"
