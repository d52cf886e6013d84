#!/usr/bin/env python3
"""Samples a process's main thread from /proc every 2 ms and reports how long it stayed away from
its event loop: a stall is a run of samples in which the thread was not asleep (state R or D).
On a loaded machine a stall also holds the time the thread waited for a CPU, so the CPU time it
used inside the stall (from /proc/.../schedstat) is given beside it. It also follows the resident
memory. Ends after SECONDS, or earlier (--settle QUIET) once the thread has used under 2 % of a
core for QUIET seconds in a row.

    bench/main-stall.py PID SECONDS [--settle QUIET]

Prints one line of key=value pairs: the longest stall (wall time) and the CPU time used in it,
the largest CPU time used within one stall, the stalls over 100 ms, the main thread's CPU time in
all, when it last used the CPU in earnest (seconds from the start), and the peak resident memory
above the first sample, in MiB."""
import collections
import sys
import time


def sample(pid):
    with open(f"/proc/{pid}/task/{pid}/stat") as f:
        state = f.read().rsplit(")", 1)[1].split()[0]
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        run_ns = int(f.read().split()[0])
    return state, run_ns


def rss(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def main():
    pid, seconds = int(sys.argv[1]), float(sys.argv[2])
    quiet = float(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[3] == "--settle" else None
    start = time.monotonic()
    base = peak = rss(pid)
    _, first_ns = sample(pid)
    last_ns = first_ns
    run_start = run_ns0 = None
    longest = longest_cpu = max_cpu = 0.0
    over = 0
    last_active = start
    window = collections.deque()  # (time, run_ns) over the last `quiet` seconds
    last = start
    n = 0

    def close(end, ns):
        nonlocal longest, longest_cpu, max_cpu, over, run_start
        length, cpu = end - run_start, (ns - run_ns0) / 1e9
        if length > longest:
            longest, longest_cpu = length, cpu
        max_cpu = max(max_cpu, cpu)
        over += length > 0.1
        run_start = None

    try:
        while True:
            now = time.monotonic()
            if now - start > seconds:
                break
            state, ns = sample(pid)
            if state in ("R", "D"):
                if run_start is None:
                    run_start, run_ns0 = last, last_ns
            elif run_start is not None:
                close(now, ns)
            window.append((now, ns))
            if quiet is not None:
                while window and now - window[0][0] > quiet:
                    window.popleft()
                rate = (ns - window[0][1]) / 1e9 / max(now - window[0][0], 1e-3)
                if rate > 0.02:
                    last_active = now
                if last_active is not None and now - last_active > quiet:
                    break
            if n % 10 == 0:
                peak = max(peak, rss(pid))
            n += 1
            last, last_ns = now, ns
            time.sleep(0.002)
    except (FileNotFoundError, ProcessLookupError):
        pass
    if run_start is not None:
        close(last, last_ns)
    print(
        f"longest_stall_ms={longest * 1000:.0f} (cpu {longest_cpu * 1000:.0f}) max_cpu_in_one_stall_ms={max_cpu * 1000:.0f} "
        f"stalls_over_100ms={over} main_cpu_s={(last_ns - first_ns) / 1e9:.2f} "
        f"active_until_s={(last_active - start) if last_active else 0:.1f} rss_peak_above_start_mib={peak - base:.1f}"
    )


if __name__ == "__main__":
    main()
