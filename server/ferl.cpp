#include "server/ferl.h"

#include <cstdio>

// Placeholder until start-up lands: only the version is known.
int
ferl_main(int argc, char **argv)
{
	(void)argc;
	(void)argv;
	printf("ferl 3.1c\n");
	return 0;
}
