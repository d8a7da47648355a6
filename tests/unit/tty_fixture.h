// Terminal descriptions for tests, compiled from the source below with tic
// into a temporary TERMINFO directory, so that no result depends on the
// host's terminfo database.
//
// fx-base is a plain ANSI terminal of 8 colours written for these tests;
// the others change one thing each.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

inline const char *tty_fixture_source = R"(
fx-base|fixture terminal,
	am, bce, xenl,
	colors#8, cols#80, lines#24, pairs#64,
	acsc=``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~,
	bel=^G, blink=\E[5m, bold=\E[1m, civis=\E[?25l,
	clear=\E[H\E[2J, cnorm=\E[?25h, cr=\r,
	csr=\E[%i%p1%d;%p2%dr, cub=\E[%p1%dD, cub1=^H,
	cud=\E[%p1%dB, cud1=\n, cuf=\E[%p1%dC, cuf1=\E[C,
	cup=\E[%i%p1%d;%p2%dH, cuu=\E[%p1%dA, cuu1=\E[A,
	dch=\E[%p1%dP, dch1=\E[P, dim=\E[2m, dl=\E[%p1%dM,
	dl1=\E[M, ech=\E[%p1%dX, ed=\E[J, el=\E[K, el1=\E[1K,
	home=\E[H, hpa=\E[%i%p1%dG, ich=\E[%p1%d@, il=\E[%p1%dL,
	il1=\E[L, ind=\n, indn=\E[%p1%dS, invis=\E[8m,
	op=\E[39;49m, rev=\E[7m, ri=\EM, rin=\E[%p1%dT,
	rmacs=\E(B, rmcup=\E[?1049l, rmkx=\E[?1l,
	setab=\E[4%p1%dm, setaf=\E[3%p1%dm, sgr0=\E[m, sitm=\E[3m,
	smacs=\E(0, smcup=\E[?1049h, smkx=\E[?1h, smso=\E[7m,
	smul=\E[4m, vpa=\E[%i%p1%dd,
fx-16|fixture terminal with 16 colours,
	colors#16,
	setab=\E[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m,
	setaf=\E[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m,
	use=fx-base,
fx-256|fixture terminal with 256 colours,
	colors#256,
	setab=\E[%?%p1%{8}%<%t4%p1%d%e48;5;%p1%d%;m,
	setaf=\E[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m,
	use=fx-base,
fx-rgb|fixture terminal with direct colour,
	Tc, use=fx-256,
fx-ax|fixture terminal with default colours by number,
	AX, XT, kmous=\E[M, use=fx-base,
fx-nosetab|fixture terminal without background colours,
	setab@, use=fx-base,
fx-early|fixture terminal that wraps early,
	xenl@, use=fx-base,
fx-nobce|fixture terminal that erases in the default colour,
	bce@, use=fx-base,
fx-pad|fixture terminal with padding,
	el=\E[K$<5>, bel=a$<2>$<3>b, use=fx-base,
fx-noclear|fixture terminal without clear,
	clear@, use=fx-base,
fx-nocup|fixture terminal without cup,
	cup@, use=fx-base,
fx-nocud|fixture terminal without cud1 or cud,
	cud1@, cud@, use=fx-base,
fx-hard|fixture hardcopy terminal,
	hc, use=fx-base,
)";

inline std::string tty_fixture_dir;

inline int
tty_fixture_unlink(const char *path, const struct stat *, int, FTW *)
{
	return remove(path);
}

inline void
tty_fixture_cleanup()
{
	if (!tty_fixture_dir.empty())
		nftw(tty_fixture_dir.c_str(), tty_fixture_unlink, 8,
		    FTW_DEPTH | FTW_PHYS);
}

// Compiles the descriptions once per process and points TERMINFO at them.
inline void
tty_fixture_install()
{
	if (!tty_fixture_dir.empty())
		return;
	char dir[] = "/tmp/ferl-terminfo-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	tty_fixture_dir = dir;
	atexit(tty_fixture_cleanup);

	std::string src = tty_fixture_dir + "/fixture.src";
	FILE *f = fopen(src.c_str(), "w");
	ASSERT_NE(f, nullptr);
	fputs(tty_fixture_source, f);
	fclose(f);
	std::string cmd = "tic -x -o " + tty_fixture_dir + " " + src +
	    " 2>/dev/null";
	ASSERT_EQ(system(cmd.c_str()), 0);
	setenv("TERMINFO", tty_fixture_dir.c_str(), 1);
	unsetenv("TERMINFO_DIRS");
}

// A pseudo-terminal pair: the slave is the client's terminal, the master
// is read as the user's terminal would.
struct tty_fixture_pty {
	int master = -1;
	int slave = -1;

	tty_fixture_pty(u_short cols = 80, u_short rows = 24)
	{
		winsize ws = {};
		ws.ws_col = cols;
		ws.ws_row = rows;
		if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0)
			ADD_FAILURE() << "openpty failed";
		fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
	}
	~tty_fixture_pty()
	{
		if (master != -1)
			close(master);
	}
	tty_fixture_pty(const tty_fixture_pty &) = delete;
	tty_fixture_pty &operator=(const tty_fixture_pty &) = delete;

	// What has arrived at the master so far.
	std::string
	read_all()
	{
		std::string out;
		char buf[4096];
		ssize_t n;
		while ((n = read(master, buf, sizeof buf)) > 0)
			out.append(buf, n);
		return out;
	}
};
