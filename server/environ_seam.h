// What environment sets need from a session record: its own set and its id.
// Each is one field read; sessions are not here yet, so until they are the
// stand-ins give no set and -1, as for no session.
#pragma once

struct environment;
struct session;

environment *environ_seam_session_environ(session *s);
int environ_seam_session_id(session *s);
