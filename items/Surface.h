#pragma once

#include <SDL.h>

#include <utility>

// The one owner of an SDL surface, or a borrowed view of one that belongs to
// someone else (the screen belongs to SDL and is freed by SDL_Quit).
// Move-only: a surface is freed exactly once, by whoever holds it owned.
class Surface {
public:
    Surface() = default;
    static Surface owned(SDL_Surface* s) { return Surface(s, true); }
    static Surface borrowed(SDL_Surface* s) { return Surface(s, false); }

    Surface(Surface&& other) noexcept
        : ptr_(std::exchange(other.ptr_, nullptr)), owned_(std::exchange(other.owned_, false)) {}
    Surface& operator=(Surface&& other) noexcept {
        if (this != &other) {
            release();
            ptr_ = std::exchange(other.ptr_, nullptr);
            owned_ = std::exchange(other.owned_, false);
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
        if (owned_) SDL_FreeSurface(ptr_);
        ptr_ = nullptr;
        owned_ = false;
    }

    SDL_Surface* ptr_ = nullptr;
    bool owned_ = false;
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
