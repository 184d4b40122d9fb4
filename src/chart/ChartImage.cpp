// Placeholder until the implementation lands.
#include "chart/ChartImage.h"
