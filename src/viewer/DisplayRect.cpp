// Placeholder until the implementation lands.
#include "viewer/DisplayRect.h"
