#include "chart/Axis.h"
void Axis::draw() { create_surface(); }
