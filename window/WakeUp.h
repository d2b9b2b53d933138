#pragma once

// A descriptor that other threads make readable to wake the window's loop
// from its poll: an eventfd, or a pipe where eventfd fails. wake() may be
// called from any thread, also while the loop reads the descriptor empty;
// wakes that come before take() are one. Neither copied nor moved: the
// threads that wake hold it by reference.
class WakeUp {
public:
    WakeUp();
    ~WakeUp();
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;

    // Readable from a wake() until the next take(); -1 when the system gave
    // no descriptor at all (then the loop must not sleep long).
    int fd() const { return read_end; }
    // Makes fd() readable; false when there is no descriptor to do it with.
    // Thread-safe; allocates nothing and never blocks.
    bool wake() const;
    // Reads fd() empty; whether a wake came since the last take().
    bool take() const;

private:
    int read_end = -1;
    int write_end = -1; // read_end itself for an eventfd
};
