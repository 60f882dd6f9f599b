#!/usr/bin/env python3
"""A `next` over a C line without calls, through qbhost's debug adapter, against qbsim paced
at 115200 baud: the time from the request to the stopped event against the wire time of the
frames the step exchanged (10 bits a byte, both ways, from qbsim's frame trace). Prints the
figures and their ratio; asserts nothing.

    next_bench.py QBSIM QBHOST STEPPER.C [ROUNDS]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

BAUD = 115200


class Adapter:
    """qbhost dap on pipes: requests out, messages in, in order."""

    def __init__(self, qbhost, env, cwd):
        self.process = subprocess.Popen([qbhost, 'dap'], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, env=env, cwd=cwd)
        self.seq = 0

    def send(self, command, arguments=None):
        self.seq += 1
        body = json.dumps({'seq': self.seq, 'type': 'request', 'command': command,
                           'arguments': arguments or {}}).encode()
        self.process.stdin.write(b'Content-Length: %d\r\n\r\n' % len(body) + body)
        self.process.stdin.flush()
        return self.seq

    def message(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError('the adapter ended')
            if line.lower().startswith(b'content-length:'):
                length = int(line.split(b':')[1])
            elif line == b'\r\n' and length is not None:
                return json.loads(self.process.stdout.read(length))

    def wait(self, kind, name):
        while True:
            message = self.message()
            if message['type'] == 'response' and not message['success']:
                raise RuntimeError(message['message'])
            if message['type'] == kind and message.get('event', message.get('command')) == name:
                return message

    def request(self, command, arguments=None):
        self.send(command, arguments)
        return self.wait('response', command)


def wire_bytes(trace_lines):
    """Bytes of the frames both ways in qbsim's trace lines ("-> 0F C0 ...", "<- ...")."""
    total = 0
    for line in trace_lines:
        if line.startswith('-> ') or line.startswith('<- '):
            total += len([word for word in line[3:].split('(')[0].split() if len(word) == 2])
    return total


def main():
    qbsim, qbhost, stepper = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    work = tempfile.mkdtemp(prefix='next-bench-')
    sim = None
    try:
        shutil.copy(stepper, work)
        subprocess.run(['sdcc', '-mmcs51', '--debug', '-o', 'stepper.hex', 'stepper.c'],
                       cwd=work, check=True, stdout=subprocess.DEVNULL)
        source = os.path.join(work, 'stepper.c')
        with open(source) as text:
            line = next(i for i, content in enumerate(text, 1) if 'last.low = hits * 2;' in content)
        trace_path = os.path.join(work, 'trace')
        trace = open(trace_path, 'w')
        # The program waits in qbsim's flash, halted: at a paced rate a connect to a running
        # program finds no probe (so does the command line's: flash then connect).
        sim = subprocess.Popen([qbsim, '--link', os.path.join(work, 'pty'), '--baud', str(BAUD),
                                '--hex', os.path.join(work, 'stepper.hex'), '--start', 'halted',
                                '--trace'],
                               stdout=subprocess.DEVNULL, stderr=trace)
        for _ in range(200):
            if os.path.exists(os.path.join(work, 'pty')):
                break
            time.sleep(0.05)
        adapter = Adapter(qbhost, dict(os.environ, SERLINK_COM1=os.path.join(work, 'pty')), work)
        adapter.request('initialize', {'adapterID': 'qb73k302'})
        adapter.request('launch', {'program': os.path.join(work, 'stepper.hex'), 'port': 1,
                                   'flash': False})
        adapter.request('setBreakpoints', {'source': {'path': source},
                                           'breakpoints': [{'line': line}]})
        adapter.send('configurationDone')
        adapter.wait('event', 'stopped')
        times, wires = [], []
        for _ in range(rounds):
            with open(trace_path) as before:
                mark = len(before.readlines())
            start = time.perf_counter()
            adapter.send('next', {'threadId': 1})
            adapter.wait('event', 'stopped')
            times.append(time.perf_counter() - start)
            with open(trace_path) as after:
                wires.append(wire_bytes(after.readlines()[mark:]) * 10 / BAUD)
            adapter.send('continue', {'threadId': 1})
            adapter.wait('event', 'stopped')
        adapter.request('disconnect')
        step, wire = sorted(times)[len(times) // 2], sorted(wires)[len(wires) // 2]
        print(f'next over a line without calls at {BAUD} baud (median of {rounds}): '
              f'{step * 1000:.1f} ms to the stopped event, {wire * 1000:.1f} ms of frames on '
              f'the wire, ratio {step / wire:.2f}')
    finally:
        if sim:
            sim.terminate()
            sim.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
