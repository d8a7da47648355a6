// What environment sets need from a session record: its own set and its
// id, each one field read (server/session.h).
#pragma once

struct environment;
struct session;

environment *environ_seam_session_environ(session *s);
int environ_seam_session_id(session *s);
