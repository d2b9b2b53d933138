#pragma once

// SIGINT and SIGTERM as a request to quit the window, like closing it: a
// thread of its own waits for them and puts a quit event into SDL's queue, so
// that the window thread ends the program as usual ("Goodbye!", exit code 0),
// also while the file is still being read.
class QuitSignals {
public:
    // Blocks both signals in the calling thread and in every thread it starts
    // from now on; until watch() they wait. Call before any thread is started.
    static void block();
    // Starts the thread that takes them; SDL must be initialised. It pushes
    // quit events until unwatch(), which must run before SDL is shut down.
    static void watch();
    static void unwatch();
    // Whether one came: then nobody sits at the console to be asked for a key.
    static bool received();
};
