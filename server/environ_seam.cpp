#include "server/environ_seam.h"

environment *
environ_seam_session_environ(session *)
{
	return nullptr;
}

int
environ_seam_session_id(session *)
{
	return -1;
}
