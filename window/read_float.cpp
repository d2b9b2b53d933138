#include "window/read_float.h"
