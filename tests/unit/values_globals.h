// The process-wide values that start-up builds, for tests of the code that
// reads them: an empty global environment and the three global option sets
// filled from the table.
#pragma once

#include "server/environ.h"
#include "server/ferl.h"
#include "server/options.h"
#include "server/options_table.h"

#include <gtest/gtest.h>

inline void
values_globals_create()
{
	global_environ = environ_create();
	options_table_create_globals();
}

inline void
values_globals_free()
{
	ferl_free_globals();
}

// A test with the global values built before it and freed after it.
class ValuesGlobalsTest : public testing::Test {
protected:
	void SetUp() override { values_globals_create(); }
	void TearDown() override { values_globals_free(); }
};
