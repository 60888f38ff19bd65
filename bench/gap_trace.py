#!/usr/bin/env python3
"""What the machine did in the window's long gaps, from a scheduler trace.

    perf sched record -k CLOCK_MONOTONIC -o run.data -- build-release/bench/bench_sync_pull --load 16 --gaps > run.txt
    bench/gap_trace.py run.data run.txt

For each gap of the bench's table (the lines "at ... a gap of ...", placed
by the "started at ... monotonic" line before them) it splits the gap of the
window's thread (the bench's main thread) into: running with the timer tick
going, running with its CPU silent, waiting on a run queue, asleep. A CPU
whose running task shows no event at all, not even the 4 ms tick's runtime
update, for longer than `SILENT_MS` was not running: the hypervisor had taken
the virtual CPU away, and the guest charges that time to the task that was on
it. The lines "silent CPUs" count those stretches over the whole machine.
"""

import bisect
import re
import subprocess
import sys
from collections import defaultdict

SILENT_MS = 12.0  # three ticks at 250 Hz

EVENT = re.compile(r"^\s*(\d+)/(\d+)\s+\[(\d+)\]\s+([\d.]+):\s+(\S+):\s*(.*)$")
SWITCH = re.compile(r"prev_comm=(.*?) prev_pid=(\d+) .*prev_state=(\S+) ==> .*next_pid=(\d+)")
WAKING = re.compile(r"pid=(\d+)")
STARTED = re.compile(r"^gaps\s+(.+?)\s+started at ([\d.]+) s monotonic")
GAP = re.compile(r"^\s+at\s+(\d+) ms a gap of\s+([\d.]+) ms: ran\s+([\d.]+), waited\s+([\d.]+)")


def gaps_of(table_path):
    gaps = []
    base, name = None, None
    for line in open(table_path, errors="replace"):
        started = STARTED.match(line)
        if started:
            name, base = started.group(1), float(started.group(2))
            continue
        gap = GAP.match(line)
        if gap and base is None:
            gaps.append((None, float(gap.group(3)) / 1e3, float(gap.group(4)) / 1e3, float(gap.group(2)) / 1e3))
        elif gap:
            start = base + float(gap.group(1)) / 1e3
            gaps.append((name, start, start + float(gap.group(2)) / 1e3, None))
    return gaps


def overlap(a0, a1, b0, b1):
    return max(0.0, min(a1, b1) - max(a0, b0))


