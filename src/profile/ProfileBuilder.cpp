// Placeholder until the implementation lands.
#include "profile/ProfileBuilder.h"
