#pragma once

#include "data/MeasurementFile.h"

#include <string>

// The reading rules of a measurement file carried out with a float stream in
// the classic locale: the header runs to the first line feed, then numbers are
// extracted three at a time until an extraction fails or the text ends. Slow
// and plain, to check the fast reader against.
Measurement stream_reference(const std::string& text);

// Printable form of a text for failure messages: bytes outside printable
// ASCII as \xNN.
std::string shown(const std::string& text);
