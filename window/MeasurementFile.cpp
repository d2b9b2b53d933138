#include "window/MeasurementFile.h"
