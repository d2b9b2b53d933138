#pragma once

// Exit handler that keeps the console open until the user has read it: waits
// for one key press where both standard input and output are a terminal, and
// returns at once otherwise, so scripts never hang.
void pause_at_exit();
// Whether pause_at_exit() would wait for a key.
bool pauses_at_exit();
