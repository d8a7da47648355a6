// Stand-in for terminal output until client terminals exist: commands go
// nowhere. Terminal output replaces this file with the real tty_write.
#include "terminal/screen_write.h"

void
tty_write(tty_cmd, tty_ctx *)
{
}
