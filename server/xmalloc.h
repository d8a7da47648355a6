// Allocation and formatting that never fail: running out of memory, or a
// zero-sized request, ends the process through fatalx with the wrapper's
// name in the text, so callers never check.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

void *xmalloc(size_t size);
void *xcalloc(size_t nmemb, size_t size);
void *xrealloc(void *ptr, size_t size);
void *xreallocarray(void *ptr, size_t nmemb, size_t size);
void *xrecallocarray(void *ptr, size_t oldnmemb, size_t nmemb, size_t size);
char *xstrdup(const char *str);
char *xstrndup(const char *str, size_t maxlen);
int xasprintf(char **ret, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int xvasprintf(char **ret, const char *fmt, va_list ap) __attribute__((format(printf, 2, 0)));
int xsnprintf(char *str, size_t len, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
int xvsnprintf(char *str, size_t len, const char *fmt, va_list ap) __attribute__((format(printf, 3, 0)));

// printf-style formatting into a std::string.
std::string xstrformat(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string xvstrformat(const char *fmt, va_list ap) __attribute__((format(printf, 1, 0)));

// Makes operator new end the process through fatalx instead of throwing.
void xmalloc_install_new_handler();
