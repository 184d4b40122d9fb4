// Placeholder until the implementation lands.
#include "export/TextExport.h"
