// Placeholder until the implementation lands.
#include "track/RecordSize.h"
