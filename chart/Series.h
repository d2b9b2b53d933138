#pragma once

// The chart's two graphs: a shows the first channel, b the second.
enum class Series { a, b };
