#!/usr/bin/env python3
"""Samples a process's main thread from /proc every 2 ms and reports how long it stayed away from
its event loop. The thread is back in its loop only while it sleeps in poll or ppoll over more
than one descriptor (/proc/.../syscall): Qt's dispatcher always watches several, while a wait of
the program's own for one answer (an X round trip, a clipboard reply) polls a single one, and a
futex or any other blocking call is no better than running. Everything else is a stall.
On a loaded machine a stall also holds the time the thread waited for a CPU, so the CPU time it
used inside the stall and the stall less that wait (both from /proc/.../schedstat) are given
beside it. It also follows the resident memory. Ends after SECONDS, when the process ends, or
earlier (--settle QUIET) once the thread has used under 2 % of a core for QUIET seconds in a row.

    bench/main-stall.py PID SECONDS [--settle QUIET]

Prints one line of key=value pairs: the longest stall (wall time) and the CPU time used in it,
the longest stall once its wait for a CPU is taken out, the largest CPU time used within one
stall, the stalls over 100 ms, the main thread's CPU time in all, when it last used the CPU in
earnest (seconds from the start), the peak resident memory above the first sample in MiB, and
how many samples were taken."""
import collections
import os
import sys
import time

# poll and ppoll; aarch64 has only ppoll.
POLLS = {"x86_64": ("7", "271"), "aarch64": ("73",)}.get(os.uname().machine, ("7", "271"))


def sample(pid):
    task = f"/proc/{pid}/task/{pid}/"
    with open(task + "syscall") as f:
        call = f.read().split()
    with open(task + "schedstat") as f:
        run_ns, queued_ns = (int(v) for v in f.read().split()[:2])
    # A task that is running or waiting for a CPU reads as "running", without arguments.
    waiting = len(call) > 2 and call[0] in POLLS and int(call[2], 16) >= 2
    return waiting, run_ns, queued_ns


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
    _, first_ns, first_queued = sample(pid)
    last_ns, last_queued = first_ns, first_queued
    run_start = run_ns0 = queued0 = None
    longest = longest_cpu = less_queue = max_cpu = 0.0
    over = 0
    last_active = start
    window = collections.deque()  # (time, run_ns) over the last `quiet` seconds
    last = start
    n = 0

    def close(end, ns, queued):
        nonlocal longest, longest_cpu, less_queue, max_cpu, over, run_start
        length, cpu = end - run_start, (ns - run_ns0) / 1e9
        if length > longest:
            longest, longest_cpu = length, cpu
        less_queue = max(less_queue, length - (queued - queued0) / 1e9)
        max_cpu = max(max_cpu, cpu)
        over += length > 0.1
        run_start = None

    try:
        while True:
            now = time.monotonic()
            if now - start > seconds:
                break
            waiting, ns, queued = sample(pid)
            if not waiting:
                # From the last sample that still saw it waiting: the stall began after that one.
                if run_start is None:
                    run_start, run_ns0, queued0 = last, last_ns, last_queued
            elif run_start is not None:
                close(now, ns, queued)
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
            last, last_ns, last_queued = now, ns, queued
            time.sleep(0.002)
    except (FileNotFoundError, ProcessLookupError):
        pass
    if run_start is not None:
        close(last, last_ns, last_queued)
    print(
        f"longest_stall_ms={longest * 1000:.0f} (cpu {longest_cpu * 1000:.0f}) "
        f"longest_stall_less_cpu_wait_ms={less_queue * 1000:.0f} max_cpu_in_one_stall_ms={max_cpu * 1000:.0f} "
        f"stalls_over_100ms={over} main_cpu_s={(last_ns - first_ns) / 1e9:.2f} "
        f"active_until_s={(last_active - start) if last_active else 0:.1f} rss_peak_above_start_mib={peak - base:.1f} "
        f"samples={n}"
    )


if __name__ == "__main__":
    main()
