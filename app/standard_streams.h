#pragma once

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, as
// the program starts: a file it opens later would otherwise take the lowest
// free descriptor and be read as standard input (a closed input then reads
// as empty) or written to as its output.
void open_closed_standard_streams();
