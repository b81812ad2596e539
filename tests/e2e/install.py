#!/usr/bin/env python3
"""The installed program: builds the Debian package of a build tree with CPack, unpacks it
into a scratch root (dpkg -x, so the machine stays untouched), checks every file it should
hold and its computed dependencies, validates the desktop entry and the AppStream metadata
as installed, and starts the installed program (C.UTF-8, the real clock) until both its
windows show, each with the window icon set and the class the desktop entry names."""

import os
import re
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from PIL import Image

from e2e import TOOL_ENV, Run

ICON_SIDES = (16, 32, 48, 64, 128, 256)
LIBRARIES = ("libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6dbus6", "libqt6network6",
             "libqt6keychain1")


def add_args(parser):
    parser.add_argument("--build", required=True, help="the build tree to package")
    parser.add_argument("--version", required=True, help="the version the package must have")
    parser.add_argument("--app-id", required=True, help="the application id (names the files)")


run = Run(__doc__, extra_args=add_args)
build, version, app_id = Path(run.args.build).resolve(), run.args.version, run.args.app_id
work = run.work.resolve()
for needed in ("cpack", "dpkg-deb", "dpkg", "apt-get", "desktop-file-validate", "appstreamcli"):
    if shutil.which(needed) is None:
        run.abort(f"{needed} is not installed")


def call(*args, timeout=120):
    """Runs a tool in UTF-8; its status and its output and errors together."""
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            encoding="utf-8", errors="replace", timeout=timeout,
                            env={**os.environ, **TOOL_ENV})
    return result.returncode, result.stdout.strip()


# --- the package ------------------------------------------------------------------------
for old in ("deb", "root"):
    shutil.rmtree(work / old, ignore_errors=True)
status, out = call("cpack", "-G", "DEB", "--config", str(build / "CPackConfig.cmake"),
                   "-B", str(work / "deb"), timeout=300)
(work / "cpack.txt").write_text(out + "\n", encoding="utf-8")
if status != 0:
    run.abort(f"cpack did not build the package:\n{out}")
debs = sorted((work / "deb").glob("*.deb"))
if len(debs) != 1:
    run.abort(f"expected one package in {work / 'deb'}, found {[d.name for d in debs]}")
deb = debs[0]
run.pass_(f"package built: {deb.name}")


def field(name):
    return call("dpkg-deb", "-f", str(deb), name)[1]


run.check(field("Version") == version, f"package version {version}",
          f"package version '{field('Version')}', expected '{version}'")
# dpkg-shlibdeps names the Qt libraries with versions; a guessed list would not.
depends = field("Depends")
for library in LIBRARIES:
    run.check(re.search(rf"(^|, ){re.escape(library)} \(>= [0-9]", depends),
              f"depends on {library} (versioned)", f"Depends lacks a versioned {library}: {depends}")

# apt would install it here: every dependency is known and satisfiable (nothing changes).
status, out = call("apt-get", "install", "--simulate", "--no-install-recommends", str(deb))
run.check(status == 0, "apt-get install --simulate", f"apt-get install --simulate: {out}")

root = work / "root"
status, out = call("dpkg", "-x", str(deb), str(root))
if status != 0:
    run.abort(f"dpkg -x: {out}")
share = root / "usr/share"
def icon(side):
    return f"usr/share/icons/hicolor/{side}x{side}/apps/{app_id}.png"


SYNC = "usr/libexec/chengxing-calendar/chengxing-calendar-sync"
HOLIDAYS = "usr/libexec/chengxing-calendar/chengxing-calendar-holidays"
expected = ["usr/bin/chengxing-calendar", SYNC, HOLIDAYS, "usr/share/man/man1/chengxing-calendar.1",
            f"usr/share/applications/{app_id}.desktop",
            f"usr/share/metainfo/{app_id}.metainfo.xml",
            f"usr/share/icons/hicolor/scalable/apps/{app_id}.svg",
            f"usr/share/doc/{field('Package')}/copyright",
            *(icon(side) for side in ICON_SIDES)]
for file in expected:
    path = root / file
    run.check(path.is_file() and path.stat().st_size > 0, f"installed {file}", f"missing {file}")
for side in ICON_SIDES:
    try:
        with Image.open(root / icon(side)) as image:
            size = image.size
    except OSError as error:
        size = error
    run.check(size == (side, side), f"icon {side}px is {side}x{side}", f"icon {side}px is {size}")
