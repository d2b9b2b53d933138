#pragma once

// Ends the process with exit code `code` at once, without giving its memory
// back on the way: a keeper process that shares the memory, holds nothing
// else (no descriptor, no signal) and is killed as the program ends gives it
// back after the program has ended. Unmapping gigabytes of pictures takes
// the kernel some 0.1 to 0.2 ms a MiB, and a process is not seen to end
// before its last user of the memory has unmapped it.
//
// Nothing is flushed or destroyed: the caller has said its last word,
// flushed the console, and joined every thread that writes anything. Returns
// only where no keeper can be started (a leak checker or sanitizer's run,
// or a system that refuses), for the caller to end the usual way.
void end_at_once(int code);
