#!/usr/bin/env python3
"""Times byte round trips through Wine's serial port as a black box.

comm_path.py WINE_RUN PROGRAM.exe COM PORT_LINK: opens a pty, aims PORT_LINK (the prefix's
link for COM) at it and, for each of the ways comm_path_win.exe finds a received byte,
sends it bytes at random moments and times each echo. If Wine notices received bytes by
polling, the event way's round trips spread over the polling period; the other timeouts
tell whether the timeouts the link sets on the port play a part; the link itself keeps a
one-byte read pending with its own timeouts ("read-link-timeouts").
"""
import os
import random
import select
import subprocess
import sys
import time
import tty

ECHOES = 200


def quartiles(values):
    values = sorted(values)
    return [values[len(values) * q // 4] for q in (0, 1, 2, 3)] + [values[-1]]


def run(wine_run, program, com, link, way):
    master, slave = os.openpty()
    tty.setraw(slave)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(os.ttyname(slave), link)
    child = subprocess.Popen([wine_run, program, com, way], stdout=subprocess.PIPE, text=True)
    if child.stdout.readline().strip() != "ready":
        print(f"{way}: the program did not start")
        return
    trips = []
    for i in range(ECHOES):
        time.sleep(random.uniform(0.001, 0.004))
        start = time.perf_counter()
        os.write(master, bytes([i & 0xFF]))
        ready, _, _ = select.select([master], [], [], 2)
        if not ready:
            print(f"{way}: no echo")
            break
        os.read(master, 16)
        trips.append((time.perf_counter() - start) * 1e6)
    rest = child.communicate(timeout=60)[0]
    os.close(master)
    os.close(slave)
    if trips:
        low, q1, median, q3, high = quartiles(trips)
        print(f"wine64 serial port, a byte echoed {way}: median {median:.0f} us, quartiles "
              f"{q1:.0f}-{q3:.0f} us, least {low:.0f} us, most {high:.0f} us")
    for line in rest.splitlines():
        print(f"wine64 serial port: {line}")


def main():
    wine_run, program, com, link = sys.argv[1:5]
    for way in ("event", "event-other-timeouts", "read", "read-link-timeouts"):
        run(wine_run, program, com, link, way)


main()