def main():
    data, table = sys.argv[1], sys.argv[2]
    gaps = gaps_of(table)
    script = subprocess.Popen(["perf", "script", "-i", data, "-F", "pid,tid,cpu,time,event,trace"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, errors="replace")
    window = None  # the bench's main thread: the parent of the first fork (its spinners)
    last = {}  # cpu -> time of its last event
    current = {}  # cpu -> pid running
    silences = []  # (cpu, from, to, pid)
    runs = []  # the window's (from, to, cpu)
    waits = []  # the window's runnable stretches (from, to)
    running_since = None
    runnable_since = None
    sleeps = []  # when the window went to sleep
    process_of = {}  # tid -> pid
    switched = {}  # cpu -> time of its last switch
    occupants = defaultdict(list)  # cpu -> (from, to, pid, comm) of every task that ran there
    spinners = set()
    for line in script.stdout:
        match = EVENT.match(line)
        if not match:
            continue
        pid, tid, cpu, when, event = int(match.group(1)), int(match.group(2)), int(match.group(3)), float(match.group(4)), match.group(5)
        trace = match.group(6)
        process_of[tid] = pid
        if cpu in last and current.get(cpu, 0) != 0 and (when - last[cpu]) * 1e3 > SILENT_MS:
            silences.append((cpu, last[cpu], when, current[cpu]))
        last[cpu] = when
        if event == "sched:sched_process_fork" and window is None:
            # The trace holds the whole machine: other sessions fork too.
            found = re.search(r"comm=bench\S* pid=(\d+) child_comm", trace)
            if found:
                window = int(found.group(1))
        if event == "sched:sched_process_fork" and tid == window:
            child = re.search(r"child_pid=(\d+)", trace)
            if child:
                spinners.add(int(child.group(1)))
        if event == "sched:sched_switch":
            switch = SWITCH.search(trace)
            if not switch:
                continue
            prev_comm, prev, state, nxt = switch.group(1), int(switch.group(2)), switch.group(3), int(switch.group(4))
            if cpu in switched and prev != 0:
                occupants[cpu].append((switched[cpu], when, prev, prev_comm))
            switched[cpu] = when
            current[cpu] = nxt
            if prev == window and running_since is not None:
                runs.append((running_since[0], when, running_since[1]))
                running_since = None
                if state.startswith("R"):
                    runnable_since = when
                else:
                    sleeps.append(when)
            if nxt == window:
                running_since = (when, cpu)
                if runnable_since is not None:
                    waits.append((runnable_since, when, cpu))
                runnable_since = None
        elif event in ("sched:sched_waking", "sched:sched_wakeup") and window is not None:
            woken = WAKING.search(trace)
            if woken and int(woken.group(1)) == window and running_since is None and runnable_since is None:
                runnable_since = when
    script.wait()

    frozen = [(c, a, b) for c, a, b, pid in silences]
    if "-v" in sys.argv:
        for c, a, b, task in silences:
            print(f"silent cpu {c} {a:.6f}-{b:.6f} {(b - a) * 1e3:.1f} ms task {task}")
    print(f"window thread {window}; silent CPUs above {SILENT_MS:.0f} ms: {len(silences)}, "
          f"together {sum(b - a for _, a, b, _ in silences) * 1e3:.0f} ms, "
          f"{sum(1 for *_, pid in silences if pid == window)} of them with the window on the CPU, "
          f"the longest {max([(b - a) * 1e3 for _, a, b, _ in silences] or [0]):.1f} ms")
    def whose(task):
        if task == window:
            return "the window"
        if process_of.get(task) == window:
            return "another thread of ours"
        if task in spinners:
            return "a spinner"
        return "another process"

    on_cpu = defaultdict(lambda: [0, 0.0])
    for _, a, b, task in silences:
        on_cpu[whose(task)][0] += 1
        on_cpu[whose(task)][1] += (b - a) * 1e3
    print("silent CPUs by who was on them:", ", ".join(f"{k} {n} ({ms:.0f} ms)" for k, (n, ms) in sorted(on_cpu.items())))
    by_length = defaultdict(int)
    for _, a, b, _ in silences:
        by_length[min(int((b - a) * 1e3) // 25 * 25, 200)] += 1
    print("silent CPUs by length (ms):", ", ".join(f"{k}-{k + 24}: {v}" if k < 200 else f">=200: {v}" for k, v in sorted(by_length.items())))
    run_starts = [a for a, _, _ in runs]
    wait_starts = [a for a, _, _ in waits]
    occupant_starts = {cpu: [a for a, *_ in ran_there] for cpu, ran_there in occupants.items()}

    def near(stretches, starts, g0, g1):
        # The stretches are in time order and never overlap each other.
        if not starts:
            return []
        first = max(0, bisect.bisect_left(starts, g0) - 1)
        return stretches[first:bisect.bisect_right(starts, g1)]

    def ran_and_waited(g0, g1):
        return (sum(overlap(a, b, g0, g1) for a, b, _ in near(runs, run_starts, g0, g1)),
                sum(overlap(a, b, g0, g1) for a, b, _ in near(waits, wait_starts, g0, g1)))

    if gaps and gaps[0][0] is None:
        # A table without its start times: each gap is matched to the
        # stretch between two sleeps of the window in the trace that is
        # closest to it in length, running and waiting time.
        stretches = [(a, b) for a, b in zip(sleeps, sleeps[1:]) if b - a > 0.025]
        matched = []
        for _, ran, waited, length in gaps:
            candidates = [st for st in stretches if abs((st[1] - st[0]) - length) < max(0.003, 0.1 * length)]
            def distance(st):
                r, w = ran_and_waited(*st)
                return abs((st[1] - st[0]) - length) + abs(r - ran) + abs(w - waited)
            if candidates:
                best = min(candidates, key=distance)
                if distance(best) < max(0.005, 0.1 * length):
                    matched.append(("(matched)", best[0], best[1], None))
                    stretches.remove(best)
        gaps = matched
    for name, g0, g1, _ in gaps:
        ran, waited = ran_and_waited(g0, g1)
        silent = 0.0
        for a, b, cpu in near(runs, run_starts, g0, g1):
            for c, s0, s1 in frozen:
                if c == cpu:
                    silent += overlap(max(a, g0), min(b, g1), s0, s1)
        # Who had the CPU the window then ran on, while it waited.
        ahead = defaultdict(float)
        for a, b, cpu in near(waits, wait_starts, g0, g1):
            w0, w1 = max(a, g0), min(b, g1)
            if w1 <= w0:
                continue
            for o0, o1, task, comm in near(occupants[cpu], occupant_starts[cpu], w0, w1):
                if o1 > w0 and o0 < w1:
                    ahead[comm if whose(task) == "another process" else whose(task)] += overlap(o0, o1, w0, w1)
        top = ", ".join(f"{k} {v * 1e3:.1f}" for k, v in sorted(ahead.items(), key=lambda kv: -kv[1])[:3])
        length = g1 - g0
        print(f"{name:18s} gap at {g0:.3f} s of {length * 1e3:6.1f} ms: ran {(ran - silent) * 1e3:6.1f} with the tick, "
              f"{silent * 1e3:6.1f} on a silent CPU, waited {waited * 1e3:6.1f}, slept {max(0.0, length - ran - waited) * 1e3:6.1f}"
              f"; ahead of it on its CPU: {top or '-'}")


if __name__ == "__main__":
    main()
