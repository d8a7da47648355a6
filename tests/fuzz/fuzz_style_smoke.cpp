// Placeholder fuzz target; replaced by real targets as the parsers land.
#include "server/xmalloc.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::string s((const char *)data, size);
	(void)xstrformat("%s", s.c_str());
	return 0;
}
