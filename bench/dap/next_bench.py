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


def frames(trace_lines):
    """Requests in qbsim's trace lines: each is one exchange."""
    return sum(1 for line in trace_lines if line.startswith('-> '))


def lines_from(path, mark):
    with open(path) as text:
        return text.readlines()[mark:]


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
        timeline_path = os.path.join(work, 'timeline')
        trace = open(trace_path, 'w')
        # The program waits in qbsim's flash, halted: at a paced rate a connect to a running
        # program finds no probe (so does the command line's: flash then connect).
        sim = subprocess.Popen([qbsim, '--link', os.path.join(work, 'pty'), '--baud', str(BAUD),
                                '--hex', os.path.join(work, 'stepper.hex'), '--start', 'halted',
                                '--timeline', timeline_path, '--trace'],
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
        times, wires, counts, runs = [], [], [], []
        for _ in range(rounds):
            mark, timeline_mark = len(lines_from(trace_path, 0)), len(lines_from(timeline_path, 0))
            start = time.perf_counter()
            adapter.send('next', {'threadId': 1})
            adapter.wait('event', 'stopped')
            times.append(time.perf_counter() - start)
            step_trace = lines_from(trace_path, mark)
            wires.append(wire_bytes(step_trace) * 10 / BAUD)
            counts.append(frames(step_trace))
            runs.append(sum(1 for event in lines_from(timeline_path, timeline_mark)
                            if event.split()[:1] == ['halt']))
            adapter.send('continue', {'threadId': 1})
            adapter.wait('event', 'stopped')
        adapter.request('disconnect')
        def median(values):
            return sorted(values)[len(values) // 2]
        step, wire = median(times), median(wires)
        print(f'next over a line without calls at {BAUD} baud (median of {rounds}): '
              f'{step * 1000:.1f} ms to the stopped event, {wire * 1000:.1f} ms of frames on '
              f'the wire, ratio {step / wire:.2f}; {median(counts)} frames and '
              f'{median(runs)} driver runs per next')
    finally:
        if sim:
            sim.terminate()
            sim.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
