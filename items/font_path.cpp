#include "items/font_path.h"
