"""An export started from the editor ends with it. File -> Export Demo, then
the editor is killed outright (SIGKILL: it can do nothing) or hung up
(SIGHUP: it quits as Esc does): either way the export child ends soon after,
and neither a half-written NAME.mp4.partXXXXXX beside the document nor a
tarvik-export-XXXXXX temporary document in $TMPDIR is left behind."""
import os
import signal
import time

from editor_ui import choose_file_menu
from harness import Session, check, run
from test_editor_events import INI
from test_file_menu import SPLIT_FRAGMENT, export_child, one_event_document, start_editor

VIDEO = "content.mp4"


def ended(pid):
    """Gone, or a zombie no one has reaped yet: it runs no more."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def wait_until(predicate, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline and not predicate():
        time.sleep(0.1)
    return predicate()


def export_then(ending):
    # Long enough that the export is still running when the editor goes.
    content = one_event_document(SPLIT_FRAGMENT, 200.0)
    with Session(content=content, files={"imgui.ini": INI}, env={"TMPDIR": "tmp"}) as s:
        temporary = os.path.join(s.workdir, "tmp")
        os.mkdir(temporary)
        start_editor(s, (255, 0, 0))
        choose_file_menu(s, "Export Demo")
        s.wait_for_line(lambda line: line == f"Exporting {VIDEO}")
        child = export_child(s)
        check(child is not None, "no export child")
        partial = lambda: [n for n in os.listdir(s.workdir) if n.startswith(VIDEO + ".part")]
        check(wait_until(lambda: partial() != [], 60), "the export never started writing")
        ending(s)
        check(wait_until(lambda: ended(child), 20), f"the export outlived its editor ({ending.__name__})")
        left = sorted(os.listdir(s.workdir))
        check(left == ["content.dat", "imgui.ini", "resources", "tmp"],
              f"{ending.__name__} left {left}")
        check(os.listdir(temporary) == [], f"{ending.__name__} left {os.listdir(temporary)}")


def killed(s):
    s.proc.kill()
    s.proc.wait()


def hung_up(s):
    s.proc.send_signal(signal.SIGHUP)
    check(s.wait_exit(timeout=30) == 0, "did not end with status 0 after SIGHUP")
    s.wait_for_line(lambda line: line == f"Export of {VIDEO} stopped: the editor quit")


def main():
    export_then(killed)
    export_then(hung_up)


if __name__ == "__main__":
    run(main)
