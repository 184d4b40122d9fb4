#include "viewer/FullViewer.h"
