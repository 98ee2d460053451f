#!/usr/bin/python3
"""Runs the language server's request table (requests.json) against a real
server process, over its standard input and output.

Usage: run_lsp_table.py [--first] TABLE SERVER-COMMAND...
  e.g. run_lsp_table.py tests/lsp/requests.json build/native/tools/parvelc --lsp
       run_lsp_table.py tests/lsp/requests.json build/win32/wine-run.sh parvelc.exe --lsp

Each case runs in a server of its own: the messages are written framed, then
shutdown and exit; every message the server sends back is read from its
output and compared, in order, with the case's replies (the shutdown's reply
last). The process must end with exit code 0 within the time limit. One more
run sends frames that cannot be read and checks the errors and that the
server still answers afterwards. With --first only the table's first case
runs (a quick look that a packaged server serves at all).
"""
import json
import subprocess
import sys

TIMEOUT = 120
URI = "file:///work/test.aut"


def frame(message):
    body = message if isinstance(message, bytes) else json.dumps(message).encode("utf-8")
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def read_messages(data):
    messages = []
    while data:
        end = data.find(b"\r\n\r\n")
        if end < 0:
            raise AssertionError("output ends inside a header: %r" % data[:200])
        length = None
        for line in data[:end].split(b"\r\n"):
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        if length is None:
            raise AssertionError("a header without Content-Length: %r" % data[:end])
        body = data[end + 4:end + 4 + length]
        if len(body) != length:
            raise AssertionError("a body shorter than its Content-Length")
        messages.append(json.loads(body.decode("utf-8")))
        data = data[end + 4 + length:]
    return messages


def matches(expected, actual, path, problems):
    if isinstance(expected, dict) and "$has" in expected:
        if not isinstance(actual, str) or expected["$has"] not in actual:
            problems.append("%s: %r does not contain %r" % (path, actual, expected["$has"]))
        return
    if isinstance(expected, dict) and "$includes" in expected:
        if not isinstance(actual, list):
            problems.append("%s: not a list: %r" % (path, actual))
            return
        for want in expected["$includes"]:
            if not any(not check(want, got) for got in actual):
                problems.append("%s: no element matches %s" % (path, json.dumps(want)))
        return
    if isinstance(expected, dict) and "$excludes" in expected:
        for want in expected["$excludes"]:
            if isinstance(actual, list) and any(not check(want, got) for got in actual):
                problems.append("%s: an element matches %s" % (path, json.dumps(want)))
        return
    if isinstance(expected, dict):
        if not isinstance(actual, dict):
            problems.append("%s: expected an object, got %s" % (path, json.dumps(actual)[:300]))
            return
        for key, value in expected.items():
            if key not in actual:
                problems.append("%s: no field %r in %s" % (path, key, json.dumps(actual)[:300]))
            else:
                matches(value, actual[key], path + "." + key, problems)
        return
    if isinstance(expected, list):
        if not isinstance(actual, list) or len(actual) != len(expected):
            problems.append("%s: expected %d elements, got %s" %
                            (path, len(expected), json.dumps(actual)[:600]))
            return
        for i, (want, got) in enumerate(zip(expected, actual)):
            matches(want, got, "%s[%d]" % (path, i), problems)
        return
    if expected != actual:
        problems.append("%s: expected %r, got %r" % (path, expected, actual))


def check(expected, actual):
    problems = []
    matches(expected, actual, "", problems)
    return problems


def expand(case):
    """The case's messages and replies, with $open spelled out."""
    messages, replies = [], []
    for message in case["messages"]:
        if message == "$open":
            messages += [
                {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}},
                {"jsonrpc": "2.0", "method": "initialized", "params": {}},
                {"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
                    "uri": URI, "languageId": "parvel", "version": 1, "text": case["script"]}}},
            ]
            replies.append({"id": 1, "result": {"capabilities": {}}})
        else:
            messages.append(message)
    return messages, replies + case["replies"]


def run_server(command, data):
    process = subprocess.run(command, input=data, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=TIMEOUT)
    return process.returncode, read_messages(process.stdout), process.stderr


def main():
    args = sys.argv[1:]
    first_only = args[0] == "--first"
    if first_only:
        args = args[1:]
    table_path, command = args[0], args[1:]
    with open(table_path, encoding="utf-8") as f:
        table = json.load(f)
    if first_only:
        table["cases"] = table["cases"][:1]
    failed = 0
    for case in table["cases"]:
        messages, replies = expand(case)
        shut = any(isinstance(m, dict) and m.get("method") == "shutdown" and
                   not isinstance(m.get("id"), dict) for m in messages)
        tail = [] if shut else [{"jsonrpc": "2.0", "id": 99, "method": "shutdown"}]
        tail.append({"jsonrpc": "2.0", "method": "exit"})
        data = b"".join(frame(m) for m in messages + tail)
        code, received, stderr = run_server(command, data)
        if not shut:
            replies = replies + [{"id": 99, "result": None}]
        problems = check(replies, received)
        if code != 0:
            problems.append("exit code %d (stderr: %r)" % (code, stderr[-500:]))
        if problems:
            failed += 1
            print("FAIL %s" % case["name"])
            for problem in problems[:10]:
                print("   " + problem)
        else:
            print("ok   %s" % case["name"])
    if first_only:
        return 1 if failed else 0

    # Frames that cannot be read, then a request that must still be answered.
    data = (b"Content-Length: x\r\n\r\n" + b"Content-Type: text\r\n\r\n" +
            frame(b"{not json") + frame({"jsonrpc": "2.0", "id": 1, "method": "initialize"}) +
            frame({"jsonrpc": "2.0", "id": 2, "method": "shutdown"}) +
            frame({"jsonrpc": "2.0", "method": "exit"}))
    code, received, _ = run_server(command, data)
    problems = check([{"id": None, "error": {"code": -32700, "message": {"$has": "not a number"}}},
                      {"id": None, "error": {"code": -32700, "message": {"$has": "Content-Length"}}},
                      {"id": None, "error": {"code": -32700}},
                      {"id": 1, "result": {"capabilities": {}}},
                      {"id": 2, "result": None}], received)
    if code != 0:
        problems.append("exit code %d" % code)
    # The end of the input without shutdown and exit: the server ends, code 1.
    code2, _, _ = run_server(command, frame({"jsonrpc": "2.0", "id": 1, "method": "initialize"}))
    if code2 != 1:
        problems.append("without shutdown and exit the exit code is %d, not 1" % code2)
    if problems:
        failed += 1
        print("FAIL frames that cannot be read")
        for problem in problems:
            print("   " + problem)
    else:
        print("ok   frames that cannot be read")
    print("%d of %d cases failed" % (failed, len(table["cases"]) + 1))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
