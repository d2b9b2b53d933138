#pragma once

// Which sanitizer the tests are built with, as gcc and clang each say it:
// TAVO_ADDRESS_SANITIZER or TAVO_THREAD_SANITIZER is then defined.
#if defined(__SANITIZE_ADDRESS__)
#define TAVO_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define TAVO_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define TAVO_THREAD_SANITIZER 1
#endif
#endif
