#!/usr/bin/env python3
"""qbhost's prompt on a pseudo-terminal against qbsim: commands typed at "(qbhost) ",
completion of a command name and, with symbols, of a function's and a variable's name, a
failed command that does not end the session, Ctrl-D to leave, and the history kept in
the user's state folder. Every wait is bounded."""
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time

qbsim, qbhost, program = sys.argv[1:4]
work = tempfile.mkdtemp()
seen = b""
matched = 0


def fail(why):
    print(f"FAIL: {why}\n--- terminal\n{seen.decode(errors='replace')}")
    sys.exit(1)


def expect(fd, text, timeout=20.0):
    """Reads the terminal until text appears after what earlier expectations matched."""
    global seen, matched
    deadline = time.monotonic() + timeout
    while text.encode() not in seen[matched:]:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            fail(f"no '{text}' within {timeout} s")
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            fail(f"the terminal closed before '{text}'")
        if not chunk:
            fail(f"the terminal closed before '{text}'")
        seen += chunk
    matched = seen.index(text.encode(), matched) + len(text)


def type_at_prompt(fd, keys, timeout=20.0):
    """Types once the line editor has the terminal (canonical mode off): keys typed while the
    terminal is still in canonical mode go through the kernel's line editing instead, where
    Ctrl-D is no key but an end of input that the switch to the editor's mode drops."""
    deadline = time.monotonic() + timeout
    while termios.tcgetattr(fd)[3] & termios.ICANON:
        if time.monotonic() > deadline:
            fail(f"the prompt did not take the terminal within {timeout} s")
        time.sleep(0.01)
    os.write(fd, keys)


def wait_exit(pid, fd, timeout=30.0):
    """The exit status of qbhost once it ends; a qbhost that does not end fails the test with
    where each of its threads waits, and is killed."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ended, status = os.waitpid(pid, os.WNOHANG)
        if ended:
            return status
        try:  # keep the terminal drained so that a write cannot block it
            while select.select([fd], [], [], 0)[0] and os.read(fd, 4096):
                pass
        except OSError:
            pass
        time.sleep(0.05)
    threads = []
    for task in sorted(os.listdir(f"/proc/{pid}/task")):
        with open(f"/proc/{pid}/task/{task}/wchan") as wchan, \
             open(f"/proc/{pid}/task/{task}/comm") as comm:
            threads.append(f"{task} {comm.read().strip()}: {wchan.read().strip()}")
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    fail(f"qbhost did not end within {timeout} s of Ctrl-D; its threads:\n" + "\n".join(threads))


def main():
    sim = subprocess.Popen([qbsim, "--link", f"{work}/pty", "--start", "halted"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.exists(f"{work}/pty"):
                break
            time.sleep(0.05)
        else:
            fail("qbsim did not start")
        shutil.copy(program, work)
        if subprocess.run(["sdcc", "-mmcs51", "--debug", "-o", "ticker.hex", "ticker.c"],
                          cwd=work, stdout=subprocess.DEVNULL, timeout=120).returncode != 0:
            fail("cannot build ticker.c (sdcc)")
        env = dict(os.environ, SERLINK_COM1=f"{work}/pty", XDG_STATE_HOME=f"{work}/state",
                   TERM="xterm")
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(work)
            os.execve(qbhost, [qbhost, "--symbols", "ticker.cdb"], env)
        expect(fd, "(qbhost) ")
        type_at_prompt(fd, b"read D:0x81\r")
        expect(fd, "D:0x81 ")
        expect(fd, "(qbhost) ")
        type_at_prompt(fd, b"bogus\r")
        expect(fd, "unknown command 'bogus'")
        expect(fd, "(qbhost) ")
        type_at_prompt(fd, b"ver\t\r")  # completes to the one command that starts so
        expect(fd, "qbhost: verify: takes one HEX file")
        expect(fd, "(qbhost) ")
        type_at_prompt(fd, b"break ti\t\r")  # the one function that starts so
        expect(fd, "breakpoint 1 at C:0x")
        expect(fd, "tick ()")
        expect(fd, "(qbhost) ")
        type_at_prompt(fd, b"print cou\t\r")  # and the one variable
        expect(fd, "$1 = ")
        expect(fd, "(qbhost) ")
        type_at_prompt(fd, b"read I:0x10 1\r")
        expect(fd, "I:0x10 ")
        expect(fd, "(qbhost) ")
        type_at_prompt(fd, b"\x04")
        status = wait_exit(pid, fd)
        if os.waitstatus_to_exitcode(status) != 0:
            fail(f"exit status {os.waitstatus_to_exitcode(status)} after Ctrl-D")
        with open(f"{work}/state/qbhost/history", encoding="utf-8", errors="replace") as history:
            kept = history.read().replace("\\040", " ")  # libedit keeps blanks escaped
        if "read D:0x81" not in kept or "read I:0x10 1" not in kept:
            fail(f"the history lacks the commands:\n{kept}")
    finally:
        sim.terminate()
        try:
            sim.wait(timeout=10)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait()
            fail("qbsim did not end at SIGTERM")
        shutil.rmtree(work, ignore_errors=True)


main()
