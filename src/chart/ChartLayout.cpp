// Placeholder until the implementation lands.
#include "chart/ChartLayout.h"
