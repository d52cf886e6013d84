#!/usr/bin/env python3
"""Samples a process's main thread from /proc every 2 ms and reports how long it stayed away from
its event loop: a stall is a run of samples in which the thread was not asleep (state R or D).
It also follows the resident memory. Ends after SECONDS, or earlier once the thread has been
asleep for QUIET seconds in a row after it first woke (--settle).

    bench/main-stall.py PID SECONDS [--settle QUIET]

Prints one line of key=value pairs: longest stall, stalls over 100 ms, busy time, when the last
busy sample was seen (seconds from the start), and the peak resident memory above the first
sample, in MiB."""
import sys
import time


def state(pid):
    with open(f"/proc/{pid}/task/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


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
    run_start = None
    longest = 0.0
    over = 0
    busy = 0.0
    last_busy = None
    last = start
    n = 0
    try:
        while True:
            now = time.monotonic()
            if now - start > seconds:
                break
            s = state(pid)
            if s in ("R", "D"):
                if run_start is None:
                    run_start = last
                busy += now - last
                last_busy = now
            elif run_start is not None:
                length = now - run_start
                longest = max(longest, length)
                over += length > 0.1
                run_start = None
            if n % 10 == 0:
                peak = max(peak, rss(pid))
            n += 1
            if quiet is not None and last_busy is not None and now - last_busy > quiet:
                break
            last = now
            time.sleep(0.002)
    except (FileNotFoundError, ProcessLookupError):
        pass
    if run_start is not None:
        length = last - run_start
        longest = max(longest, length)
        over += length > 0.1
    print(
        f"longest_stall_ms={longest * 1000:.0f} stalls_over_100ms={over} busy_s={busy:.2f} "
        f"last_busy_s={(last_busy - start) if last_busy else 0:.2f} rss_peak_above_start_mib={peak - base:.1f}"
    )


if __name__ == "__main__":
    main()
