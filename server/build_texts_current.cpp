#include "server/build_texts.h"

constinit const build_texts build_text = {
	.exit_lost_server = "server exited unexpectedly",
};
