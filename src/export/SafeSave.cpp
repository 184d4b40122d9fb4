// Placeholder until the implementation lands.
#include "export/SafeSave.h"
