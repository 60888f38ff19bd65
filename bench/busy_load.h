#pragma once
// A loaded machine made on purpose: `--load N` starts N child processes that
// spin on the CPU until the bench ends, so that stall figures taken under
// load can be taken again alike. The children die with the bench, also when
// it is killed.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet::bench {

class BusyLoad {
public:
    // Start before any thread, so that the children copy nothing but this one.
    explicit BusyLoad(int processes) {
        for (int i = 0; i < processes; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (;;) __asm__ __volatile__("" ::: "memory");  // spins, and is not optimised away
            }
            if (child > 0) _children.push_back(child);
        }
        if (processes > 0) std::printf("load: %d busy processes on %ld cores\n", processes, sysconf(_SC_NPROCESSORS_ONLN));
    }
    ~BusyLoad() {
        for (const pid_t child : _children) kill(child, SIGKILL);
        for (const pid_t child : _children) waitpid(child, nullptr, 0);
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

    // The count after "--load" on the command line, 0 without one.
    static int countFrom(int argc, char** argv) {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::string_view(argv[i]) == "--load") return std::atoi(argv[i + 1]);
        return 0;
    }

private:
    std::vector<pid_t> _children;
};

}  // namespace quillet::bench
