#!/usr/bin/env python3
"""qbhost --json against qbsim: every line of stdout is one JSON object, under every output
level; the results carry the values a tool reads (bytes written then read back, the PC and
number of the breakpoint hit); failures, errors outside commands and a go's time-out keep
their exit statuses. Usage: json_session.py QBSIM QBHOST TICKER.C CASE. Every wait is
bounded."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

qbsim, qbhost, program, case = sys.argv[1:5]
work = tempfile.mkdtemp()
sim = None


def fail(why, run=None):
    print(f"FAIL ({case}): {why}")
    if run is not None:
        print(f"--- stdout\n{run.stdout}--- stderr\n{run.stderr}")
    sys.exit(1)


def start_sim(*options):
    global sim
    sim = subprocess.Popen([qbsim, "--link", f"{work}/pty", *options],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if os.path.exists(f"{work}/pty"):
            return
        time.sleep(0.05)
    fail("qbsim did not start")


def run(expected_status, *arguments, stdin="", port=None):
    """qbhost with COM1 at the pty; its stdout parsed line by line."""
    env = dict(os.environ, SERLINK_COM1=port or f"{work}/pty")
    done = subprocess.run([qbhost, *arguments], cwd=work, env=env, input=stdin, timeout=60,
                          capture_output=True, text=True, errors="strict")
    if done.returncode != expected_status:
        fail(f"exit status {done.returncode}, expected {expected_status}", done)
    objects = []
    for line in done.stdout.splitlines():
        try:
            value = json.loads(line)
        except json.JSONDecodeError:
            fail(f"a line of stdout is not JSON: {line!r}", done)
        if not isinstance(value, dict):
            fail(f"a line of stdout is not an object: {line!r}", done)
        objects.append(value)
    return done, objects


def results(objects):
    return [value for value in objects if "event" not in value]


def expect(condition, why, done):
    if not condition:
        fail(why, done)


def build_ticker():
    shutil.copy(program, work)
    if subprocess.run(["sdcc", "-mmcs51", "--debug", "-o", "ticker.hex", "ticker.c"],
                      cwd=work, stdout=subprocess.DEVNULL).returncode != 0:
        fail("cannot build ticker.c (sdcc)")
    with open(f"{work}/ticker.map", encoding="ascii", errors="replace") as lines:
        for line in lines:
            words = line.split()
            if len(words) >= 3 and words[0] == "C:" and words[2] == "_tick":
                return int(words[1][4:], 16)
    fail("ticker.map has no tick")


def session():
    tick = build_ticker()
    start_sim("--start", "reset")
    commands = ["flash", "ticker.hex", "write", "I:0x30", "0x12", "0xFE", "read", "I:0x30", "2",
                "break", "tick", "go", "where", "finish", "breaks", "delete", "7", "regs"]
    for level in ["--quiet", "--verbose", "--keep-going"]:
        status = 1
        done, objects = run(status, "--json", level, *commands)
        got = results(objects)
        words = [value["command"] for value in got]
        wanted = ["flash", "write", "read", "break", "go", "where", "finish", "breaks", "delete"]
        wanted += ["regs"] if level == "--keep-going" else []
        expect(words == wanted, f"{level}: results of {words}, expected {wanted}", done)
        byword = {value["command"]: value for value in got}
        for value in got:
            expect(value["success"] == (value["command"] != "delete"),
                   f"{level}: {value['command']} success {value['success']}", done)
        flash = byword["flash"]
        size = os.path.getsize(f"{work}/ticker.bin")
        expect(flash["bytesProgrammed"] == size and flash["bytesVerified"] == size,
               f"flash: {flash.get('bytesProgrammed')} bytes programmed, the image has {size}",
               done)
        expect(f"Flash Write Done: {size} bytes programmed." in flash["output"],
               "flash: the driver's lines are not in its output", done)
        expect(byword["write"]["arguments"] == ["I:0x30", "0x12", "0xFE"],
               f"write: arguments {byword['write']['arguments']}", done)
        read = byword["read"]
        expect(read["bytes"] == [0x12, 0xFE] and read["address"] == 0x30 and read["space"] == "I",
               f"read: {read}", done)
        expect(read["output"] == ["I:0x30  12 FE"], f"read: output {read['output']}", done)
        expect(byword["break"]["breakpoint"] == 1 and byword["break"]["address"] == tick,
               f"break: {byword['break']}", done)
        go = byword["go"]
        expect(go["pc"] == tick and go["stopReason"] == "breakpoint" and go["breakpoint"] == 1,
               f"go: {go}", done)
        expect(go["location"]["function"] == "tick" and go["location"]["file"] == "ticker.c",
               f"go: location {go['location']}", done)
        frames = byword["where"]["frames"]
        expect([frame.get("function") for frame in frames] == ["tick", "main"]
               and frames[0]["pc"] == tick and frames[1]["pc"] == byword["finish"]["pc"],
               f"where: {frames}, finish at {byword['finish']['pc']}", done)
        finish = byword["finish"]
        expect(finish["stopReason"] == "return" and finish["location"]["function"] == "main"
               and "breakpoint" not in finish, f"finish: {finish}", done)
        listed = byword["breaks"]["breakpoints"]
        expect(len(listed) == 1 and listed[0]["number"] == 1 and listed[0]["address"] == tick
               and listed[0]["enabled"], f"breaks: {listed}", done)
        delete = byword["delete"]
        expect(delete["error"] == "delete: no breakpoint number 7" and "timedOut" not in delete,
               f"delete: {delete}", done)
        expect("qbhost: delete: no breakpoint number 7" in done.stderr,
               "stderr lacks the error for a human", done)
        if level == "--keep-going":
            regs = byword["regs"]
            expect(regs["pc"] == finish["pc"] and regs["registers"]["pc"] == finish["pc"],
                   f"regs: {regs}", done)
        if level == "--verbose":
            events = [value for value in objects if "event" in value]
            expect(all(value["event"] == "output" for value in events),
                   f"unexpected events {events}", done)


def errors():
    start_sim("--start", "halted")
    # ARGUMENTS, exit status, the one object's error.
    cases = [
        (["--json", "--bogus"], 2, "unknown option '--bogus'"),
        (["--bogus", "--json"], 2, "unknown option '--bogus'"),
        (["--json", "peek", "1"], 2, "unknown command 'peek'"),
        (["--json", "read", "D:0x81", "--baud"], 2, "missing baud rate"),
    ]
    for arguments, status, error in cases:
        done, objects = run(status, *arguments)
        expect(objects == [{"event": "error", "error": error}],
               f"{arguments}: {objects}", done)
    done, objects = run(1, "--json", "--driver", f"{work}/no-driver.so", "connect")
    expect(objects == [{"event": "error",
                        "error": f"cannot load the driver library {work}/no-driver.so"}],
           f"no driver: {objects}", done)
    done, objects = run(1, "--json", "-", stdin="read D:0x81\npeek 1\nread D:0x82\n")
    expect([value.get("command", value.get("event")) for value in objects] == ["read", "error"]
           and objects[1]["error"] == "unknown command 'peek'", f"standard input: {objects}",
           done)
    # No probe on the port: the command that needed it fails with the connect's reason.
    done, objects = run(1, "--json", "--quiet", "connect", port=f"{work}/no-such-device")
    expect(len(objects) == 1 and objects[0]["command"] == "connect"
           and not objects[0]["success"]
           and objects[0]["error"].startswith("connect failed: COM1"), f"no probe: {objects}",
           done)


def timeout():
    build_ticker()
    start_sim("--hex", f"{work}/ticker.hex", "--start", "halted")
    for keep_going in [False, True]:
        options = ["--keep-going"] if keep_going else []
        done, objects = run(3, "--json", "--timeout", "1", *options, "go", "read", "D:0x81")
        got = results(objects)
        go = got[0]
        expect(go["command"] == "go" and go["timedOut"] is True and not go["success"]
               and go["stopReason"] == "timeOut" and "pc" in go, f"go: {go}", done)
        expect(go["error"] == "go: stopped after the 1 s time-out", f"go: {go}", done)
        ran = [value["command"] for value in got[1:]]
        expect(ran == (["read"] if keep_going else []), f"after the go: {ran}", done)
        if keep_going:
            expect(got[1]["success"] and "timedOut" not in got[1], f"read: {got[1]}", done)


try:
    {"session": session, "errors": errors, "timeout": timeout}[case]()
finally:
    if sim:
        sim.terminate()
        sim.wait()
    shutil.rmtree(work, ignore_errors=True)
