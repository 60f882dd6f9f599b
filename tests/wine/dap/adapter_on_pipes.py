#!/usr/bin/env python3
"""adapter_on_pipes.py WINE_RUN QBHOST.exe: qbhost.exe dap under wine64 on pipes answers
initialize, refuses a launch whose program does not exist with an error response, and ends
at a disconnect. Every wait is bounded."""
import json
import queue
import subprocess
import sys
import threading

TIMEOUT = 120  # seconds; Wine's first start in a fresh prefix is slow


def fail(message):
    print(f'FAIL: {message}')
    sys.exit(1)


def read_messages(stream, messages):
    """Framed messages from the adapter's output, exactly as framed, then None at its end."""
    while True:
        header = b''
        while not header.endswith(b'\r\n\r\n'):
            byte = stream.read(1)
            if not byte:
                messages.put(None)
                return
            header += byte
        fields = dict(line.split(b':', 1) for line in header.strip().split(b'\r\n'))
        body = stream.read(int(fields[b'Content-Length']))
        messages.put(json.loads(body))


def main():
    wine_run, qbhost = sys.argv[1:3]
    adapter = subprocess.Popen([wine_run, qbhost, 'dap'], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE)
    messages = queue.Queue()
    threading.Thread(target=read_messages, args=(adapter.stdout, messages), daemon=True).start()
    seq = 0

    def request(command, arguments):
        nonlocal seq
        seq += 1
        body = json.dumps({'seq': seq, 'type': 'request', 'command': command,
                           'arguments': arguments}).encode()
        adapter.stdin.write(b'Content-Length: %d\r\n\r\n' % len(body) + body)
        adapter.stdin.flush()
        while True:
            try:
                message = messages.get(timeout=TIMEOUT)
            except queue.Empty:
                fail(f'no answer to {command} within {TIMEOUT} s')
            if message is None:
                fail(f'the adapter ended before answering {command}')
            if message['type'] == 'response' and message['request_seq'] == seq:
                return message

    try:
        answer = request('initialize', {'adapterID': 'qb73k302'})
        if not answer['success'] or 'supportsConfigurationDoneRequest' not in answer['body']:
            fail(f'initialize: {answer}')
        answer = request('launch', {'program': 'C:\\nowhere\\missing.hex', 'port': 1})
        if answer['success'] or 'missing.hex' not in answer.get('message', ''):
            fail(f'a launch of a missing program must fail and name it: {answer}')
        answer = request('disconnect', {})
        if not answer['success']:
            fail(f'disconnect: {answer}')
        status = adapter.wait(timeout=TIMEOUT)
        if status != 0:
            fail(f'the adapter ended with status {status}')
    finally:
        if adapter.poll() is None:
            adapter.kill()
    print('ok (adapter on pipes under wine64)')


if __name__ == '__main__':
    main()
