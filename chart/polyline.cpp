#include "chart/polyline.h"
