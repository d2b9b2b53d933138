#pragma once

// Whether the process is at its limit of open files (ulimit -n), or the
// system at its own: EMFILE or ENFILE when fewer than `wanted` (1 or more)
// descriptors can be had now, else 0. A step that failed for that reason says
// so, whatever the library that failed made of it (fontconfig then names
// another font, X11 "no display"). Opens the descriptors it counts and closes
// them again.
[[nodiscard]] int descriptors_short(int wanted = 4);
