/*
 * Wraps the C allocation and printf functions so that a failure ends the process through fatalx.
 * The variadic formatters hand their arguments to the va_list ones, and the checks sit in
 * xvasprintf and xvsnprintf. Raw pointers returned here belong to the caller, who releases them
 * with free.
 */
#include "server/xmalloc.h"

#include "server/log.h"

#include <bsd/stdlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

void *
xmalloc(size_t size)
{
	// malloc may answer a zero size with null, so that size is refused first and null below can
	// only mean failure.
	if (size == 0)
		fatalx("xmalloc: zero size");
	void *ptr = malloc(size);
	if (ptr == nullptr)
		fatalx("xmalloc: allocating %zu bytes: %s", size, strerror(errno));
	return ptr;
}

void *
xcalloc(size_t nmemb, size_t size)
{
	if (size == 0 || nmemb == 0)
		fatalx("xcalloc: zero size");
	void *ptr = calloc(nmemb, size);
	if (ptr == nullptr)
		fatalx("xcalloc: allocating %zu * %zu bytes: %s", nmemb, size,
		    strerror(errno));
	return ptr;
}

void *
xrealloc(void *ptr, size_t size)
{
	// A null ptr makes this a fresh allocation.
	return xreallocarray(ptr, 1, size);
}

void *
xreallocarray(void *ptr, size_t nmemb, size_t size)
{
	if (nmemb == 0 || size == 0)
		fatalx("xreallocarray: zero size");
	// reallocarray returns null when nmemb * size overflows, so a wrapped product ends the process
	// instead of giving a short block.
	void *new_ptr = reallocarray(ptr, nmemb, size);
	if (new_ptr == nullptr)
		fatalx("xreallocarray: allocating %zu * %zu bytes: %s", nmemb,
		    size, strerror(errno));
	return new_ptr;
}

void *
xrecallocarray(void *ptr, size_t oldnmemb, size_t nmemb, size_t size)
{
	if (nmemb == 0 || size == 0)
		fatalx("xrecallocarray: zero size");
	// Elements past oldnmemb come back zeroed, so oldnmemb must be the count the block really has.
	void *new_ptr = recallocarray(ptr, oldnmemb, nmemb, size);
	if (new_ptr == nullptr)
		fatalx("xrecallocarray: allocating %zu * %zu bytes: %s", nmemb,
		    size, strerror(errno));
	return new_ptr;
}

char *
xstrdup(const char *str)
{
	char *cp = strdup(str);
	if (cp == nullptr)
		fatalx("xstrdup: %s", strerror(errno));
	return cp;
}

char *
xstrndup(const char *str, size_t maxlen)
{
	char *cp = strndup(str, maxlen);
	if (cp == nullptr)
		fatalx("xstrndup: %s", strerror(errno));
	return cp;
}

int
xasprintf(char **ret, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	int i = xvasprintf(ret, fmt, ap);
	va_end(ap);
	return i;
}

int
xvasprintf(char **ret, const char *fmt, va_list ap)
{
	int i = vasprintf(ret, fmt, ap);
	if (i == -1)
		fatalx("xasprintf: %s", strerror(errno));
	return i;
}

int
xsnprintf(char *str, size_t len, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	int i = xvsnprintf(str, len, fmt, ap);
	va_end(ap);
	return i;
}

int
xvsnprintf(char *str, size_t len, const char *fmt, va_list ap)
{
	if (len > INT_MAX)
		fatalx("xsnprintf: len > INT_MAX");
	int i = vsnprintf(str, len, fmt, ap);
	// vsnprintf returns the length the whole text needs, so i >= len means it was cut: a len of 8
	// takes 7 characters and the NUL. The INT_MAX check above keeps the cast exact.
	if (i < 0 || i >= (int)len)
		fatalx("xsnprintf: overflow");
	return i;
}

std::string
xvstrformat(const char *fmt, va_list ap)
{
	char *s;
	int n = xvasprintf(&s, fmt, ap);
	std::string out(s, (size_t)n);
	free(s);
	return out;
}

std::string
xstrformat(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string out = xvstrformat(fmt, ap);
	va_end(ap);
	return out;
}

static void
xmalloc_new_handler()
{
	fatalx("operator new: %s", strerror(ENOMEM));
}

void
xmalloc_install_new_handler()
{
	// operator new calls this handler when it finds no memory.
	std::set_new_handler(xmalloc_new_handler);
}
