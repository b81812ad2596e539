// Tells every program that the wall clock was set, as setting it by hand or by time
// synchronisation does, while moving it by one nanosecond only (an offset of zero is no
// change and no notice). Needs CAP_SYS_TIME; exits 77 without it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/timex.h>

int main() {
    timex change{};
    change.modes = ADJ_SETOFFSET | ADJ_NANO;
    change.time.tv_usec = 1; // nanoseconds, with ADJ_NANO
    if (clock_adjtime(CLOCK_REALTIME, &change) < 0) {
        fprintf(stderr, "clock_adjtime: %s\n", strerror(errno));
        return errno == EPERM ? 77 : 1;
    }
    return 0;
}
