// The ferl executable: everything lives in the library.
#include "server/ferl.h"

int
main(int argc, char **argv)
{
	return ferl_main(argc, argv);
}
