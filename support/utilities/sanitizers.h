// Which sanitizer instruments this translation unit: KALO_ASAN and KALO_TSAN are 1 or 0.
// gcc defines __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__; clang answers __has_feature instead.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KALO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALO_ASAN 1
#endif
#endif
#ifndef KALO_ASAN
#define KALO_ASAN 0
#endif

#if defined(__SANITIZE_THREAD__)
#define KALO_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KALO_TSAN 1
#endif
#endif
#ifndef KALO_TSAN
#define KALO_TSAN 0
#endif
