// The voska executable: checks the command line, then runs the parent.
#include "voska/voska.h"

int
main(int argc, char **argv)
{
	voska_config cfg;

	if (!voska_parse_args(argc, argv, &cfg))
		return 1;
	return voska_parent(&cfg);
}
