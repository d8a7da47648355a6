/*
 * Answers null for each line-drawing letter, so the letter itself is copied.
 */
#include "modes/window_copy_seam.h"

const char *
window_copy_seam_acs(u_char)
{
	return nullptr;
}
