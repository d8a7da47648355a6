// The entry point of ferl: start-up, command line and socket path.
#pragma once

int ferl_main(int argc, char **argv);
