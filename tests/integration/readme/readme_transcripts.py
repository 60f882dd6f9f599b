#!/usr/bin/env python3
"""readme_transcripts.py QBSIM BINDIR README FIRMWARE: runs every transcript of the README
against qbsim and compares what it prints with what the README shows.

A transcript is an indented block whose first line starts with "$ ". Each "$ " line is run
by bash in a fresh folder holding the demo firmware, with BINDIR (qbhost) first on PATH and
COM1 at a fresh qbsim; a here-document (<<'EOF' ... EOF) is its standard input. The lines
that follow, up to the next "$ ", are its expected output (standard output and error)."""
import difflib
import os
import shutil
import subprocess
import sys
import tempfile
import time

qbsim, bindir, readme, firmware = (os.path.abspath(path) for path in sys.argv[1:5])


def transcripts(text):
    block = []
    for line in text.splitlines() + [""]:
        if line.startswith("    "):
            block.append(line[4:])
            continue
        if block and block[0].startswith("$ "):
            yield block
        block = []


def steps(block):
    """(command, input, expected lines) for each "$ " line of a transcript."""
    at = 0
    while at < len(block):
        command = block[at][2:]
        at += 1
        stdin = ""
        if command.endswith("<<'EOF'"):
            command = command[:-len("<<'EOF'")].rstrip()
            end = block.index("EOF", at)
            stdin = "".join(line + "\n" for line in block[at:end])
            at = end + 1
        expected = []
        while at < len(block) and not block[at].startswith("$ "):
            expected.append(block[at])
            at += 1
        yield command, stdin, expected


def start_qbsim(work):
    link = os.path.join(work, "pty")
    sim = subprocess.Popen([qbsim, "--link", link, "--start", "reset"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if os.path.exists(link):
            return sim, link
        time.sleep(0.05)
    sim.kill()
    sys.exit("qbsim did not start")


def main():
    with open(readme, encoding="utf-8") as f:
        blocks = list(transcripts(f.read()))
    if not blocks:
        sys.exit("the README has no transcript")
    if shutil.which("sdcc") is None:
        sys.exit("sdcc is missing (scripts/bootstrap installs it)")
    failures = 0
    for number, block in enumerate(blocks, 1):
        work = tempfile.mkdtemp()
        sim, link = start_qbsim(work)
        try:
            shutil.copy(firmware, work)
            env = dict(os.environ, PATH=bindir + os.pathsep + os.environ["PATH"],
                       SERLINK_COM1=link)
            for command, stdin, expected in steps(block):
                try:
                    output = subprocess.run(["bash", "-c", command], cwd=work, env=env,
                                            input=stdin, stdout=subprocess.PIPE,
                                            stderr=subprocess.STDOUT, text=True,
                                            timeout=120).stdout
                except subprocess.TimeoutExpired as expired:
                    output = expired.output or ""
                    if isinstance(output, bytes):  # as far as it was read
                        output = output.decode(errors="replace")
                    output += "(still running after 120 s)\n"
                actual = output.splitlines()
                if actual != expected:
                    failures += 1
                    print(f"transcript {number}: '$ {command}' prints otherwise:")
                    sys.stdout.writelines(line + "\n" for line in difflib.unified_diff(
                        expected, actual, "README", "actual", lineterm=""))
        finally:
            sim.kill()
            sim.wait()
            shutil.rmtree(work)
    if failures:
        sys.exit(f"{failures} command(s) of the README's transcripts print otherwise")
    print(f"{len(blocks)} transcript(s) print what the README shows")


main()
