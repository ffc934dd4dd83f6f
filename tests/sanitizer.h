#pragma once

// Set when the tests are built with a sanitizer: its shadow memory and the
// freed memory it holds back count in every memory figure of the process,
// and an address-space limit cannot be set beside it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UMLAUTIX_UNTER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define UMLAUTIX_UNTER_SANITIZER 1
#endif
#endif
