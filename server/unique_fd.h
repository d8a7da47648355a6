// An owned file descriptor.
//
// A unique_fd closes its descriptor when it is destroyed or reset, so an
// early return can never leak one. It holds -1 when it owns nothing.
// Ownership moves with std::move; release() hands the descriptor back to the
// caller without closing it.
#pragma once

#include <unistd.h>

#include <utility>

struct unique_fd {
	unique_fd() = default;
	explicit unique_fd(int fd) : fd_(fd) {}
	unique_fd(unique_fd &&other) noexcept : fd_(other.release()) {}
	unique_fd &
	operator=(unique_fd &&other) noexcept
	{
		if (this != &other)
			reset(other.release());
		return *this;
	}
	unique_fd(const unique_fd &) = delete;
	unique_fd &operator=(const unique_fd &) = delete;
	~unique_fd() { reset(); }

	int get() const { return fd_; }
	bool valid() const { return fd_ != -1; }

	int
	release()
	{
		return std::exchange(fd_, -1);
	}

	void
	reset(int fd = -1)
	{
		if (fd_ != -1 && fd_ != fd)
			::close(fd_);
		fd_ = fd;
	}

private:
	int fd_ = -1;
};
