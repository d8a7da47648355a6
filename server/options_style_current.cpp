// Options kept in step after set-option: none in this build, which has a
// style option where the older one had colour and attribute options too.
#include "server/options.h"

void
options_style_sync(options *, options_entry *)
{
}