copyright_file = root / f"usr/share/doc/{field('Package')}/copyright"
copyright = copyright_file.read_text(encoding="utf-8") if copyright_file.is_file() else ""
run.check("lunar-javascript" in copyright and "MIT License" in copyright and "GNU GENERAL PUBLIC" in copyright,
          "the copyright file names the almanac's source and its licence beside the program's",
          "the copyright file lacks the almanac's source, its MIT licence or the program's GPL")
program = root / "usr/bin/chengxing-calendar"
run.check(os.access(program, os.X_OK), "the program is executable", "usr/bin/chengxing-calendar is not executable")
# The sync executable runs as installed: no accounts yet in a fresh home.
with tempfile.TemporaryDirectory() as home:
    listed = subprocess.run([str(root / SYNC), "accounts"], capture_output=True, text=True, timeout=60,
                            env={"HOME": home, "PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8",
                                 "DBUS_SESSION_BUS_ADDRESS": f"unix:path={home}/none"})
    status, out = listed.returncode, listed.stdout + listed.stderr
run.check(status == 0 and out.strip() == "[]", "the installed sync executable lists no accounts",
          f"installed sync executable: status {status}, {out}")
run.check("gnome-keyring" in field("Recommends"), "recommends a keyring", f"Recommends: {field('Recommends')}")
# Anything but a directory counts, links too.
installed = {str(p.relative_to(root)) for p in root.rglob("*") if p.is_symlink() or not p.is_dir()}
unexpected = sorted(installed - set(expected))
run.check(not unexpected, "nothing else installed", f"unexpected files: {unexpected}")

# --- the metadata as installed ----------------------------------------------------------
desktop = share / f"applications/{app_id}.desktop"
status, out = call("desktop-file-validate", str(desktop))
run.check(status == 0 and not out, "desktop-file-validate", f"desktop-file-validate: {out}")
metainfo = share / f"metainfo/{app_id}.metainfo.xml"
status, out = call("appstreamcli", "validate", "--no-net", str(metainfo))
run.check(status == 0, "appstreamcli validate --no-net", f"appstreamcli validate --no-net: {out}")

try:
    component = ElementTree.parse(metainfo).getroot()
except (OSError, ElementTree.ParseError) as error:
    run.abort(f"cannot read {metainfo}: {error}")
run.check(component.findtext("id") == app_id, f"metainfo id {app_id}",
          f"metainfo id is '{component.findtext('id')}', not {app_id}")
releases = [r.get("version") for r in component.iterfind("releases/release")]
run.check(version in releases, f"metainfo release {version}", f"metainfo has no release {version}: {releases}")


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            group = line.strip()
        elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            keys[key.strip()] = value.strip()
    return keys


entry = desktop_entry(desktop)
run.check(entry.get("Icon") == app_id, f"desktop entry icon {app_id}", f"desktop entry Icon={entry.get('Icon')}")
command = entry.get("Exec", "").split(" ")[0]
run.check(command and os.access(root / "usr/bin" / command, os.X_OK),
          f"desktop entry starts usr/bin/{command}", f"Exec={entry.get('Exec')} is not an installed program")

# --- the installed program ----------------------------------------------------------------
app = run.start(lang="C.UTF-8", clock=None, program=str(program))
if not app.wait_windows(60):
    run.fail("the installed program's windows did not appear"
             + ("" if app.alive() else f" (it ended with status {app.process.returncode})"))
    print(app.log_text()[-3000:])
    run.finish()
run.pass_("the installed program shows its windows")
# Qt gives the window manager every size of the window icon, 16 to 64 px; the largest
# proves the set (larger icons come from the installed theme, checked above).
for name, window in (("main", app.main), ("information", app.info)):
    sizes = window.icon_sizes()
    run.check(sorted(sizes) == [(16, 16), (32, 32), (48, 48), (64, 64)],
              f"window icon set on the {name} window (_NET_WM_ICON)",
              f"the {name} window's _NET_WM_ICON sizes are {sizes}, not 16 to 64 px")
# The desktop entry names the command, which is the instance part of WM_CLASS (the class
# part is the application's name, "Calendar", which also names its settings).
run.check(command == "chengxing-calendar", "the command has a name of its own",
          f"Exec starts '{command}', not chengxing-calendar")
wm_class = app.main.wm_class()
instance = wm_class[0] if wm_class else None
run.check(instance == entry.get("StartupWMClass") == command,
          f"StartupWMClass matches WM_CLASS {wm_class} and the command",
          f"WM_CLASS '{wm_class}', desktop entry says StartupWMClass '{entry.get('StartupWMClass')}', "
          f"command '{command}'")
app.close(seconds=60)
run.finish()
