#include "items/Text.h"

#include <utility>

Text::Text(std::string text) : text(std::move(text)) {}

void Text::draw() {}
