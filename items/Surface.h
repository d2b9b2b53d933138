#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <utility>

// The one owner of an SDL surface, or a borrowed view of one that belongs to
// someone else (the screen belongs to SDL and is freed by SDL_Quit).
// Move-only: a surface is freed exactly once, by whoever holds it owned,
// together with pixel memory of its own where it was made over that.
class Surface {
public:
    Surface() = default;
    static Surface owned(SDL_Surface* s) { return Surface(s, true); }
    static Surface borrowed(SDL_Surface* s) { return Surface(s, false); }
    // A w × h surface of 32 bits per pixel, 0x00RRGGBB, black, whose rows lie
    // a little more than w pixels apart: rows exactly 4096 bytes (1024
    // pixels) or another large power of two apart fall into one cache set,
    // and a line drawn down a column then runs many times slower. None when
    // memory is short or a row is longer than SDL can hold (16383 pixels).
    static Surface drawing_area(int w, int h);

    Surface(Surface&& other) noexcept
        : ptr_(std::exchange(other.ptr_, nullptr)), owned_(std::exchange(other.owned_, false)),
          memory_(std::move(other.memory_)) {}
    Surface& operator=(Surface&& other) noexcept {
        if (this != &other) {
            release();
            ptr_ = std::exchange(other.ptr_, nullptr);
            owned_ = std::exchange(other.owned_, false);
            memory_ = std::move(other.memory_);
        }
        return *this;
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() { release(); }

    SDL_Surface* get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    Surface(SDL_Surface* s, bool owned) : ptr_(s), owned_(owned && s != nullptr) {}
    void release() {
        // SDL leaves memory it did not allocate to its owner: freed after.
        if (owned_) SDL_FreeSurface(ptr_);
        memory_.reset();
        ptr_ = nullptr;
        owned_ = false;
    }

    struct Free {
        void operator()(Uint32* p) const { std::free(p); }
    };
    SDL_Surface* ptr_ = nullptr;
    bool owned_ = false;
    std::unique_ptr<Uint32[], Free> memory_; // the pixels of a drawing area
};

// Keeps a surface locked for the span of direct pixel writes, where SDL says
// the surface needs it (software surfaces never do, so this is then free).
class SurfaceLock {
public:
    explicit SurfaceLock(SDL_Surface* s)
        : s_(SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0 ? s : nullptr) {}
    ~SurfaceLock() {
        if (s_) SDL_UnlockSurface(s_);
    }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    SDL_Surface* s_;
};
