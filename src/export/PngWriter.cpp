// Placeholder until the implementation lands.
#include "export/PngWriter.h"
