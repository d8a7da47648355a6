/*
 * Reads a session's set pointer and its id, cast to int.
 */
#include "server/environ_seam.h"

#include "server/session.h"

environment *
environ_seam_session_environ(session *s)
{
	return s->environ;
}

int
environ_seam_session_id(session *s)
{
	return (int)s->id;
}
