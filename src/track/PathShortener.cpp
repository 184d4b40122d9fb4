// Placeholder until the implementation lands.
#include "track/PathShortener.h"
