// Placeholder until the implementation lands.
#include "profile/FieldValue.h"
