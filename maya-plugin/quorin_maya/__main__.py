"""Standalone mode: the command server outside Maya, to try the channel without Maya.

    python3 -m quorin_maya --standalone [--host H] [--port P] [--allow-all]
                           [--approve ask|once|always|deny] [--new-devices local|any|none]
                           [--record FILE] [--send FILE --name NAME ...]

python messages run in this interpreter; mel and short commands are printed as what Maya
would run. --send sends a script to the first app that connects.
"""

import argparse
import os
import signal
import sys
import threading

from . import protocol
from . import scene
from .runners import StandaloneRunner
from .commandserver import DEFAULT_HOST, DEFAULT_PORT, CommandServer
from .trust import ALLOW_ONCE, ALWAYS, DENY, TrustStore


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="python3 -m quorin_maya",
        description="Quorin's Maya command server. Inside Maya use quorin_maya.start(); "
                    "outside Maya run it with --standalone.")
    parser.add_argument("--standalone", action="store_true",
                        help="run outside Maya: python runs here, mel and short commands "
                             "are printed")
    parser.add_argument("--host", default=DEFAULT_HOST,
                        help="address to listen on (default %(default)s; 0.0.0.0 for every "
                             "network)")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT,
                        help="port to listen on (default %(default)s; 0 picks a free one)")
    parser.add_argument("--allow-all", action="store_true",
                        help="run messages from every device without asking")
    parser.add_argument("--approve", choices=("ask", "once", "always", "deny"), default="ask",
                        help="how to answer a device that asks to run scripts: ask on the "
                             "terminal (the default; without a terminal it is refused), or "
                             "answer once, always (pair it) or deny without asking")
    parser.add_argument("--new-devices", choices=("local", "any", "none"), default="local",
                        help="who may ask without a pairing secret: programs of this "
                             "computer (the default), any address, or nobody")
    parser.add_argument("--trust-file", help="file of paired devices (default "
                        "~/.quorin_maya/trusted_devices.json or $QUORIN_MAYA_HOME)")
    parser.add_argument("--record", metavar="FILE",
                        help="append the raw bytes of every received message to FILE")
    parser.add_argument("--limit", type=int, default=protocol.DEFAULT_MESSAGE_LIMIT,
                        help="most bytes one message may take (default %(default)s)")
    parser.add_argument("--scene", metavar="FILE",
                        help="answer the app's scene requests with this fixed scene, a JSON "
                             "file {\"objects\": [{\"name\", \"position\", \"size\", "
                             "\"selected\"}]}")
    parser.add_argument("--send", metavar="FILE",
                        help="send this script file to the first app that connects")
    parser.add_argument("--name", help="name of the script sent with --send (default: the "
                        "file name)")
    parser.add_argument("--language", help="language of the script sent with --send "
                        "(default: from the file extension, else python)")
    parser.add_argument("--icon", metavar="PNG", help="icon of the script sent with --send")
    parser.add_argument("--description", default="", help="description of the sent script")
    parser.add_argument("--software", default="Autodesk Maya",
                        help="software of the sent script (default %(default)s)")
    args = parser.parse_args(argv)
    if not args.standalone:
        parser.error("outside Maya, run with --standalone (inside Maya: import quorin_maya; "
                     "quorin_maya.start())")
    return args


def prepare_send(args):
    """The script record for --send, read before listening so that mistakes show at once."""
    if not args.send:
        return None
    try:
        with open(args.send, "rb") as f:
            command = protocol.decode(f.read())
    except (IOError, OSError) as e:
        raise protocol.QuorinError("cannot read the script %s: %s" % (args.send, e))
    base, extension = os.path.splitext(os.path.basename(args.send))
    language = args.language or {".mel": "mel"}.get(extension.lower(), "python")
    return protocol.script_data(args.name or base, command, language=language,
                                icon=protocol.icon_base64(args.icon), software=args.software,
                                description=args.description)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    answers = {"once": ALLOW_ONCE, "always": ALWAYS, "deny": DENY}
    runner = StandaloneRunner(allow_all=args.allow_all, answer=answers.get(args.approve))
    try:
        to_send = prepare_send(args)
        if args.scene:
            try:
                runner.fixed_scene = scene.load(args.scene)
            except (IOError, OSError, ValueError) as e:
                raise protocol.QuorinError("cannot use the scene %s: %s" % (args.scene, e))
        store = TrustStore(args.trust_file, report=lambda line: runner.report(line, error=True))
        server = CommandServer(runner, host=args.host, port=args.port, trust_store=store,
                               message_limit=args.limit, allow_all=args.allow_all,
                               record=args.record, new_devices=args.new_devices)
        if to_send is not None:
            sent = threading.Event()

            def send_once(conn):
                if sent.is_set():
                    return
                sent.set()

                def work():
                    try:
                        server.send_script(to_send, conn)
                    except protocol.QuorinError as e:
                        runner.report(str(e), error=True)
                # Its own thread: the connection keeps reading while the script goes out.
                threading.Thread(target=work, name="quorin_maya --send", daemon=True).start()
            server.on_connect = send_once
        server.start()
        if not args.allow_all and not runner.can_ask():
            runner.report("there is no terminal to ask you about new devices, so devices that "
                          "are not paired yet will be refused; start with --approve always to "
                          "pair the devices of this computer without asking", error=True)
    except protocol.QuorinError as e:
        runner.report(str(e), error=True)
        return 2

    done = threading.Event()

    def finish(*_):
        done.set()
    signal.signal(signal.SIGTERM, finish)
    signal.signal(signal.SIGINT, finish)
    try:
        while not done.wait(0.5):
            pass
    finally:
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
