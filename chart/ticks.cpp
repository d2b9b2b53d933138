#include "chart/ticks.h"
