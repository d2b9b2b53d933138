#pragma once

// The cores this process may run on (its affinity, as taskset sets it), at
// least 1: how many threads a piece of work that keeps every core busy takes.
[[nodiscard]] unsigned usable_cores();
