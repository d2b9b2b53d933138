#pragma once

// The file descriptor of SDL's connection to the X display, readable when
// input comes, for a wait that input ends at once; -1 where the video driver
// is not X11's or does not say. Apart from Screen, whose name Xlib's headers
// take for a type of their own.
[[nodiscard]] int display_connection_fd();
