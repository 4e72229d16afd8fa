"""What a screen reader learns of the running program through the AT-SPI bus.

Run by scripts/realwin-atspi with the program already started on a private display,
session bus and accessibility bus: it walks the accessible tree as an assistive
technology does (over D-Bus, through libatspi), acts through it and through real key
presses and clicks (xdotool), and listens to its events. Prints one line per check
and exits 1 when any failed.
"""
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

failures = []


def check(ok, what, detail=""):
    print(("ok: " if ok else "FAILED: ") + what + ("" if ok else " (" + detail + ")"), flush=True)
    if not ok:
        failures.append(what)
    return ok


def pump(seconds=0.0):
    """Lets libatspi read the bus (events, answers) for a while."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while ctx.pending():
            ctx.iteration(False)
        if time.monotonic() >= end:
            break
        time.sleep(0.01)


def wait_for(what, timeout=10.0):
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            v = what()
        except GLib.Error:
            v = None
        if v or time.monotonic() >= end:
            return v
        time.sleep(0.05)


def role(o):
    return o.get_role_name()


def children(o):
    return [c for c in (o.get_child_at_index(i) for i in range(o.get_child_count())) if c]


def walk(o):
    yield o
    for c in children(o):
        yield from walk(c)


def find_all(root, rolename=None, name=None, pattern=None):
    out = []
    for o in walk(root):
        if rolename and role(o) != rolename:
            continue
        n = o.get_name()
        if name is not None and n != name:
            continue
        if pattern is not None and not re.fullmatch(pattern, n):
            continue
        out.append(o)
    return out


def showing(o):
    return o.get_state_set().contains(Atspi.StateType.SHOWING)


def application():
    desktop = Atspi.get_desktop(0)
    for a in children(desktop):
        if a.get_name() == "velmora":
            return a
    return None


def windows(app):
    return children(app)


def actions(o):
    return [Atspi.Action.get_action_name(o, i) for i in range(Atspi.Action.get_n_actions(o))]


def press(o, name="Press"):
    names = actions(o)
    if name not in names:
        return False
    return Atspi.Action.do_action(o, names.index(name))


def value(o):
    """The accessible value, None when the object has none."""
    if "Value" not in o.get_interfaces():
        return None
    return Atspi.Value.get_current_value(o)


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def click_at(o, fraction):
    """A real click on `o`, `fraction` of the way across, half-way down."""
    e = Atspi.Component.get_extents(o, Atspi.CoordType.SCREEN)
    x = e.x + int(e.width * fraction)
    y = e.y + e.height // 2
    xdo("mousemove", str(x), str(y), "click", "1")
    return x - e.x, e.width


def clipboard():
    r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, timeout=5)
    return r.stdout.decode("utf-8", "replace")


def relation_targets(o, kind):
    out = []
    for r in o.get_relation_set():
        if r.get_relation_type() == kind:
            out += [r.get_target(i) for i in range(r.get_n_targets())]
    return out


class Events:
    """What the bus tells a screen reader: value changes (the source, its value then)
    and the object that took the focus last."""

    def __init__(self):
        self.seen = []
        self.focus = None
        self.listener = Atspi.EventListener.new(self.on_event)
        self.listener.register("object:property-change:accessible-value")
        self.listener.register("object:state-changed:focused")

    def on_event(self, event):
        if event.type.startswith("object:state-changed:focused"):
            if event.detail1:
                self.focus = event.source
            return
        try:
            self.seen.append((event.source, value(event.source)))
        except GLib.Error:
            self.seen.append((event.source, None))

    def take(self):
        pump(0.0)
        seen, self.seen = self.seen, []
        return seen


def check_copy_labels(events):
    # Tab through the main window until each copy label has the focus, as the focus
    # events tell it.
    shapes = [
        ("RGB形式", r"RGB形式: RGB\(\d{1,3},\d{1,3},\d{1,3}\)"),
        ("16進数形式", r"16進数形式: &H[0-9A-F]{8}"),
        ("HTML形式", r"HTML形式: #[0-9A-F]{6}"),
    ]
    for label, pattern in shapes:
        got = None
        for _ in range(16):
            xdo("key", "Tab")
            # The object that took the focus, or its parent, is the label.
            got = wait_for(lambda: events.focus if events.focus and any(
                o and o.get_name().startswith(label) for o in (events.focus, events.focus.get_parent())) else None, 1.0)
            if got:
                break
        if not check(got is not None, f"Tab reaches the copy label {label}", "the focus never got there"):
            continue
        check(role(got) == "push button", f"the focus of {label} is a push button", f"role {role(got)!r}")
        check(re.fullmatch(pattern, got.get_name()) is not None, f"the focus of {label} is named as the label",
              f"name {got.get_name()!r}")
        named = got if got.get_name().startswith(label) else got.get_parent()
        parent = got.get_parent()
        check(role(parent) == "label" and not parent.get_state_set().contains(Atspi.StateType.FOCUSED),
              f"the label {label} under its focus is text, not focused too",
              f"role {role(parent)!r}, states {[s.value_nick for s in parent.get_state_set().get_states()]}")
        text = named.get_name().split(": ", 1)[-1]
        subprocess.run(["xclip", "-selection", "clipboard"], input=b"nothing yet", check=True)
        pump(0.3)
        ok = press(got)
        copied = wait_for(lambda: (lambda c: c if c == text else None)(clipboard()), 5.0)
        check(ok and copied == text, f"the press action of {label} copies {text!r}",
              f"actions {actions(got)}, the clipboard holds {clipboard()!r}")


def check_options(window, names, group_name):
    options = [o for o in find_all(window) if o.get_name() in names]
    if not check(sorted(o.get_name() for o in options) == sorted(names), f"{group_name}: the options are in the tree",
                 f"found {[o.get_name() for o in options]}"):
        return
    check(all(role(o) == "radio button" for o in options), f"{group_name}: the options are radio buttons",
          f"roles {[role(o) for o in options]}")
    parent = options[0].get_parent()
    same = all(o.get_parent() == parent for o in options)
    only = parent is not None and all(role(c) == "radio button" for c in children(parent))
    check(same and only and role(parent) in ("panel", "grouping"),
          f"{group_name}: the options are one group, a grouping of their own",
          f"{'one parent' if same else 'several parents'}; parent {role(parent)!r} {parent.get_name()!r} holds "
          f"{[(role(c), c.get_name()) for c in children(parent)]}")
    check(parent.get_name() == group_name, f"{group_name}: the group is named {group_name!r}",
          f"named {parent.get_name()!r}")
    for o in options:
        labels = [t.get_name() for t in relation_targets(o, Atspi.RelationType.LABELLED_BY)]
        check(group_name in labels, f"{group_name}: {o.get_name()} is labelled by its group", f"labelled by {labels}")
    checked = [o.get_name() for o in options if o.get_state_set().contains(Atspi.StateType.CHECKED)]
    check(len(checked) == 1, f"{group_name}: one option is checked", f"checked {checked}")


def check_list(main):
    lists = find_all(main, "combo box")
    if not check(len(lists) == 1, "the system colour list is a combo box", f"{len(lists)} combo boxes"):
        return
    box = lists[0]
    check(box.get_name() == "システムカラー", "the combo box is named システムカラー", f"named {box.get_name()!r}")
    entries = find_all(box, "list item")
    selected = [e.get_name() for e in entries if e.get_state_set().contains(Atspi.StateType.SELECTED)]
    check(selected == ["非システムカラー"], "its selected entry is 非システムカラー", f"selected {selected}")
    # Another entry chosen: the name stays, the entry changes.
    Atspi.Component.grab_focus(box)
    wait_for(lambda: box.get_state_set().contains(Atspi.StateType.FOCUSED), 3.0)
    xdo("key", "Down")
    pump(0.5)
    selected = wait_for(lambda: [e.get_name() for e in find_all(box, "list item")
                                 if e.get_state_set().contains(Atspi.StateType.SELECTED)] == ["スクロールバー"], 3.0)
    check(selected and box.get_name() == "システムカラー",
          "after Down the entry is スクロールバー and the name still システムカラー",
          f"named {box.get_name()!r}, selected "
          f"{[e.get_name() for e in find_all(box, 'list item') if e.get_state_set().contains(Atspi.StateType.SELECTED)]}")
    xdo("key", "Up")
    pump(0.3)


def check_main_bars(main, events):
    bars = [o for o in find_all(main) if o.get_name().startswith("赤のグラフ")]
    if not check(bars, "the red bar is in the tree", "nothing named 赤のグラフ"):
        return
    bar = bars[0]
    check(role(bar) == "slider", "the red bar is a slider", f"role {role(bar)!r}")
    events.take()
    at, width = click_at(bar, 0.5)
    expected = round(at * 255 / width)
    got = wait_for(lambda: [v for s, v in events.take() if s.get_name().startswith("赤のグラフ")], 5.0)
    now = value(bar)
    check(now is not None and abs(now - expected) <= 8, "a press on the red bar sets its value",
          f"value {now}, about {expected} expected")
    check(got and got[-1] == now, "a value-change event of the red bar tells the new value", f"events {got}")
    check(now is not None and bar.get_name() == f"赤のグラフ: {int(now)}", "the bar's name carries its value",
          f"named {bar.get_name()!r}")


def check_palette(app, main, events):
    palette = [w for w in windows(app) if w.get_name() == "パレット"]
    if not palette or not showing(palette[0]):
        item = find_all(main, "menu item", "パレット(P)")
        check(item and press(item[0]), "the palette's menu item has a press action", "none")
        wait_for(lambda: [w for w in windows(app) if w.get_name() == "パレット" and showing(w)], 5.0)
        palette = [w for w in windows(app) if w.get_name() == "パレット"]
    if not check(palette and showing(palette[0]), "the palette opens", "no palette shown"):
        return
    pal = palette[0]
    check(role(pal) == "dialog", "the palette is a dialog", f"role {role(pal)!r}")
    check_options(pal, ["緑×青＋赤", "青×赤＋緑", "赤×緑＋青"], "固定チャンネル")

    # The bar (a picture box) and the label over it, which takes its presses.
    bars = [o for o in find_all(pal) if o.get_name().startswith("固定チャンネルの値")]
    outer = [b for b in bars if b.get_child_count() > 0]
    inner = [b for b in bars if b.get_child_count() == 0]
    if not check(len(bars) == 2 and outer and inner, "the palette bar and its label are in the tree",
                 f"{[(role(b), b.get_name()) for b in bars]}"):
        return
    bar, label = outer[0], inner[0]
    check(role(bar) == "slider" and role(label) == "slider", "the palette bar and its label are sliders",
          f"roles {role(bar)!r}, {role(label)!r}")
    field = [o for o in find_all(pal) if o.get_name().startswith("パレット:")]
    previous = None
    for fraction in (0.25, 0.75, 0.5, 0.1):
        events.take()
        seen = []
        at, width = click_at(label, fraction)
        expected = round(at * 255 / width)

        def told():
            seen.extend(events.take())
            return {s for s, _ in seen} >= {bar, label}

        wait_for(told, 5.0)
        got_bar, got_label = value(bar), value(label)
        check(got_bar is not None and abs(got_bar - expected) <= 8 and got_bar == got_label and got_bar != previous,
              f"a press at {fraction:.0%} of the palette bar: the bar and its label have its value",
              f"bar {got_bar}, label {got_label}, about {expected} expected, previous {previous}")
        check({s for s, _ in seen} >= {bar, label} and all(v == got_bar for s, v in seen[-2:]),
              f"a press at {fraction:.0%} of the palette bar: value-change events of the bar and its label",
              f"events {[(s.get_name(), v) for s, v in seen]}")
        if field:
            told = re.search(r" (\d+)$", field[0].get_name())
            check(told and abs(int(told.group(1)) - expected) <= 8 and (got_bar is None or int(told.group(1)) == got_bar),
                  f"a press at {fraction:.0%} of the palette bar: the field's name tells the new value",
                  f"field {field[0].get_name()!r}, bar {got_bar}, about {expected} expected")
        previous = got_bar


def check_dialog(app, main):
    # Through the keyboard, as a user opens it: a pressed row opens the dialog modally,
    # and a press action would not return until the dialog closes. Each menu is waited
    # for before the next key.
    def shown_popup(name):
        return [p for p in find_all(main, "popup menu") if p.get_name() in name and showing(p)]

    favourites = find_all(main, "menu item", "お気に入り(A)")
    dialog = None
    for _ in range(3):
        xdo("key", "alt+a")
        wait_for(lambda: favourites and [p for p in children(favourites[0]) if showing(p)], 3.0)
        xdo("key", "d")
        wait_for(lambda: shown_popup(("お気に入りの削除(D)",)), 3.0)
        xdo("key", "Return")
        dialog = wait_for(lambda: [w for w in windows(app) if showing(w) and find_all(w, "push button", "ｷｬﾝｾﾙ(C)")],
                          3.0)
        if dialog:
            break
        for _ in range(3):
            xdo("key", "Escape")
        pump(0.5)
    if not check(dialog, "the deletion dialog opens", "not shown"):
        return
    check(role(dialog[0]) == "dialog", "the deletion dialog is a dialog", f"role {role(dialog[0])!r}")
    xdo("key", "Escape")
    wait_for(lambda: not showing(dialog[0]), 5.0)

    # Through the row's press action, as a screen reader chooses it: the call answers at
    # once (the bus would time out after 25 s if it waited for the modal dialog), and the
    # dialog opens.
    xdo("key", "alt+a")
    wait_for(lambda: favourites and [p for p in children(favourites[0]) if showing(p)], 3.0)
    xdo("key", "d")
    popup = wait_for(lambda: shown_popup(("お気に入りの削除(D)",)), 3.0)
    rows = [r for r in children(popup[0]) if role(r) == "menu item"] if popup else []
    if not check(rows, "the deletion menu's rows are on the bus", "no rows"):
        return
    started = time.monotonic()
    try:
        answered = press(rows[0])
    except GLib.Error as e:
        answered = e.message
    took = time.monotonic() - started
    check(answered is True and took < 5.0, "a row's press action answers while its dialog is open",
          f"answer {answered!r} after {took:.1f} s")
    dialog = wait_for(lambda: [w for w in windows(app) if showing(w) and find_all(w, "push button", "ｷｬﾝｾﾙ(C)")], 5.0)
    if check(dialog, "a row's press action opens the deletion dialog", "not shown"):
        xdo("key", "Escape")
        wait_for(lambda: not showing(dialog[0]), 5.0)


def main():
    app = wait_for(application, 30.0)
    if not check(app is not None, "the program is on the accessibility bus", "no application named velmora"):
        return 1
    main_window = wait_for(lambda: [w for w in windows(app) if w.get_name() == "Velmora" and showing(w)], 15.0)
    if not check(main_window, "the main window is shown", f"windows {[w.get_name() for w in windows(app)]}"):
        return 1
    main_window = main_window[0]
    events = Events()
    pump(0.5)
    check_copy_labels(events)
    check_options(main_window, ["ForeColor", "BackColor"], "対象")
    check_list(main_window)
    check_main_bars(main_window, events)
    check_dialog(app, main_window)
    check_palette(app, main_window, events)
    print(f"atspi: {len(failures)} failed" if failures else "atspi: passed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
